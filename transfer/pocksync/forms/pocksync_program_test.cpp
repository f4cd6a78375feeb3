// The Pocksync program as the tray starts it: its exit codes, one instance at a time, and a whole
// automatic run on a handheld of the test's own.
#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/file_bytes.h"
#include "platform/ipc/child_process.h"
#include "platform/registry.h"
#include "testing/child_process.h"
#include "tools/handheld_device/testing/handheld_fixture.h"
#include "transfer/pocksync/forms/sync_run_test_support.h"
#include "transfer/pocksync/single_instance.h"
#include "transfer/pocksync/sync_base_test_support.h"

namespace kv::pocksync {
namespace {

namespace fs = std::filesystem;

class PocksyncProgram : public test::SyncBaseFolder {
protected:
    void SetUp() override {
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, "\\Software\\QV\\KV30")
                        .WriteString("BaseDirectory", base.string() + "/"));
        environment.Set("XDG_RUNTIME_DIR", (temp / "run").string());
        fs::create_directories(temp / "run");
        fs::permissions(temp / "run", fs::perms::owner_all);
        environment.Set("KORVANE_TEST_ANSWERS", (temp / "answers.txt").string());
        environment.Set("QT_QPA_PLATFORM", "offscreen");
        // The installed layout: the program beside the remote API and the table filter.
        fs::create_directories(program.parent_path());
        fs::copy_file(KV_POCKSYNC_PROGRAM, program);
        for (const char* library : {"RAPI.so", "adofiltr.so"})
            fs::copy_file(kvtest::HandheldDevice::LibraryFolder() / library, program.parent_path() / library);
    }
    std::string Boxes() const { return test::FileText(temp / "answers.txt.log"); }
    // Member 1234 linked to the docked handheld, which is ready and has no changes.
    void PrepareExchange() {
        AddProperty();
        AddExtractionFiles();
        MakeLinkSettings(
            "INSERT INTO PDAID VALUES (5, '{G5}', 'Mark-PDA');"
            "INSERT INTO PDABedrift (PDAID_ID, Bedrift, Startaar, Slutaar) VALUES (5, '1234', 2004, 2005)");
        device.Put("My Documents/mvIdent.txt", test::Utf16Le("{G5}"));
        device.Put("My Documents/mvReady.txt", "");
        device.Put("My Documents/mvChanged.txt", "<Empty>\r\n");
    }
    fs::path RunLog() const { return program.parent_path() / "log.txt"; }

    kvtest::HandheldDevice device;
    const fs::path program = temp / "program" / "Pocksync";
};

TEST_F(PocksyncProgram, AStartWithoutConfigIniFailsWithItsMessage) {
    fs::remove(base / "CONFIG.INI");
    const kvtest::ChildResult run = kvtest::RunChild(program, {"/m"});
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_EQ(Boxes(), "Pocksync | Fejl: Filen Config.ini kan ikke findes | OK\n-> OK\n");
}

TEST_F(PocksyncProgram, ASecondStartEndsAtOnceAndSilently) {
    ASSERT_TRUE(singleInstanceGuard());
    const kvtest::ChildResult run = kvtest::RunChild(program, {});
    releaseSingleInstanceGuard();
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(device.Journal(), std::vector<std::string>{});
}

TEST_F(PocksyncProgram, TheTrayRunExchangesWithTheHandheldAndExits) {
    PrepareExchange();
    const kvtest::ChildResult run = kvtest::RunChild(program, {});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(device.Get("My Documents/mvBedrifter.txt"), "1234\r\n");
    EXPECT_TRUE(device.Has("My Documents/mvDone.txt"));
    std::string logBytes;
    ASSERT_EQ(ReadWholeFile(program.parent_path() / "log.txt", logBytes), 0);
    EXPECT_EQ(logBytes.find("Opdatering f\xE6rdig\r\n"), 20u) << "this run's last line first";
}

// Marvik's side played by the fake handheld, as by hand: it docks ready with nothing changed,
// and afterwards prints what the desktop told it and in which order.
TEST_F(PocksyncProgram, TheFakeHandheldPlaysMarviksSideOfATrayRun) {
    PrepareExchange();
    fs::remove_all(device.Root() / "My Documents");
    auto marvik = [this](std::vector<std::string> args) {
        args.insert(args.begin(), device.Root().string());
        const kvtest::ChildResult result = kvtest::RunChild(KV_FAKEHANDHELD, args);
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        return result.Out;
    };
    marvik({"ident", "{G5}"});
    marvik({"ready"});
    marvik({"changed", "<Empty>"});
    const kvtest::ChildResult run = kvtest::RunChild(program, {});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(marvik({"desktop"}), "mvStart.txt: Start overførsel\n"
                                   "mvRead.txt: Ingen data\n"
                                   "mvWrite.txt: Data udlæst\n"
                                   "mvBedrifter.txt: 1234\\r\\n\n"
                                   "mvDone.txt: Overførsel udført\n"
                                   "mvIdent.txt: {G5}\n");
    EXPECT_EQ(marvik({"journal"}), "create \\My Documents\\mvStart.txt\n"
                                   "create \\My Documents\\mvRead.txt\n"
                                   "create \\My Documents\\mvWrite.txt\n"
                                   "create \\My Documents\\mvBedrifter.txt\n"
                                   "create \\My Documents\\mvDone.txt\n");
    EXPECT_TRUE(device.Has("My Documents/1234.cdb"));
    EXPECT_TRUE(device.Has("My Documents/Norm1234.cdb"));
}

// "/m" as "/M": the window waits for "Gør det!" and touches nothing by itself; when the session
// ends, the program closes it as the user would and keeps its log.
TEST_F(PocksyncProgram, AManualRunWaitsForTheUserAndKeepsItsLogWhenTheSessionEnds) {
    PrepareExchange();
    for (const char* mode : {"/m", "/M"}) {
        SCOPED_TRACE(mode);
        fs::remove(RunLog());
        // The form removes the local copies of the handshake files when it is made.
        const fs::path localCopy = program.parent_path() / "mvReady.txt";
        ReplaceFileContents(localCopy, "");
        ipc::ChildProcess run(program.string(), {mode});
        for (int i = 0; i < 6000 && fs::exists(localCopy) && run.Running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(run.Running()) << run.Poll()->Describe();
        ASSERT_FALSE(fs::exists(localCopy)) << "the window was never made";
        run.Kill(SIGTERM);
        const auto& status = run.WaitForExit(60000);
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(status->exited) << status->Describe();
        EXPECT_EQ(status->code, 0);
        EXPECT_EQ(device.Journal(), std::vector<std::string>{});
        EXPECT_FALSE(device.Has("My Documents/mvStart.txt"));
        const std::string runLog = test::FileText(RunLog());
        EXPECT_EQ(runLog.find("Opdatering f\xE6rdig\r\n"), 20u) << runLog;
        EXPECT_EQ(runLog.find("Checker PDA identitet"), std::string::npos) << runLog;
    }
    EXPECT_EQ(Boxes(), "");
}

// "/c" as "/C" opens the link editor and no run: here on a settings database that is no
// database, so the editor says so in its box, stays open without touching the handheld or the
// run's log, and closes when the session ends.
TEST_F(PocksyncProgram, TheLinkEditorStartOpensTheEditorAndNoRun) {
    PrepareExchange();
    ReplaceFileContents(Settings(), "ikke en database");
    const std::string told = "Rediger Marvik tilhørsforhold | Fejl: Kunne ikke forbinde til Settings databasen "
                             "- kvSettings.mdb. | OK\n-> OK\n";
    for (const char* mode : {"/c", "/C"}) {
        SCOPED_TRACE(mode);
        fs::remove(temp / "answers.txt.log");
        ipc::ChildProcess run(program.string(), {mode});
        for (int i = 0; i < 6000 && Boxes().size() < told.size() && run.Running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(run.Running()) << run.Poll()->Describe();
        EXPECT_EQ(Boxes(), told);
        run.Kill(SIGTERM);
        const auto& status = run.WaitForExit(60000);
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(status->exited) << status->Describe();
        EXPECT_EQ(status->code, 0);
        EXPECT_EQ(device.Journal(), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(RunLog()));
    }
}

} // namespace
} // namespace kv::pocksync
