// kvnormdemo_gN <folder>: Evledger's demo norm database as folder/Ev_NORM.MDB (see
// ev_norm_demo.h) and the demo norm set of our own for this build's schema generation (see
// norm_demo.h) written into folder. Started by kvnormdemo --generation N. A run that fails leaves
// the folder as it found it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "datalayer/normdemo/norm_demo.h"
#include "evledger/normdemo/ev_norm_demo.h"
#include "platform/file_bytes.h"
#include "platform/file_error_reason.h"

int main(int argc, char** argv) {
    if (argc != 2 || *argv[1] == '\0') {
        // An empty folder would be the current one, wherever that is.
        std::fprintf(stderr, "brug: kvnormdemo --generation 4|6 <mappe>\n");
        return 2;
    }
    std::string error;
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "FEJL: kan ikke oprette mappen %s: %s\n", folder.c_str(),
                     kv::FileErrorReason(ec.value()).c_str());
        return 1;
    }
    // By its mode bits, as root would write through them.
    if (kv::IsReadOnlyFile(folder)) {
        std::fprintf(stderr, "FEJL: mappen %s er skrivebeskyttet\n", folder.c_str());
        return 1;
    }
    const std::filesystem::path evNorm = folder / "Ev_NORM.MDB";
    if (!kv::WriteEvNormDemo(evNorm, KV_DEMODATA_DIR "/evledger/ev_norm.demo", error)) {
        std::fprintf(stderr, "FEJL: %s\n", error.c_str());
        return 1;
    }
    if (!kv::WriteNormDemo(folder, KV_DEMODATA_DIR, error)) {
        std::filesystem::remove(evNorm, ec);
        std::fprintf(stderr, "FEJL: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
