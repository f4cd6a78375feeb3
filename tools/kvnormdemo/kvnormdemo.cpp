// kvnormdemo --generation 4|6 <folder>: writes the demo norm set and member 1234's field database
// of the given schema generation into folder. A program links one generation's buffers only, so
// this runs the generation's own program, kvnormdemo_g4 or kvnormdemo_g6, found beside this one.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    const std::string generation = argc == 4 ? argv[2] : "";
    // An empty folder would be the current one, wherever that is.
    if (argc != 4 || std::strcmp(argv[1], "--generation") != 0 || (generation != "4" && generation != "6") ||
        *argv[3] == '\0') {
        std::fprintf(stderr, "brug: kvnormdemo --generation 4|6 <mappe>\n");
        return 2;
    }
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::fprintf(stderr, "FEJL: kan ikke finde kvnormdemo selv: %s\n", ec.message().c_str());
        return 1;
    }
    const std::string helper = (self.parent_path() / ("kvnormdemo_g" + generation)).string();
    char* const args[] = {const_cast<char*>(helper.c_str()), argv[3], nullptr};
    execv(helper.c_str(), args);
    std::fprintf(stderr, "FEJL: kan ikke starte %s: %s\n", helper.c_str(), std::strerror(errno));
    return 1;
}
