/*
 * Both functions open their streams in binary mode, so line endings pass unchanged in either
 * direction, and a write replaces whatever the file held.
 */
#include "menu/text_file_test_support.h"

#include <fstream>
#include <sstream>

namespace kvtest {

namespace fs = std::filesystem;

void WriteTextFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string ReadTextFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace kvtest
