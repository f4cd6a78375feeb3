// make_handheld_templates <text file> <folder>: the handheld's template databases, for the build.
#include <cstdio>
#include <exception>

#include "transfer/pocksync/handheld_templates.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "brug: make_handheld_templates <tekstfil> <mappe>\n");
        return 2;
    }
    try {
        kv::pocksync::WriteHandheldTemplates(kv::pocksync::ReadHandheldTemplates(argv[1]), argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FEJL: %s\n", e.what());
        return 1;
    }
    return 0;
}
