// Returns the KV_FIELD_GENERATION this source was compiled with, for a caller to compare.
int PartGeneration() {
    return KV_FIELD_GENERATION;
}
