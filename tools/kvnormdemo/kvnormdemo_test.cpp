// kvnormdemo --generation 4|6: the arguments, and each generation's program reached and writing
// its own files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/temp_folder.h"

namespace {

struct TRun {
    int ExitCode;
    std::string Output; // stdout and stderr
};

TRun RunKvNormDemo(const std::string& args) {
    const std::string command = std::string(KV_KVNORMDEMO) + " " + args + " 2>&1";
    TRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr)
        run.Output += buf;
    const int status = ::pclose(pipe);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(KvNormDemo, AMissingOrOtherGenerationIsAUsageError) {
    for (const char* args : {"", "/tmp/x", "--generation /tmp/x", "--generation 5 /tmp/x", "--generation 46 /tmp/x",
                             "-g 4 /tmp/x", "--generation 4 /tmp/x extra"}) {
        const TRun run = RunKvNormDemo(args);
        EXPECT_EQ(run.ExitCode, 2) << args;
        EXPECT_EQ(run.Output, "brug: kvnormdemo --generation 4|6 <mappe>\n") << args;
    }
}

TEST(KvNormDemo, EachGenerationWritesItsOwnFilesAndLeavesAnExistingDemoAlone) {
    for (const char* generation : {"4", "6"}) {
        SCOPED_TRACE(generation);
        kvtest::TempFolder folder("kv_kvnormdemo_");
        const std::string dir = (folder / "Æblehøj").string();
        TRun run = RunKvNormDemo(std::string("--generation ") + generation + " '" + dir + "'");
        ASSERT_EQ(run.ExitCode, 0) << run.Output;
        for (const char* name : {"m_norm.mdb", "markdb.mdb", "Ev_NORM.MDB", "normer/mark/m_aanla.bin",
                                 "normer/mark/m_aan07.bin", "mark/data/m_lnorm.bin"})
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / name)) << name;
        EXPECT_EQ(std::filesystem::exists(std::filesystem::path(dir) / "mark/data/m_pcp.bin"),
                  std::string(generation) == "4")
            << "the plant-protection file is generation 4's only";
        const auto before = std::filesystem::last_write_time(std::filesystem::path(dir) / "markdb.mdb");
        for (const char* again : {"4", "6"}) {
            run = RunKvNormDemo(std::string("--generation ") + again + " '" + dir + "'");
            EXPECT_EQ(run.ExitCode, 1) << again;
            EXPECT_TRUE(run.Output.starts_with("FEJL: ")) << run.Output;
        }
        EXPECT_EQ(std::filesystem::last_write_time(std::filesystem::path(dir) / "markdb.mdb"), before);
    }
}

TEST(KvNormDemo, AFolderThatCannotBeMadeIsToldInDanish) {
    kvtest::TempFolder folder("kv_kvnormdemo_");
    // A file stands where the demo's folder should be made.
    const std::filesystem::path blocked = folder / "optaget";
    std::ofstream(blocked) << "x";
    for (const char* generation : {"4", "6"}) {
        const TRun run = RunKvNormDemo(std::string("--generation ") + generation + " '" + (blocked / "demo").string() + "'");
        EXPECT_EQ(run.ExitCode, 1) << generation;
        EXPECT_TRUE(run.Output.starts_with("FEJL: kan ikke oprette ")) << run.Output;
    }
}

} // namespace
