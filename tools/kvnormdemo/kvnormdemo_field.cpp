// kvnormdemo_gN <folder>: the demo norm set of our own for this build's schema generation written
// into folder (see norm_demo.h), and Evledger's demo norm database as folder/Ev_NORM.MDB (see
// ev_norm_demo.h). Started by kvnormdemo --generation N.
#include <cstdio>
#include <string>

#include "tools/kvnormdemo/ev_norm_demo.h"
#include "tools/kvnormdemo/norm_demo.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "brug: kvnormdemo --generation 4|6 <mappe>\n");
        return 2;
    }
    std::string error;
    if (!kv::WriteNormDemo(argv[1], KV_DEMODATA_DIR, error)) {
        std::fprintf(stderr, "FEJL: %s\n", error.c_str());
        return 1;
    }
    if (!kv::WriteEvNormDemo(std::string(argv[1]) + "/Ev_NORM.MDB", KV_DEMODATA_DIR "/evledger/ev_norm.demo",
                             error)) {
        std::fprintf(stderr, "FEJL: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
