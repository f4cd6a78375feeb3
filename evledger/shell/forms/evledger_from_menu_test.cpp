// Evledger started by our stand-in menu with a sealed start file in a fresh base folder, as a
// real child process.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>

#include "datalayer/general/crc32_seal.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/menu_protocol.h"
#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/ini_file.h"
#include "platform/ipc/child_process.h"

namespace {

using namespace kv;
namespace fs = std::filesystem;

constexpr int Limit = 30000;

class EvledgerFromMenu : public ::testing::Test {
protected:
    void SetUp() override { base_.SetEnv("KORVANE_EVLEDGER_CLOCK", "2005-03-01"); }
    void TearDown() override {
        if (module_ && module_->Running()) {
            module_->Kill(SIGKILL);
            module_->WaitForExit(Limit);
        }
    }
    void Start(bool batch = false) {
        std::vector<std::string> args{"/menu", "evledger"};
        if (batch) {
            args.insert(args.begin() + 1, "-C"); // boxes go to the batch log instead of waiting
        }
        module_ = std::make_unique<ipc::ChildProcess>(KV_EVLEDGER_PROGRAM, args);
    }
    int ExitCode() {
        const auto& status = module_->WaitForExit(Limit);
        EXPECT_TRUE(status.has_value()) << "Evledger did not end";
        return status && status->exited ? status->code : -1;
    }
    ipc::WindowId WaitForReady() {
        const auto ready = menu_.WaitForPosted(
            [this](const ipc::Message& m) {
                return m.msg == ipc::ReadyMessage && m.wParam == module_->Pid();
            },
            Limit);
        return ready ? static_cast<ipc::WindowId>(ready->lParam) : 0;
    }
    // The first Evledger, up, with the seconds a later one waits for its folders; window its own.
    void StartFirstWaitingFor(const char* lockWaitSeconds, ipc::WindowId& window) {
        TIniFile(base_.ModuleDir() / "evledger.ini").WriteString("Start", "laasventetid", lockWaitSeconds);
        base_.WriteStartFile(menu_.Id());
        Start();
        window = WaitForReady();
        ASSERT_NE(window, 0);
        ASSERT_TRUE(menu_.WaitForState(KVST_ISVISIBLE, Limit));
    }
    // One run from start to the menu's close request.
    void Run() {
        base_.WriteStartFile(menu_.Id());
        Start();
        const ipc::WindowId window = WaitForReady();
        ASSERT_NE(window, 0);
        ASSERT_TRUE(menu_.WaitForState(KVST_ISVISIBLE, Limit));
        ASSERT_TRUE(menu_.Send(window, KV_MENUMSG, MenuRequestClose, 0, 10000).Ok());
        EXPECT_TRUE(menu_.WaitForState(KVST_HASCLOSED, Limit));
        EXPECT_EQ(ExitCode(), 0);
    }

    kvtest::EvBaseFolder base_;
    kvtest::TestMenu menu_;
    std::unique_ptr<ipc::ChildProcess> module_;
};

TEST_F(EvledgerFromMenu, ABadSealEndsTheStartBeforeAnyDatabaseIsTouched) {
    base_.WriteStartFile(menu_.Id());
    TIniFile(base_.StartFile()).WriteString("BRUGER", "defaultniveau", "V"); // after the seal
    Start(true);
    EXPECT_NE(ExitCode(), 0);
    std::ifstream log(base_.BatchLog(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Checksums fejl"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(base_.WorkCopy()));
    EXPECT_FALSE(fs::exists(base_.Base() / "interval" / "Ev_INI.INI"));
    EXPECT_FALSE(fs::exists(base_.Store()));
}

// The start check of the user's setups: a refusal is the check's box, and the program ends before
// the property database is made.
TEST_F(EvledgerFromMenu, TheSetupDatabaseIsCheckedAtStartAndARefusalEndsTheProgram) {
    const std::string prefix = "evledger-programmet kan desværre ikke arbejde ";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no working copy", [this] { fs::remove(base_.WorkingSetups()); },
         prefix + "fordi filen " + base_.WorkingSetups().string() + " mangler"},
        {"no format rows",
         [this] { kvtest::EvBaseFolder::Exec(base_.WorkingSetups(), "DELETE FROM OPSDB_VERSION"); },
         prefix + "på grund af manglende information om menu-program version"},
        {"a write-protected working copy",
         [this] { fs::permissions(base_.WorkingSetups(), fs::perms::owner_write, fs::perm_options::remove); },
         prefix + "fordi filen " + base_.WorkingSetups().string() + " er skrivebeskyttet"},
        {"a damaged working copy",
         [this] { std::ofstream(base_.WorkingSetups(), std::ios::binary | std::ios::trunc) << "ikke en database"; },
         "evledger  kan desværre ikke arbejde da brugeropsætningsfilen er skadet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(base_.BatchLog());
        if (fs::exists(base_.WorkingSetups()))
            fs::permissions(base_.WorkingSetups(), fs::perms::owner_write, fs::perm_options::add);
        base_.CopyUserSetupsToWorkingCopy();
        c.arrange();
        base_.WriteStartFile(menu_.Id());
        Start(true);
        EXPECT_NE(ExitCode(), 0);
        std::ifstream log(base_.BatchLog(), std::ios::binary);
        const std::string text = Cp1252ToUtf8(
            std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>()));
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(base_.Store()));
    }
}

TEST_F(EvledgerFromMenu, ANewMemberGetsItsFirstPeriodOnceAndTheStoreKeepsIt) {
    Run();
    ASSERT_TRUE(fs::exists(base_.Store()));
    EXPECT_FALSE(fs::exists(base_.WorkCopy())) << "the working copy goes after the copy back";
    EXPECT_FALSE(fs::exists(base_.Base() / "interval" / "Ev_INI.INI"));
    const std::string periods =
        "SELECT group_concat(substr(f_per_periode_start, 1, 10) || '..' || substr(f_per_periode_slut, 1, 10) "
        "|| ' ny ' "
        "|| f_per_ny || ' forrige ' || f_per_forrige_sammenh_periode, ';') FROM tbl_periode";
    EXPECT_EQ(kvtest::EvBaseFolder::Scalar(base_.Store(), periods), "2004-01-01..2004-12-31 ny 1 forrige 0");
    EXPECT_EQ(kvtest::EvBaseFolder::Scalar(base_.Store(), "SELECT f_med_nr FROM tbl_medlem"), "12345678");
    // The start check gave the working copy of the user's setups the module's format and content
    // rows.
    EXPECT_EQ(kvtest::EvBaseFolder::Scalar(base_.WorkingSetups(),
                                           "SELECT group_concat(VER_FAG || '=' || VER_BRUGERVERSION, ';') FROM "
                                           "(SELECT * FROM OPSDB_VERSION ORDER BY VER_FAG)"),
              "-12=4;-2=4;-1=4;10=1");
    Run();
    EXPECT_EQ(kvtest::EvBaseFolder::Scalar(base_.Store(), periods), "2004-01-01..2004-12-31 ny 1 forrige 0");
}

// After a crash the next start has a notice to show before its window: "ready" comes first, so
// that the menu does not sit in its wait while the user is to read and answer the box. A logout
// while the notice is open ends the program once it can end in order: its work back in the
// property, its guard gone, the menu told.
TEST_F(EvledgerFromMenu, AfterACrashTheNextStartSaysReadyBeforeItsNoticeAndALogoutThenEndsIt) {
    base_.WriteStartFile(menu_.Id());
    Start();
    ASSERT_NE(WaitForReady(), 0);
    ASSERT_TRUE(menu_.WaitForState(KVST_ISVISIBLE, Limit));
    module_->Kill(SIGKILL);
    ASSERT_TRUE(module_->WaitForExit(Limit).has_value());

    base_.WriteStartFile(menu_.Id());
    Start(); // not in batch: the notice waits for an answer
    EXPECT_NE(WaitForReady(), 0) << "no ready while the notice is open";
    EXPECT_FALSE(menu_.WaitForState(KVST_ISVISIBLE, 500)) << "the window waits behind the notice";
    EXPECT_TRUE(module_->Running());

    module_->Kill(SIGTERM);
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_TRUE(menu_.WaitForState(KVST_HASCLOSED, Limit)) << "the menu hears of the end";
    EXPECT_TRUE(fs::exists(base_.Store()));
    EXPECT_FALSE(fs::exists(base_.WorkCopy())) << "the work went back to the property";
    EXPECT_FALSE(fs::exists(base_.Base() / "interval" / "Ev_INI.INI")) << "an orderly end leaves no guard";
}

// A second Evledger on the folders of a running one says why it cannot work and ends at once,
// non-zero, touching nothing; the first goes on and ends as always.
TEST_F(EvledgerFromMenu, ASecondEvledgerOnTheSameFoldersEndsAtOnceNonZero) {
    ipc::WindowId first = 0;
    ASSERT_NO_FATAL_FAILURE(StartFirstWaitingFor("1", first));

    ipc::ChildProcess second(KV_EVLEDGER_PROGRAM, {"/menu", "-C", "evledger"});
    const auto& status = second.WaitForExit(Limit);
    ASSERT_TRUE(status.has_value()) << "the second Evledger goes on after the refusal";
    EXPECT_TRUE(status->exited);
    EXPECT_NE(status->code, 0);
    std::ifstream log(base_.BatchLog(), std::ios::binary);
    const std::string text =
        Cp1252ToUtf8(std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>()));
    EXPECT_NE(text.find("Evledger kører allerede med samme arbejdsmappe"), std::string::npos) << text;
    for (const char* after : {"ikke åben", "strukturversion", "mismatch"})
        EXPECT_EQ(text.find(after), std::string::npos) << after << " in " << text;
    EXPECT_TRUE(menu_.WaitForState(KVST_HASCLOSED, Limit)) << "the second one's end";

    ASSERT_TRUE(module_->Running()) << "the first Evledger works on";
    ASSERT_TRUE(menu_.Send(first, KV_MENUMSG, MenuRequestClose, 0, 10000).Ok());
    EXPECT_TRUE(menu_.WaitForState(KVST_HASCLOSED, Limit));
    EXPECT_EQ(ExitCode(), 0);
    EXPECT_TRUE(fs::exists(base_.Store()));
    EXPECT_FALSE(fs::exists(base_.WorkCopy()));
}

// A second Evledger set to wait for the first one's folders tells the menu that it still starts,
// about once a second, so that the menu neither freezes nor times it out; asked to end, it gives
// up at once, in order, with its failure in the stop file; otherwise it starts once the first one
// has gone.
TEST_F(EvledgerFromMenu, ASecondEvledgerThatWaitsForTheFirstSaysSoAndEndsWhenAsked) {
    ipc::WindowId first = 0;
    ASSERT_NO_FATAL_FAILURE(StartFirstWaitingFor("70", first));

    for (const bool askedToEnd : {true, false}) {
        SCOPED_TRACE(askedToEnd ? "asked to end" : "the first one ends");
        fs::remove(base_.BatchLog());
        ipc::ChildProcess second(KV_EVLEDGER_PROGRAM, {"/menu", "-C", "evledger"});
        const auto stillStarting = [&] {
            return menu_.WaitForPosted(
                [&](const ipc::Message& m) {
                    return m.msg == ipc::StillStartingMessage && m.wParam == second.Pid();
                },
                Limit);
        };
        ASSERT_TRUE(stillStarting().has_value()) << "it says that it waits";
        ASSERT_TRUE(stillStarting().has_value()) << "and says so again";
        ASSERT_TRUE(second.Running());
        if (askedToEnd) {
            second.Kill(SIGTERM);
            const auto& status = second.WaitForExit(Limit);
            ASSERT_TRUE(status.has_value()) << "the wait goes on after SIGTERM";
            EXPECT_TRUE(status->exited) << status->Describe();
            EXPECT_EQ(status->code, FailedStartExitCode);
            EXPECT_TRUE(menu_.WaitForState(KVST_HASCLOSED, Limit)) << "the menu hears of the end";
            const TIniFile stop(base_.StopFile());
            EXPECT_TRUE(IniSealOk(base_.StopFile().string()));
            EXPECT_EQ(stop.ReadString("STOP", "resultat", ""), "0");
            EXPECT_EQ(stop.ReadString("STOP", "resultattekst", "")
                          .rfind("Evledger blev afbrudt, mens det ventede", 0),
                      0u)
                << stop.ReadString("STOP", "resultattekst", "");
            ASSERT_TRUE(module_->Running()) << "the first Evledger works on";
        } else {
            ASSERT_TRUE(menu_.Send(first, KV_MENUMSG, MenuRequestClose, 0, 10000).Ok());
            EXPECT_EQ(ExitCode(), 0);
            const auto ready = menu_.WaitForPosted(
                [&](const ipc::Message& m) { return m.msg == ipc::ReadyMessage && m.wParam == second.Pid(); },
                Limit);
            ASSERT_TRUE(ready.has_value()) << "it starts once the first one has gone";
            ASSERT_TRUE(
                menu_.Send(static_cast<ipc::WindowId>(ready->lParam), KV_MENUMSG, MenuRequestClose, 0, 10000)
                    .Ok());
            const auto& status = second.WaitForExit(Limit);
            ASSERT_TRUE(status.has_value());
            EXPECT_EQ(status->code, 0);
        }
    }
}

// A property database that cannot be opened or whose structure version cannot be read ends the
// start non-zero after its box, with the failure in the stop file in place of the last run's
// success, and the work copy of it never goes back over the stored file.
TEST_F(EvledgerFromMenu, AStartThatCannotWorkEndsNonZeroWritesItsFailureAndCopiesNothingBack) {
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* box;
    };
    const std::vector<Case> cases = {
        {"a file that is no database",
         [this] {
             std::ofstream out(base_.Store(), std::ios::binary | std::ios::trunc);
             out << "ikke en database, men noget andet helt";
         },
         "Databasen kan ikke åbnes"},
        {"a structure version that is no number",
         [this] {
             kvtest::EvBaseFolder::Exec(base_.Store(), "UPDATE tbl_diverse SET f_div_vaerdi = 'x' "
                                                       "WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
         },
         "Kan ikke læse strukturversion af ejendomsdatabasen"},
    };
    const fs::path stopFile = base_.StopFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run();
        {
            // The last run ended with Afslut.
            TIniFile last(stopFile);
            last.WriteString("STOP", "resultat", "1");
            last.WriteString("STOP", "resultattekst", "OK");
        }
        ASSERT_TRUE(WriteIniSeal(stopFile.string()));
        c.damage();
        std::string stored;
        ASSERT_EQ(ReadWholeFile(base_.Store(), stored), 0);
        const fs::file_time_type stamp = fs::last_write_time(base_.Store());
        fs::remove(base_.BatchLog());
        base_.WriteStartFile(menu_.Id());
        Start(true);
        EXPECT_EQ(ExitCode(), FailedStartExitCode);
        EXPECT_TRUE(menu_.WaitForState(KVST_HASCLOSED, Limit)) << "the menu hears of the end";
        std::string log;
        ReadWholeFile(base_.BatchLog(), log);
        EXPECT_NE(Cp1252ToUtf8(log).find(c.box), std::string::npos) << Cp1252ToUtf8(log);
        EXPECT_TRUE(IniSealOk(stopFile.string()));
        const TIniFile stop(stopFile);
        EXPECT_EQ(stop.ReadString("STOP", "resultat", ""), "0");
        EXPECT_NE(stop.ReadString("STOP", "resultattekst", "").find(c.box), std::string::npos)
            << stop.ReadString("STOP", "resultattekst", "");
        std::string after;
        ASSERT_EQ(ReadWholeFile(base_.Store(), after), 0);
        EXPECT_EQ(after, stored);
        EXPECT_EQ(fs::last_write_time(base_.Store()), stamp) << "the stored file was not replaced";
        EXPECT_FALSE(fs::exists(base_.WorkCopy())) << "no work copy to be taken for newer data";
        fs::remove(base_.Store());
    }
}

} // namespace
