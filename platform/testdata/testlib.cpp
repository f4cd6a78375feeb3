// A small library of our own for the tests of TDynamicLibrary: one exported C function.
extern "C" __attribute__((visibility("default"))) int KvTestLibTwice(int value) {
    return 2 * value;
}
