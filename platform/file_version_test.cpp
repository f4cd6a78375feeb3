/*
 * Reads version texts back from the running test program and from a test library, then from files
 * that must yield none. Most of those are made from the library's own bytes, renamed or cut, so
 * each stops the reader at a different stage. Every failing case must also leave the key's default
 * in the output.
 */
#include "platform/file_version.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::vector<char> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::vector<char>& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(FileVersion, AProgramCarriesTheProjectVersionAndItsCommentsAsWritten) {
    std::string version, comments;
    EXPECT_TRUE(GetFileVersionText("/proc/self/exe", version));
    EXPECT_EQ(version, KV_PROJECT_VERSION);
    EXPECT_EQ(ProgramVersion(), KV_PROJECT_VERSION);
    EXPECT_TRUE(ReadFileVersion("/proc/self/exe", "Comments", comments));
    // Danish letters and quotation marks must come through the build into the section unchanged.
    EXPECT_EQ(comments, "Korvanes prøver: æøå ÆØÅ \"citat\"");
}

TEST(FileVersion, ALibraryCarriesItsConverterVersions) {
    std::string norm, ejd, file, comments;
    EXPECT_TRUE(ReadFileVersion(KV_TESTLIB_FILE, "NormVers", norm));
    EXPECT_TRUE(ReadFileVersion(KV_TESTLIB_FILE, "EjdVers", ejd));
    EXPECT_TRUE(ReadFileVersion(KV_TESTLIB_FILE, "FileVersion", file));
    EXPECT_EQ(norm, "7");
    EXPECT_EQ(ejd, "16");
    EXPECT_EQ(file, KV_PROJECT_VERSION);
    EXPECT_FALSE(ReadFileVersion(KV_TESTLIB_FILE, "Comments", comments));
    EXPECT_EQ(comments, "");
    // A key is a whole key, not a prefix of one.
    EXPECT_FALSE(ReadFileVersion(KV_TESTLIB_FILE, "Norm", norm));
}

TEST(FileVersion, FilesWithoutAVersionAnswerFalseAndTheDefault) {
    kvtest::TempFolder temp{"kv_file_version_"};
    const std::vector<char> library = Bytes(KV_TESTLIB_FILE);
    ASSERT_GT(library.size(), 4096u);

    // The same library with its section renamed: an ELF file without a version section.
    std::vector<char> renamed = library;
    // One letter changes and the length stays, so all offsets in the file still hold and only the
    // name comparison can fail.
    const std::string name = ".kvversion";
    auto at = std::search(renamed.begin(), renamed.end(), name.begin(), name.end());
    ASSERT_NE(at, renamed.end());
    *(at + 1) = 'X';
    Write(temp.Path() / "nosection.so", renamed);
    // Holds a matching key line but no ELF magic, so it must be refused before any line is looked
    // at.
    Write(temp.Path() / "text.so", {'F', 'i', 'l', 'e', 'V', 'e', 'r', 's', 'i', 'o', 'n', '=', '9'});
    // 64 bytes is the size of a 64-bit ELF header: the header can be read whole, but the section
    // table it points to lies beyond the end.
    Write(temp.Path() / "header.so", std::vector<char>(library.begin(), library.begin() + 64));
    Write(temp.Path() / "half.so", std::vector<char>(library.begin(), library.begin() + library.size() / 2));
    Write(temp.Path() / "empty.so", {});

    for (const char* file : {"nosection.so", "text.so", "header.so", "half.so", "empty.so", "missing.so"}) {
        // Starts from "x" to show that a failed read overwrites what the caller had there.
        std::string version = "x", norm = "x";
        EXPECT_FALSE(GetFileVersionText(temp.Path() / file, version)) << file;
        EXPECT_EQ(version, "0.0.0.0") << file;
        EXPECT_FALSE(ReadFileVersion(temp.Path() / file, "NormVers", norm)) << file;
        EXPECT_EQ(norm, "") << file;
    }
    // A folder is no file either.
    std::string version;
    EXPECT_FALSE(GetFileVersionText(temp.Path(), version));
}

} // namespace
} // namespace kv
