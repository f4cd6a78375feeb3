// OdbcProbe.so through kvhost odbcprobe, with an odbcinst.ini of the test's own (ODBCSYSINI).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Starts the probe library in a host process and compares the printed answer with the driver list
// that the test wrote. Probe writes odbcinst.ini into the fixture's folder and points the ODBC
// variables there, so the machine's own drivers play no part. Its second argument sets the library
// search path, which lets a test put another installer library in front.
class OdbcProbeTest : public ::testing::Test {
protected:
    kvtest::ChildResult Probe(const std::string& odbcinst, const std::string& libraryPath = "") {
        std::ofstream(root_ / "odbcinst.ini") << odbcinst;
        return kvtest::RunChild(KVHOST_PROGRAM, {"odbcprobe", ODBCPROBE_LIBRARY},
                                {{"ODBCSYSINI", root_.string()},
                                 {"ODBCINSTINI", "odbcinst.ini"},
                                 {"HOME", root_.string()},
                                 {"LD_LIBRARY_PATH", libraryPath}});
    }

    kvtest::TempFolder temp_{"kv_odbcprobe_"};
    const fs::path root_ = temp_.Path();
};

TEST_F(OdbcProbeTest, TheSQLite3DriverIsFoundByNameInAnyCase) {
    struct Case {
        std::string ini;
        const char* answer;
    };
    // Each name takes at least 40 bytes with its zero, so 40 names need over 1600, more than the
    // probe's 1000-byte list.
    std::string crowded;
    for (int i = 0; i < 40; ++i)
        crowded += "[Driver number " + std::to_string(i) + " with a rather long name]\nDriver=/x.so\n";
    const Case cases[] = {
        {"[PostgreSQL Unicode]\nDriver=/p.so\n[SQLite3]\nDriver=/s.so\n", "1"},
        {"[SQLITE3]\nDriver=/s.so\n", "1"},
        {"[SQLite]\nDriver=/s.so\n[SQLite3 Newer]\nDriver=/n.so\n", "0"},
        {"", "0"},
        {crowded + "[SQLite3]\nDriver=/s.so\n", "0"},
    };
    for (const Case& c : cases) {
        kvtest::ChildResult run = Probe(c.ini);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, std::string("ODBCdriverOk: ") + c.answer + "\n") << c.ini.substr(0, 60);
    }
}

// The ini file does list SQLite3, so the 0 comes from the library.
TEST_F(OdbcProbeTest, AnInstallerLibraryWithoutTheDriverListAnswers0) {
    kvtest::ChildResult run = Probe("[SQLite3]\nDriver=/s.so\n", FAKE_ODBCINST_DIR);
    EXPECT_EQ(run.Out, "ODBCdriverOk: 0\n") << run.Err;
}

} // namespace
