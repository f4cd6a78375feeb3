// Tests of TDynamicLibrary: the DLL name rule, case-insensitive look-up, binding and failures.
#include "platform/dynamic_library.h"

#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

const fs::path kTestLibFolder = KV_TESTLIB_DIR;

using TwiceFunction = int (*)(int);

TEST(DynamicLibraryTest, DllNameOpensTheSoFileCaseInsensitively) {
    for (const char* name : {"kvtestlib.dll", "KVTESTLIB.DLL", "KvTestLib.so", "kvtestlib"}) {
        std::string error = "stale";
        const auto library = TDynamicLibrary::Open(name, error, kTestLibFolder);
        ASSERT_TRUE(library) << name << ": " << error;
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(library->Path().filename(), "KvTestLib.so");
        const auto twice = library->Bind<TwiceFunction>("KvTestLibTwice");
        ASSERT_NE(twice, nullptr) << library->ErrorText();
        EXPECT_EQ(twice(21), 42);
    }
}

TEST(DynamicLibraryTest, BareNameIsLookedUpBesideTheProgram) {
    EXPECT_EQ(ProgramFileName(), "kv_platform_tests");
    ASSERT_TRUE(fs::equivalent(ProgramFolder(), kTestLibFolder));
    std::string error;
    const auto library = TDynamicLibrary::Open("KvTestLib.DLL", error);
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->Bind<TwiceFunction>("KvTestLibTwice")(5), 10);
}

TEST(DynamicLibraryTest, PathNamesSplitOnBothSeparators) {
    std::string error;
    const std::string name = kTestLibFolder.string() + "\\KVTESTLIB.DLL";
    const auto library = TDynamicLibrary::Open(name, error, "/nonexistent");
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->Path(), kTestLibFolder / "KvTestLib.so");
}

TEST(DynamicLibraryTest, SystemLibraryBySoName) {
    std::string error;
    const auto library = TDynamicLibrary::Open("libm.so.6", error, kTestLibFolder);
    ASSERT_TRUE(library) << error;
    const auto cosine = library->Bind<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
}

TEST(DynamicLibraryTest, MissingLibraryAnswersNullWithTheReason) {
    std::string error;
    EXPECT_EQ(TDynamicLibrary::Open("NOSUCH.DLL", error, kTestLibFolder), nullptr);
    EXPECT_EQ(error.rfind("Kan ikke indlæse NOSUCH.DLL: ", 0), 0u) << error;
    EXPECT_NE(error.find("NOSUCH.so"), std::string::npos) << error;

    EXPECT_EQ(TDynamicLibrary::Open("libkv_nosuch.so.9", error, kTestLibFolder), nullptr);
    EXPECT_EQ(error.rfind("Kan ikke indlæse libkv_nosuch.so.9: ", 0), 0u) << error;
}

TEST(DynamicLibraryTest, MissingSymbolAnswersNullWithTheReason) {
    std::string error;
    const auto library = TDynamicLibrary::Open("kvtestlib.dll", error, kTestLibFolder);
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->Symbol("NoSuchFunction"), nullptr);
    EXPECT_NE(library->ErrorText().find("NoSuchFunction"), std::string::npos) << library->ErrorText();
    EXPECT_NE(library->Symbol("KvTestLibTwice"), nullptr);
    EXPECT_TRUE(library->ErrorText().empty());
}

TEST(DynamicLibraryTest, FileThatIsNoLibraryAnswersNull) {
    const kvtest::TempFolder temp("kv_dynlib_test_");
    const fs::path& folder = temp.Path();
    std::ofstream(folder / "Broken.so") << "not an ELF file";
    std::string error;
    EXPECT_EQ(TDynamicLibrary::Open("broken.dll", error, folder), nullptr);
    EXPECT_EQ(error.rfind("Kan ikke indlæse broken.dll: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("Kan ikke indlæse broken.dll: ").size());
}

} // namespace
} // namespace kv
