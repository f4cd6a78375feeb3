// kvnormdemo --generation 4|6: the arguments, and each generation's program reached and writing
// its own files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "testing/file_size_limit.h"
#include "testing/temp_folder.h"

namespace {

// Runs the built demo program as a child process and checks what its user meets: the exit code,
// the merged output and the files left on disk. Each test builds an argument string, hands it to
// RunKvNormDemo and judges the TRun that comes back. Exit code 0 stands for a written demo, 1 for
// a demo that could not be written and 2 for wrong arguments. Apart from the test of bad
// arguments, the tests repeat for generations 4 and 6 and work in temporary folders.
struct TRun {
    int ExitCode;
    std::string Output; // stdout and stderr
};

// The arguments reach the shell as they stand, so a caller must quote its paths. An ExitCode of -1
// means that the pipe could not be opened or that the command did not end by a normal exit.
TRun RunKvNormDemo(const std::string& args) {
    const std::string command = std::string(KV_KVNORMDEMO) + " " + args + " 2>&1";
    TRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buf[256];
    // fgets takes at most 255 characters at a time, so a longer line arrives in pieces and is
    // joined here. Reading to the end before pclose also keeps the child from blocking on a full
    // pipe.
    while (std::fgets(buf, sizeof buf, pipe) != nullptr)
        run.Output += buf;
    const int status = ::pclose(pipe);
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(KvNormDemo, AMissingOrOtherGenerationIsAUsageError) {
    // The value 46 begins with a valid digit, so it shows that the whole argument counts and not
    // just its first character.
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
        // Taken before the repeated runs, so that a rewritten markdb.mdb would show. Both
        // generations are tried on the finished demo: a run of the other generation must be
        // refused just like a run of the same one.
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
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program runs.
    std::ofstream(blocked) << "x";
    for (const char* generation : {"4", "6"}) {
        const TRun run = RunKvNormDemo(std::string("--generation ") + generation + " '" + (blocked / "demo").string() + "'");
        EXPECT_EQ(run.ExitCode, 1) << generation;
        EXPECT_TRUE(run.Output.starts_with("FEJL: kan ikke oprette ")) << run.Output;
    }
}

// The demo is written into the folder named, never into the current one.
TEST(KvNormDemo, AnEmptyFolderIsAUsageError) {
    kvtest::TempFolder folder("kv_kvnormdemo_");
    const std::filesystem::path here = std::filesystem::current_path();
    // The child inherits the current folder, so a demo written to an empty path would land here
    // and fail the last check. The checks in the loop are EXPECT, not ASSERT, so a failure still
    // reaches the line that restores the old folder.
    std::filesystem::current_path(folder.Path());
    for (const char* generation : {"4", "6"}) {
        // The quotes pass an empty argument; without them the shell would drop it and the test
        // would repeat the case of a missing folder.
        const TRun run = RunKvNormDemo("--generation " + std::string(generation) + " \"\"");
        EXPECT_EQ(run.ExitCode, 2) << generation;
        EXPECT_EQ(run.Output, "brug: kvnormdemo --generation 4|6 <mappe>\n");
    }
    std::filesystem::current_path(here);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// A folder that cannot take the demo is named with the cause in Danish, and nothing is left in it.
TEST(KvNormDemo, WhyTheDemoCannotBeWrittenIsToldInDanish) {
    for (const char* generation : {"4", "6"}) {
        SCOPED_TRACE(generation);
        kvtest::TempFolder folder("kv_kvnormdemo_");
        const std::filesystem::path closed = folder / "lukket";
        std::filesystem::create_directory(closed);
        // By its mode bits, which root would write through.
        std::filesystem::permissions(closed,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::replace);
        TRun run = RunKvNormDemo(std::string("--generation ") + generation + " '" + closed.string() + "'");
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Output, "FEJL: mappen " + closed.string() + " er skrivebeskyttet\n");
        std::filesystem::permissions(closed, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        EXPECT_TRUE(std::filesystem::is_empty(closed));

        // Writes past the limit fail as on a full disk.
        const std::filesystem::path full = folder / "fuld";
        {
            const kvtest::FileSizeLimit limit(32 * 1024);
            run = RunKvNormDemo(std::string("--generation ") + generation + " '" + full.string() + "'");
        }
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Output, "FEJL: kan ikke oprette " + (full / "Ev_NORM.MDB").string() +
                                  ": der er ikke plads på disken\n");
        // The folder itself must exist, since is_empty throws on a missing path, but no file
        // written before the failure may remain.
        EXPECT_TRUE(std::filesystem::is_empty(full));
    }
}

} // namespace
