// The workstation's updates: version numbers in either notation, the program-update check, the
// daemon's messages, the installer's run and the per-module update, with our own installer and
// daemon as real child processes.
#include "menu/program_update.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/testing/when_shown.h"
#include "menu/ext_message_box.h"
#include "menu/installation_kind_reset.h"
#include "menu/member_selection.h"
#include "platform/ini_file.h"
#include "platform/ipc/ipc_endpoint.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Returns an empty string when the file does not exist: the stream has nothing to copy. The
// installer and daemon tests rely on this, as a process that wrote nothing then fails a comparison
// instead of stopping the test.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets environment variables for the test and restores them after it.
class EnvGuard {
public:
    void Set(const std::string& name, const std::string& value) {
        // The old value is copied before setenv runs, since setenv may invalidate the pointer
        // getenv returned. A variable that was not set is kept as nullopt, apart from one that was
        // set to an empty text.
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~EnvGuard() {
        // Runs backwards so that a name set twice ends at its first value. The daemon test sets
        // KORVANE_DAEMON_OUT to daemon1.txt and then daemon2.txt: undoing goes to daemon1.txt
        // first and then to what was there before the test.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Gives each test a temporary menu folder, a central folder and a CONFIG.INI that points at both.
// Tests write version files or module registrations, call the code under test, then read the
// collected hook texts, the installation kind or the files written by the child processes. The
// children are steered only through environment variables, so these must be set before a child is
// started.
class ProgramUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(temp_ / "run");
        fs::create_directories(menuDir_);
        fs::create_directories(central_);
        env_.Set("XDG_RUNTIME_DIR", (temp_ / "run").string());
        env_.Set("KORVANE_BATCH_LOG", (temp_ / "batch.log").string());
        // The check gets nothing but config_, so these entries tell it that this is a workstation
        // and where both folders are. Tests that need another situation overwrite single keys
        // afterwards.
        config_.WriteString("SETUP", "nodeway", "J");
        config_.WriteString("SETUP", "NodewayProgramVer", central_.string());
        config_.WriteString("MODULER", "menu", menuDir_.string());
        ResetSuiteConfig();
        // Kind 0 is the mark for "not set": UpdateWorkplace sets 2 or 3, so a test can see that it
        // left the kind alone.
        SetInstallationKind(0);
        // The hooks collect their texts instead of opening boxes, so no user is needed and a test
        // can count the messages as well as compare them.
        hooks_.information = [this](const std::string& text) { informations_.push_back(text); };
        hooks_.error = [this](const std::string& text) { errors_.push_back(text); };
        hooks_.setCaption = [this](const std::string& caption) { caption_ = caption; };
    }

    void TearDown() override {
        // The switches outlive a test: the one that turns on "-C" would otherwise leave the
        // following tests in batch mode.
        ResetProgramSwitches();
        ResetSuiteConfig();
    }

    void WriteVersions(const std::string& local, const std::string& central) {
        // Removed first because a Version key from an earlier call in the same test would survive.
        // With an empty local text only an empty Genstart is written, which gives a file that
        // exists but holds no Version.
        fs::remove(menuDir_ / "Version.INI");
        TIniFile(menuDir_ / "Version.INI")
            .WriteString("Installation", local.empty() ? "Genstart" : "Version", local);
        // The central file is made complete on every call, so a test that wants a key absent must
        // blank it after this call.
        TIniFile ini(central_ / "Version.INI");
        ini.WriteString("Installation", "Version", central);
        ini.WriteString("Installation", "Genstart", "J");
        ini.WriteString("Installation", "Deamon", KV_DAEMON_PROGRAM);
        ini.WriteString("Installation", "Program", "/central/setup");
    }

    // A module with its folder, its local registration at version local (none when negative) and
    // the central one at version central with the installer double.
    void AddModule(const std::string& key, int local, int central, int timeOut) {
        // Both registrations carry the module's key as file name. AddModule("mark", 3, 5, 20)
        // gives mark/mark.RG with version 3 and nodeway/mark.RG with version 5 and TimeOut 20.
        const fs::path dir = temp_ / key;
        fs::create_directories(dir);
        config_.WriteString("MODULER", key, dir.string());
        if (local >= 0)
            TIniFile(dir / (key + ".RG")).WriteInteger("INSTALLATION", "Version", local);
        TIniFile reg(central_ / (key + ".RG"));
        reg.WriteInteger("INSTALLATION", "Version", central);
        reg.WriteString("INSTALLATION", "Program", KV_INSTALLER_PROGRAM);
        reg.WriteInteger("INSTALLATION", "TimeOut", timeOut);
    }

    // The installer raises key's local registration to version.
    void InstallerRaises(const std::string& key, int version) {
        // The installer double inherits these variables when it starts. A test that never calls
        // this gets an installer that runs but leaves the registration as it was, which is how a
        // failed update is played.
        env_.Set("KORVANE_INSTALLER_RG", (temp_ / key / (key + ".RG")).string());
        env_.Set("KORVANE_INSTALLER_VERSION", std::to_string(version));
    }

    // One line per run, holding the argument the installer was given. The text stays empty unless
    // SetUpInstallerLog was called before the run.
    std::string InstallerRuns() { return ReadAll(temp_ / "installer.log"); }

    // Must stay the first member: the folders and config_ below are initialised from it, and it is
    // destroyed after them.
    kvtest::TempFolder temp_{"kv_update_"};
    EnvGuard env_;
    menutest::InstallationKindReset installationKind_;
    fs::path menuDir_ = temp_ / "menu";
    fs::path central_ = temp_ / "nodeway";
    TIniFile config_{temp_ / "CONFIG.INI"};
    TUpdateHooks hooks_;
    std::vector<std::string> informations_, errors_;
    std::string caption_;

    void SetUpInstallerLog() { env_.Set("KORVANE_INSTALLER_LOG", (temp_ / "installer.log").string()); }
};

TEST(ReadVersionNumber, CommaOrPointWhateverTheLocale) {
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : {"C", "da_DK.ISO-8859-1", "da_DK.UTF-8", "de_DE.UTF-8"}) {
        // A null result means the locale is not installed on this machine; it is passed over. "C"
        // always exists, so at least one round is checked.
        if (std::setlocale(LC_NUMERIC, locale) == nullptr)
            continue;
        EXPECT_GT(ReadVersionNumber("1,5"), ReadVersionNumber("1.4")) << locale;
        EXPECT_DOUBLE_EQ(ReadVersionNumber("1,5"), 1.5) << locale;
        EXPECT_DOUBLE_EQ(ReadVersionNumber(" 2.25 "), 2.25) << locale;
        EXPECT_DOUBLE_EQ(ReadVersionNumber("999"), 999) << locale;
    }
    // Put back before the rejected texts are tried, and for the tests after this one. The checks
    // above are EXPECTs, which do not leave the function, so this line is reached even when one
    // fails.
    std::setlocale(LC_NUMERIC, before.c_str());
    for (const char* text : {"", "1,5a", "abc", "1.2.3"})
        EXPECT_TRUE(std::isnan(ReadVersionNumber(text))) << '"' << text << '"';
}

TEST_F(ProgramUpdate, ANewerCentralVersionInEitherNotationIsAnUpdate) {
    // 1.5 against 1.4, with a point on one side and a comma on the other. Compared as text, or cut
    // at the separator, the two would not be ordered reliably.
    WriteVersions("1.4", "1,5");
    TProgramUpdate update;
    ASSERT_TRUE(CheckProgramUpdate(config_, update));
    EXPECT_EQ(update.Installer, "/central/setup");
    EXPECT_EQ(update.Daemon, KV_DAEMON_PROGRAM);
    EXPECT_TRUE(update.Restart);

    // Equal numbers in different notation: only a strictly newer central version is an update.
    WriteVersions("1,5", "1.5");
    EXPECT_FALSE(CheckProgramUpdate(config_, update)) << "the same version";
    // The missing local version is taken as 999, so central version 5 is older and nothing is
    // offered.
    WriteVersions("", "5");
    EXPECT_FALSE(CheckProgramUpdate(config_, update)) << "a local file without Version counts as 999";
    WriteVersions("1", "2");
    config_.WriteString("SETUP", "nodeway", "N");
    EXPECT_FALSE(CheckProgramUpdate(config_, update)) << "not a workstation";
    // The versions are still 1 and 2, so the flag alone decides here: the lower-case letter counts
    // as yes too.
    config_.WriteString("SETUP", "nodeway", "j");
    EXPECT_TRUE(CheckProgramUpdate(config_, update));
    config_.WriteString("SETUP", "NodewayProgramVer", "");
    EXPECT_FALSE(CheckProgramUpdate(config_, update)) << "no central folder";
}

TEST_F(ProgramUpdate, TheCentralFileMustNameRestartAndDaemon) {
    WriteVersions("1", "2");
    TIniFile central(central_ / "Version.INI");
    // "N" is a valid answer and only turns the restart off, while the empty value below makes the
    // whole check fail.
    central.WriteString("Installation", "Genstart", "N");
    TProgramUpdate update;
    ASSERT_TRUE(CheckProgramUpdate(config_, update));
    EXPECT_FALSE(update.Restart);
    central.WriteString("Installation", "Genstart", "");
    EXPECT_FALSE(CheckProgramUpdate(config_, update));
    // Each blanked key is filled again before the next one is emptied, so every refusal has a
    // single cause.
    central.WriteString("Installation", "Genstart", "J");
    central.WriteString("Installation", "Deamon", "");
    EXPECT_FALSE(CheckProgramUpdate(config_, update));
    central.WriteString("Installation", "Deamon", "/d");
    central.WriteString("Installation", "Program", "");
    EXPECT_FALSE(CheckProgramUpdate(config_, update)) << "no installer";
}

TEST_F(ProgramUpdate, AnAlternativeInstallerIsAskedForUntilItExistsOrTheUserGivesUp) {
    WriteVersions("1", "2");
    const fs::path alternative = temp_ / "alt_setup";
    config_.WriteString("NODEWAY", "alternativopdatering", alternative.string());
    TProgramUpdate update;
    int asked = 0;
    // Registered before the call, because CheckProgramUpdate does not return while its box is
    // open. The handler creates the file and then presses the first button, so the next look finds
    // it and the question is put only once.
    kvtest::WhenShown("TExtMessageBox", [&](QWidget* w) {
        ++asked;
        auto* box = static_cast<TExtMessageBox*>(w);
        EXPECT_EQ(box->windowTitle().toStdString(), "Programopdatering");
        EXPECT_EQ(box->Button(1)->text().toStdString(), "Prøv igen");
        std::ofstream(alternative) << "x";
        box->Button(1)->click();
    });
    ASSERT_TRUE(CheckProgramUpdate(config_, update));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(update.Installer, alternative.string());

    // With the file gone again the question returns. This time the second button gives up, and the
    // Installer left from the successful call must have been emptied.
    fs::remove(alternative);
    kvtest::WhenShown("TExtMessageBox",
                      [&](QWidget* w) { static_cast<TExtMessageBox*>(w)->Button(2)->click(); });
    EXPECT_FALSE(CheckProgramUpdate(config_, update)) << "Afbryd";
    EXPECT_TRUE(update.Installer.empty());

    // Mended: in batch mode the default "Prøv igen" would ask for ever.
    InitProgramSwitches({"-C"});
    // The file is still missing and no handler is waiting to press a button, so the call has to
    // come back by itself.
    EXPECT_FALSE(CheckProgramUpdate(config_, update));
}

// One text per message number, rebuilt from the daemon's record; each line must carry one
// character and lParam 0.
std::map<int, std::u32string> TextsOf(const std::string& record, std::vector<int>& order) {
    std::map<int, std::u32string> texts;
    std::istringstream in(record);
    int msg = 0;
    long long w = 0, l = 0;
    while (in >> msg >> w >> l) {
        EXPECT_EQ(l, 0);
        // A run of the same number is entered once, and a number that comes back after another is
        // entered again, so interleaved texts show up in order. The lines "1026 109 0", "1026 101
        // 0", "1029 0 0" give the text "me" and the order 1026, 1029.
        if (order.empty() || order.back() != msg)
            order.push_back(msg);
        if (msg != DaemonTextsDone)
            texts[msg] += static_cast<char32_t>(w);
        else
            EXPECT_EQ(w, 0);
    }
    return texts;
}

TEST_F(ProgramUpdate, TheDaemonGetsEachTextOneCharacterAMessage) {
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart);
        // A file for each round, since the wait below ends as soon as the file exists and would
        // otherwise accept the first round's record.
        const fs::path out = temp_ / (restart ? "daemon1.txt" : "daemon2.txt");
        env_.Set("KORVANE_DAEMON_OUT", out.string());
        ipc::Endpoint window("Korvane - MENU");
        TProgramUpdate update{"/nodeway/Opdatér æøå.exe", restart, KV_DAEMON_PROGRAM};
        ASSERT_TRUE(StartUpdateDaemon(window, update, "/opt/korvane/menu"));
        // The daemon writes its record in its own process, after StartUpdateDaemon has returned.
        // The wait lasts at most 300 times 100 ms, which is 30 seconds.
        for (int i = 0; i < 300 && !fs::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<int> order;
        const auto texts = TextsOf(ReadAll(out), order);
        // Only the file name of "/opt/korvane/menu" is sent here; the whole path goes out as the
        // restart text, and only when a restart is wanted.
        EXPECT_EQ(texts.at(DaemonMenuNameChar), U"menu");
        EXPECT_EQ(texts.at(DaemonInstallerChar), U"/nodeway/Opdatér æøå.exe");
        if (restart) {
            EXPECT_EQ(texts.at(DaemonRestartChar), U"/opt/korvane/menu");
            // Written as plain numbers on purpose of the check: they pin the values on the wire,
            // which a comparison with the constants alone would not do.
            EXPECT_EQ(order, (std::vector<int>{1026, 1027, 1028, 1029}));
        } else {
            EXPECT_EQ(texts.count(DaemonRestartChar), 0u);
            EXPECT_EQ(order, (std::vector<int>{1026, 1027, 1029}));
        }
    }
    ipc::Endpoint window("Korvane - MENU");
    // The one case that gives false is a process that could not be started at all.
    EXPECT_FALSE(StartUpdateDaemon(window, {"/x", false, (temp_ / "missing").string()}, "/m"));
}

TEST_F(ProgramUpdate, AnInstallerSucceedsByExitCodeZero) {
    SetUpInstallerLog();
    EXPECT_TRUE(RunAndWait(KV_INSTALLER_PROGRAM, "7", hooks_));
    EXPECT_EQ(InstallerRuns(), "7\n");
    // Exit code 3 makes the call false but raises no error text; the hook is used below, where the
    // program cannot be started. The log shows that the second run did take place.
    env_.Set("KORVANE_INSTALLER_EXIT", "3");
    EXPECT_FALSE(RunAndWait(KV_INSTALLER_PROGRAM, "8", hooks_));
    EXPECT_EQ(InstallerRuns(), "7\n8\n");
    EXPECT_TRUE(errors_.empty());

    const std::string missing = (temp_ / "setup").string();
    EXPECT_FALSE(RunAndWait(missing, "1", hooks_));
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "Fejl ved start af programmet " + missing + ": 2 - No such file or directory");
}

TEST_F(ProgramUpdate, AModuleIsUpdatedOnlyWhenItsLocalRegistrationIsOlder) {
    SetUpInstallerLog();
    // Local 3 against central 5 starts the installer, which raises the registration to 5. The
    // version is polled for up to 20 seconds, so the call can end as soon as 5 is read.
    AddModule("mark", 3, 5, 20);
    InstallerRaises("mark", 5);
    const std::string local = (temp_ / "mark" / "mark.RG").string();
    const std::string central = (central_ / "mark.RG").string();
    EXPECT_TRUE(UpdateModuleInstallation(local, central, hooks_));
    EXPECT_EQ(InstallerRuns(), "3\n") << "the installer gets the local version";
    EXPECT_EQ(TIniFile(local).ReadInteger("INSTALLATION", "Version", 0), 5);

    // Having nothing to do counts as success, both with equal versions and without a local
    // registration, and the unchanged log proves that no installer was started.
    EXPECT_TRUE(UpdateModuleInstallation(local, central, hooks_)) << "up to date";
    EXPECT_TRUE(UpdateModuleInstallation((temp_ / "none.RG").string(), central, hooks_)) << "no local .RG";
    EXPECT_EQ(InstallerRuns(), "3\n") << "neither ran the installer";
}

TEST_F(ProgramUpdate, WithTimeOutZeroTheVersionIsReadOnceAfterTheInstaller) {
    SetUpInstallerLog();
    AddModule("kvaeg", 1, 2, 0);
    const std::string local = (temp_ / "kvaeg" / "kvaeg.RG").string();
    const std::string central = (central_ / "kvaeg.RG").string();
    // The registration still says 1 at the single reading, so the call fails. The second call
    // therefore starts from 1 again, and the log holds 1 twice.
    EXPECT_FALSE(UpdateModuleInstallation(local, central, hooks_)) << "the installer raised nothing";
    InstallerRaises("kvaeg", 2);
    EXPECT_TRUE(UpdateModuleInstallation(local, central, hooks_));
    EXPECT_EQ(InstallerRuns(), "1\n1\n");
}

TEST_F(ProgramUpdate, TheWorkplaceUpdateListsTheModulesThatFailed) {
    SetUpInstallerLog();
    // The installer raises nothing in this test, so mark and svin stay at 1 and fail. kvaeg has no
    // local registration, is passed over and must not appear in the message.
    AddModule("mark", 1, 2, 0);
    AddModule("kvaeg", -1, 2, 0);
    AddModule("svin", 1, 2, 0);
    config_.WriteString("LAPTOP", "udlaes", "e");
    EXPECT_FALSE(UpdateWorkplace(config_, hooks_));
    EXPECT_EQ(InstallationKind(), 2);
    EXPECT_EQ(caption_, "Korvane - MENU - BÆRBAR");
    // All failed modules share one message, sent after the round, rather than one message each.
    ASSERT_EQ(informations_.size(), 1u);
    EXPECT_EQ(informations_[0],
              "Der gik (muligvis) noget galt, ved opdateringen af arbejdpladsen i forbindelse med "
              "følgende modul(er): mark, svin");
    EXPECT_EQ(InstallerRuns(), "1\n1\n") << "kvaeg has no local registration";

    informations_.clear();
    caption_.clear();
    config_.WriteString("LAPTOP", "udlaes", "");
    // Takes away the failing modules of the first half; mark is then added again with equal
    // versions, so the round succeeds without a message.
    config_.EraseSection("MODULER");
    AddModule("mark", 2, 2, 0);
    EXPECT_TRUE(UpdateWorkplace(config_, hooks_));
    EXPECT_EQ(InstallationKind(), 3);
    EXPECT_TRUE(caption_.empty());
    EXPECT_TRUE(informations_.empty());

    // Back to 0 after the 3 above, otherwise an untouched kind could not be told from one that was
    // set again.
    SetInstallationKind(0);
    config_.WriteString("SETUP", "nodeway", "N");
    EXPECT_TRUE(UpdateWorkplace(config_, hooks_));
    EXPECT_EQ(InstallationKind(), 0) << "not a workstation";
}

} // namespace
} // namespace kv
