// Exits with 0 only when PartGeneration was compiled with this source's own KV_FIELD_GENERATION.
int PartGeneration();

int main() {
    return PartGeneration() == KV_FIELD_GENERATION ? 0 : 1;
}
