// Tests of TDynamicLibrary: the DLL name rule, case-insensitive look-up, binding and failures.
#include "platform/dynamic_library.h"

#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Opens a real test library through TDynamicLibrary, calls a function in it, and checks the error
// texts when a library or symbol cannot be had. The build supplies the library's folder, which
// must also be the folder of the test program. One test starts this same program again as a child,
// because the loader's search path can only be set before a process starts.
const fs::path kTestLibFolder = KV_TESTLIB_DIR;

using TwiceFunction = int (*)(int);

TEST(DynamicLibraryTest, DllNameOpensTheSoFileCaseInsensitively) {
    // The file on disk is KvTestLib.so, so each spelling but the third needs the extension rule,
    // the case-insensitive match or both.
    for (const char* name : {"kvtestlib.dll", "KVTESTLIB.DLL", "KvTestLib.so", "kvtestlib"}) {
        // Starts filled to show that a successful Open clears it.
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
    // Compares the folders themselves, not their spelling, and stops here if they differ, since
    // the bare name below could then not be found.
    ASSERT_TRUE(fs::equivalent(ProgramFolder(), kTestLibFolder));
    std::string error;
    const auto library = TDynamicLibrary::Open("KvTestLib.DLL", error);
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->Bind<TwiceFunction>("KvTestLibTwice")(5), 10);
}

TEST(DynamicLibraryTest, PathNamesSplitOnBothSeparators) {
    std::string error;
    const std::string name = kTestLibFolder.string() + "\\KVTESTLIB.DLL";
    // The name carries its own folder, so the folder argument must be ignored; with "/nonexistent"
    // the look-up would otherwise fail.
    const auto library = TDynamicLibrary::Open(name, error, "/nonexistent");
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->Path(), kTestLibFolder / "KvTestLib.so");
}

TEST(DynamicLibraryTest, SystemLibraryBySoName) {
    std::string error;
    // Not in the test folder, but "lib" in front and ".so" within let the name go on to the
    // system's search.
    const auto library = TDynamicLibrary::Open("libm.so.6", error, kTestLibFolder);
    ASSERT_TRUE(library) << error;
    const auto cosine = library->Bind<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
}

// The system's search path is read once at process start, so the probe runs in a child of this
// test program with LD_LIBRARY_PATH pointing at a copy of the test library named as a suite one.
TEST(DynamicLibraryTest, SuiteLibrariesNeverComeFromTheSystemSearchPath) {
    // Set only in the child, so one test plays both parts: the child probes and returns, the
    // parent goes on to start it.
    if (const char* folder = std::getenv("KV_DL_PROBE_EMPTY_FOLDER")) {
        // A plain dlopen must find the copy first; otherwise the refusals below would prove
        // nothing.
        ASSERT_NE(dlopen("upg15.so", RTLD_NOW | RTLD_LOCAL), nullptr) << "the search path does not reach it";
        for (const char* name : {"upg15.dll", "UPG15.DLL", "upg15", "upg15.so"}) {
            std::string error;
            EXPECT_EQ(TDynamicLibrary::Open(name, error, folder), nullptr) << name;
            // rfind from position 0 can match only at the start, so this tests the prefix.
            EXPECT_EQ(error.rfind("Kan ikke indlæse " + std::string(name) + ": ", 0), 0u) << error;
        }
        return;
    }
    const kvtest::TempFolder folder("kv_dl_");
    const fs::path& root = folder.Path();
    // "system" gets the copy and is put on the search path; "program" stays empty and is where the
    // suite's names are looked up.
    fs::create_directories(root / "system");
    fs::create_directories(root / "program");
    fs::copy_file(kTestLibFolder / "KvTestLib.so", root / "system" / "upg15.so");
    // The filter limits the child to this test, and the variable sends it into the probe branch,
    // so it starts no further child.
    const std::string command =
        "LD_LIBRARY_PATH=" + (root / "system").string() +
        " KV_DL_PROBE_EMPTY_FOLDER=" + (root / "program").string() + " " +
        fs::read_symlink("/proc/self/exe").string() +
        " --gtest_filter=DynamicLibraryTest.SuiteLibrariesNeverComeFromTheSystemSearchPath 2>&1";
    std::string output;
    FILE* child = ::popen(command.c_str(), "r");
    ASSERT_NE(child, nullptr);
    char buffer[4096];
    // Reads to the end of the output before pclose waits for the child to exit.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;)
        output.append(buffer, n);
    const int status = ::pclose(child);
    EXPECT_EQ(status, 0) << output;
    // A filter that matches no test also exits with 0, so the status alone would not show that the
    // probe ran.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

TEST(DynamicLibraryTest, MissingLibraryAnswersNullWithTheReason) {
    std::string error;
    EXPECT_EQ(TDynamicLibrary::Open("NOSUCH.DLL", error, kTestLibFolder), nullptr);
    EXPECT_EQ(error.rfind("Kan ikke indlæse NOSUCH.DLL: ", 0), 0u) << error;
    // The reason names the file that was tried, after ".DLL" became ".so".
    EXPECT_NE(error.find("NOSUCH.so"), std::string::npos) << error;

    // This name passes as a system library, so here it is the system's search that fails.
    EXPECT_EQ(TDynamicLibrary::Open("libkv_nosuch.so.9", error, kTestLibFolder), nullptr);
    EXPECT_EQ(error.rfind("Kan ikke indlæse libkv_nosuch.so.9: ", 0), 0u) << error;
}

TEST(DynamicLibraryTest, MissingSymbolAnswersNullWithTheReason) {
    std::string error;
    const auto library = TDynamicLibrary::Open("kvtestlib.dll", error, kTestLibFolder);
    ASSERT_TRUE(library) << error;
    EXPECT_EQ(library->Symbol("NoSuchFunction"), nullptr);
    EXPECT_NE(library->ErrorText().find("NoSuchFunction"), std::string::npos) << library->ErrorText();
    // A later success must clear the text left by the failed look-up.
    EXPECT_NE(library->Symbol("KvTestLibTwice"), nullptr);
    EXPECT_TRUE(library->ErrorText().empty());
}

TEST(DynamicLibraryTest, FileThatIsNoLibraryAnswersNull) {
    const kvtest::TempFolder temp("kv_dynlib_test_");
    const fs::path& folder = temp.Path();
    // The unnamed stream closes at the end of the statement, so the text is on file before Open.
    // The name matches without regard to case, which leaves dlopen itself to refuse the contents.
    std::ofstream(folder / "Broken.so") << "not an ELF file";
    std::string error;
    EXPECT_EQ(TDynamicLibrary::Open("broken.dll", error, folder), nullptr);
    EXPECT_EQ(error.rfind("Kan ikke indlæse broken.dll: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("Kan ikke indlæse broken.dll: ").size());
}

} // namespace
} // namespace kv
