// A shared library with none of the report-library exports.
extern "C" __attribute__((visibility("default"))) int KvNothingHere() {
    return 0;
}
