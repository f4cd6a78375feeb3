// The module manager with the demonstration module as a real child process: the sealed start
// file, the states it reports, its stop file and its lock row; and the start file's module
// entries for each program type and level.
#include "menu/module_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <utility>

#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/mainform/menu_protocol.h"
#include "menu/demo_base_folder.h"
#include "menu/menu_call_dispatcher.h"
#include "platform/ini_file.h"
#include "platform/ipc/child_process.h"
#include "platform/registry.h"
#include "platform/win_path.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Drives TModuleManager with the demonstration module as a child process and judges it by the hook
// calls collected in events_, the rows of the lock register, the module's state and its start and
// stop files. The fixture builds a temporary suite folder, registry, menu database and endpoint,
// and points the manager at the user and member in popup_. No event loop runs here: the
// FollowUntil methods take the module's posted messages from window_ and hand them to the manager,
// and the end of a process reaches it through exitWatch_ or PollModules. Start options and
// environment variables must be set before StartModule. The last test starts no process and checks
// only the menu entries written to a start file.
constexpr int Limit = 30000; // far more than a start needs on a loaded machine

// Hands the demonstration module a start option after the start file is written.
class TestManager : public TModuleManager {
public:
    using TModuleManager::TModuleManager;
    // Stays in force for each later start file too, also when a resident module is shown again, so
    // a test that wants a plain second start clears it first. Empty adds no OPTIONER section.
    std::string option;
    void WriteStartFile(const TModule& module) override {
        TModuleManager::WriteStartFile(module);
        if (option.empty())
            return;
        const std::string path = StartFilePath(module.Key);
        TIniFile(ResolvePath(path)).WriteString("OPTIONER", "option1", option);
        // The base method has already sealed the file, and the added option changes its content,
        // so it needs a new seal. With option "afslut" the file gains option1=afslut under
        // OPTIONER before this.
        WriteIniSeal(path);
    }
};

// Shared world of the process tests. The members depend on each other in declaration order: the
// paths come from temp_, the database from layer_, and the manager works with window_, menuDb_ and
// popup_, so TearDown takes them down from the manager outwards.
class ModuleManagerTest : public ::testing::Test {
protected:
    // The order counts: environment first, then the base folder, the registry value that names it,
    // the sealed configuration read from it, and last the manager built on all of these. A failed
    // ASSERT leaves SetUp early, but TearDown still runs, with some pointers still null.
    void SetUp() override {
        for (const char* folder : {"home", "run"})
            fs::create_directories(root_ / folder);
        // These paths lead into the temporary folder, for this process and for the modules it
        // starts, which inherit the environment. SetEnv notes the former values for TearDown.
        SetEnv("HOME", (root_ / "home").string());
        SetEnv("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
        SetEnv("XDG_RUNTIME_DIR", (root_ / "run").string());
        SetEnv("KORVANE_BATCH_LOG", (root_ / "batch.log").string());
        MessageHooks().log = [](const std::string&) {};
        std::string error;
        ASSERT_TRUE(CreateDemoBaseFolder(base_, KV_MODULE_PROGRAM, error)) << error;
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                        .WriteString("BaseDirectory", base_.string() + "/"));
        TIniFile config(base_ / "CONFIG.INI");
        config.WriteString("SETUP", "flerbruger", "J");
        // The line above altered the configuration, so it is sealed again before SetUpSuiteConfig
        // reads it.
        ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
        // The suite configuration is shared by the whole process; what an earlier test loaded must
        // go before this folder's is set up.
        ResetSuiteConfig();
        SuiteProgram program;
        program.fileName = "menu";
        SetUpSuiteConfig(program);

        const std::string connect = config.ReadString("ODBCConnectStrings", "menudb", "");
        // Whatever is asked for, the answer is the demo folder's menudb string. It is captured by
        // value because connect is a local of SetUp and the layer calls this later.
        layer_.GetODBCConnectString = [connect](const std::string&, const std::string&, const std::string&) {
            return std::optional<std::string>(connect);
        };
        menuDb_ = std::make_unique<ODBCdbCl>("menudb", "admin", "", layer_);
        ASSERT_TRUE(menuDb_->Succeeded());

        window_ = std::make_unique<ipc::Endpoint>("Korvane - MENU");
        dispatcher_ = std::make_unique<TMenuCallDispatcher>(popup_, nullptr, SuiteConfig().GetConfigDir());
        // Handles sent messages, which want an answer: WM_COPYDATA goes to the dispatcher and the
        // rest get 0. The state reports are posted instead and are fetched by NextFromModule.
        window_->SetSendHandler([this](const ipc::Message& m) -> int64_t {
            if (m.msg == WM_COPYDATA_MSG)
                return dispatcher_->Receive(m, [] {});
            return 0;
        });
        // The tests find these values again: "DEM" and "1001" in the lock row, and level E in the
        // choice of menu field, such as "Oversigt,D" in the start file.
        std::strcpy(popup_.User.initialer, "DEM");
        std::strcpy(popup_.User.defaultniveau, "E");
        std::strcpy(popup_.Member.medlemnummer, "1001");
        // Windows-1252 text, where E5 is å. The hex escape ends by itself at the r, which is no
        // hex digit; a letter from a to f there would be drawn into it.
        std::strcpy(popup_.Member.navn, "Demog\xE5rden");

        // Each hook adds its name, and its text if it has one, to events_, so a test can compare
        // the whole sequence of what the user would see. The hook after is not set, so tests that
        // depend on a time-out call PollModules themselves.
        TMenuWindowHooks hooks;
        hooks.hide = [this] { events_.push_back("hide"); };
        hooks.show = [this] { events_.push_back("show"); };
        hooks.activate = [this](const std::string& choice) { events_.push_back("activate:" + choice); };
        hooks.close = [this] { events_.push_back("close"); };
        hooks.error = [this](const std::string& text) { events_.push_back("error:" + text); };
        hooks.information = [this](const std::string& text) { events_.push_back("information:" + text); };
        hooks.fatal = [this](const std::string& text) { events_.push_back("fatal:" + text); };
        hooks.warning = [this](const std::string& text) { events_.push_back("warning:" + text); };
        hooks.question = [this](const std::string& text) {
            events_.push_back("question:" + text);
            // The answer is read before the erase below removes it from the list.
            const bool yes = !answers_.empty() && answers_.front();
            if (!answers_.empty())
                answers_.erase(answers_.begin());
            return yes;
        };
        hooks.frontWhile = [this](std::function<bool()> stillThere) {
            events_.push_back("front");
            // Kept rather than repeated every 250 ms, so that a test can ask the condition itself
            // at a chosen moment.
            front_ = std::move(stillThere);
        };
        hooks.watchExit = [this](int exitFd, std::function<void()> ended) {
            EXPECT_GE(exitFd, 0);
            // Nothing watches the descriptor here: SeeModuleEnd calls this once the process has
            // ended. There is room for one watch, which is enough for the single module these
            // tests run.
            exitWatch_ = std::move(ended);
        };
        manager_ = std::make_unique<TestManager>(*window_, menuDb_.get(), hooks);
        // The manager keeps pointers to the user and member, so a test changes the member for the
        // next start simply by writing a new number into popup_.
        manager_->SetBruger(&popup_.User);
        manager_->SetMedlem(&popup_.Member);
    }
    // Processes go first, then the manager, which holds a reference to window_ and a pointer to
    // menuDb_ and owns the modules' lock objects; only then may the window and the database go.
    void TearDown() override {
        if (manager_)
            for (auto& module : manager_->Modules())
                if (module->Process && module->Process->Running()) {
                    // SIGKILL because a module under test may be waiting on a file or ignoring
                    // SIGTERM, as one of the scripts below does. The wait makes sure that it is
                    // gone before its folder is.
                    module->Process->Kill(SIGKILL);
                    module->Process->WaitForExit(Limit);
                }
        manager_.reset();
        window_.reset();
        menuDb_.reset();
        ResetSuiteConfig();
        ResetMessageHooks();
        // Backwards, so that a variable set twice ends on its first value: setting it to a and
        // then b saves the original and then a, and undoing restores a and then the original. A
        // variable that did not exist is unset, not left empty.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    void SetEnv(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        // Copied into a string before setenv runs, as the pointer from getenv may not survive the
        // change.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    // Feeds the module's state reports to the manager until it reports state; after the report
    // that it has closed, until its process has ended as well, as the menu sees it.
    bool FollowUntil(int64_t state) {
        if (!FollowUntilReported(state))
            return false;
        // The lock goes and the closing hooks run only when the process has ended, so a test that
        // checks them after this state needs that end too. In the other states the process goes on
        // running.
        if (state == KVST_HASCLOSED)
            SeeModuleEnd();
        return true;
    }
    // The end of the module's process, which the menu's watch passes on to the manager.
    void SeeModuleEnd() {
        TModule* module = manager_->Find("evledger");
        if (module->Process)
            module->Process->WaitForExit(Limit);
        // The watch is taken out before it is called, so it runs at most once and a new watch set
        // during the call is not lost.
        if (const std::function<void()> ended = std::exchange(exitWatch_, nullptr))
            ended();
    }
    bool FollowUntilReported(int64_t state) {
        for (;;) {
            // The limit counts for each message, not for the whole wait; false means that the
            // module stayed silent for that long.
            const std::optional<ipc::Message> m = NextFromModule(Limit);
            if (!m)
                return false;
            if (m->msg != KV_MENUMSG)
                continue;
            // Runs between the arrival of the change report and the manager's handling of it,
            // which lets a test alter the stop file, or the conditions for checking it, before the
            // manager reads it.
            if (m->wParam == KVST_CHANGE && beforeChange_)
                beforeChange_();
            // Handed over before the comparison, so that when this returns true the manager has
            // already acted on the awaited state.
            manager_->KvMenuMsg(m->wParam, static_cast<ipc::WindowId>(m->lParam));
            if (m->wParam == state)
                return true;
        }
    }
    // The next message a module posts to the menu, handed to the manager as the menu hands it
    // ("ready" and "still starting" at once, a state report to the caller); none within timeoutMs.
    std::optional<ipc::Message> NextFromModule(int timeoutMs) {
        // Picks only the three kinds of message the manager cares about. Here wParam carries the
        // process id for "ready" and "still starting", but the state for KV_MENUMSG.
        std::optional<ipc::Message> m = window_->WaitForPosted(
            [](const ipc::Message& posted) {
                return posted.msg == KV_MENUMSG || posted.msg == ipc::ReadyMessage ||
                       posted.msg == ipc::StillStartingMessage;
            },
            timeoutMs);
        if (m && m->msg == ipc::ReadyMessage)
            manager_->ModuleReady(m->wParam, static_cast<ipc::WindowId>(m->lParam));
        if (m && m->msg == ipc::StillStartingMessage) {
            ++stillStarting_;
            manager_->ModuleStillStarting(m->wParam);
        }
        // A "ready" or "still starting" is returned as well, although already handled, so the
        // caller has to look at msg before it takes the message for a state report.
        return m;
    }
    // Until the launched module has said "ready".
    bool FollowUntilReady() {
        TModule* module = manager_->Find("evledger");
        // AwaitingReady is cleared by the ModuleReady call inside NextFromModule. The returned
        // message is dropped, so a state report fetched here would never reach the manager; this
        // is for use only straight after a start.
        while (module->AwaitingReady)
            if (!NextFromModule(Limit))
                return false;
        return true;
    }

    // Reads the register afresh on each call and gives the rows of every user, so a lock that a
    // test takes for another user counts too.
    std::vector<TLockRow> Locks() { return ReadAllLocks(*menuDb_); }

    kvtest::TempFolder temp_{"kv_modman_"};
    const fs::path root_ = temp_.Path();
    const fs::path base_ = root_ / "KorvaneW";
    TODBCLayer layer_;
    std::unique_ptr<ODBCdbCl> menuDb_;
    std::unique_ptr<ipc::Endpoint> window_;
    TPopupData popup_;
    std::unique_ptr<TMenuCallDispatcher> dispatcher_;
    std::unique_ptr<TestManager> manager_;
    std::vector<std::string> events_;
    std::function<void()> beforeChange_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::vector<bool> answers_;   // the questions' answers in turn; No once they run out
    std::function<bool()> front_; // what keeps the menu in front after a hand-back
    std::function<void()> exitWatch_; // the menu's watch of a closing module's process
    int stillStarting_ = 0;           // the module's reports that its start waits
};

TEST_F(ModuleManagerTest, AStartedModuleHoldsItsLockWhileItRunsAndGivesItUpWhenItHasClosed) {
    ASSERT_TRUE(manager_->StartModule("evledger", "oversigt"));
    TModule* module = manager_->Find("evledger");
    // The "ready" has not been handed over yet: StartModule returns as soon as the process is
    // launched, and the rest of the start comes with the messages.
    ASSERT_EQ(module->MState, 1);
    ASSERT_NE(module->Process, nullptr);

    const fs::path startFile = base_ / "evledger.STR";
    ASSERT_TRUE(IniSealOk(startFile.string()));
    const TIniFile start(startFile);
    EXPECT_EQ(start.ReadSections(), (std::vector<std::string>{"START", "MODULER", "FAGMENU_evledger",
                                                              "BRUGER", "MEDLEM", "Checksum"}));
    EXPECT_EQ(start.ReadString("START", "windowshandle", ""), std::to_string(window_->Id()));
    EXPECT_EQ(start.ReadString("START", "menuvalg", ""), "oversigt");
    EXPECT_EQ(start.ReadString("START", "foerstegang", ""), "1");
    EXPECT_EQ(start.ReadString("START", "National_SubLanguage", ""), "1");
    EXPECT_EQ(start.ReadString("MODULER", "evledger", ""), "Evledger (demo)") << "program type 2: no ,D";
    EXPECT_EQ(start.ReadString("FAGMENU_evledger", "oversigt", ""), "Oversigt,D")
        << "level E: the third field";
    EXPECT_EQ(start.ReadString("MEDLEM", "medlemnummer", ""), "1001");

    ASSERT_TRUE(FollowUntil(KVST_ISVISIBLE));
    EXPECT_EQ(module->MState, 2);
    ASSERT_EQ(Locks().size(), 1u);
    EXPECT_EQ(Locks()[0].ADG_FAG, 10);
    EXPECT_STREQ(Locks()[0].ADG_EMNE, "E");
    EXPECT_STREQ(Locks()[0].ADG_ID, "1001");
    EXPECT_STREQ(Locks()[0].ADG_BRUGER, "DEM");

    EXPECT_FALSE(manager_->StartModule("evledger", "")) << "already visible";
    EXPECT_EQ(Locks().size(), 1u) << "a running module is not locked again";

    manager_->CloseAllModules();
    ASSERT_TRUE(FollowUntil(KVST_HASCLOSED));
    EXPECT_EQ(module->MState, 0);
    EXPECT_TRUE(Locks().empty());
    EXPECT_EQ(events_, (std::vector<std::string>{"hide", "activate:"}));
    // Asking again after the end is allowed: the manager has already reaped the process, and its
    // exit status stays readable.
    const auto& status = module->Process->WaitForExit(Limit);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
}

TEST_F(ModuleManagerTest, AModuleThatEndsTheSuiteClosesTheMenuOnceItHasClosed) {
    manager_->option = "afslut";
    // "afslut" makes the module end the suite. FollowUntil waits for the end of the process too,
    // and that is why "close" may be expected right after it.
    ASSERT_TRUE(manager_->StartModule("evledger", ""));
    ASSERT_TRUE(FollowUntil(KVST_HASCLOSED));
    EXPECT_EQ(events_, (std::vector<std::string>{"hide", "close"}));
    EXPECT_TRUE(Locks().empty());
}

// A module's files go back after its close report, as its process ends: until then it keeps its
// lock and the menu does not end; the end then goes on, and the process is reaped.
TEST_F(ModuleManagerTest, AClosedModuleKeepsItsLockUntilItsProcessHasEnded) {
    const fs::path release = root_ / "release";
    // Set before the start, since the child gets its environment at launch. The module then stays
    // alive after its close report until the named file exists.
    SetEnv("KORVANE_KVMODUL_END_WAIT", release.string());
    manager_->option = "afslut";
    ASSERT_TRUE(manager_->StartModule("evledger", ""));
    // FollowUntil would also wait for the process to end, which cannot happen until the release
    // file is written below.
    ASSERT_TRUE(FollowUntilReported(KVST_HASCLOSED));
    TModule* module = manager_->Find("evledger");
    ASSERT_TRUE(module->Process->Running());
    EXPECT_EQ(Locks().size(), 1u) << "the lock stays while the module is still at work";
    EXPECT_EQ(events_, (std::vector<std::string>{"hide"})) << "the menu does not end before its module";
    ASSERT_TRUE(exitWatch_) << "the menu watches the process's end";
    manager_->PollModules();
    EXPECT_EQ(Locks().size(), 1u) << "a poll before the end changes nothing";

    // The temporary stream closes at the end of the statement, so the file is there before the
    // wait for the process begins.
    std::ofstream(release).put('1');
    SeeModuleEnd();
    EXPECT_TRUE(Locks().empty());
    EXPECT_EQ(events_, (std::vector<std::string>{"hide", "close"}));
    EXPECT_EQ(module->MState, 0);
    // An ended process keeps its /proc entry until its parent has waited for it, so a missing
    // entry proves the reaping.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(module->Process->Pid()))) << "reaped, no zombie";
}

TEST_F(ModuleManagerTest, AModuleThatStaysResidentIsShownAgainWithoutANewLock) {
    manager_->option = "resident";
    ASSERT_TRUE(manager_->StartModule("evledger", ""));
    TModule* module = manager_->Find("evledger");
    ASSERT_TRUE(FollowUntil(KVST_CHANGE));
    EXPECT_EQ(module->MState, 3) << "resident, hidden";
    EXPECT_EQ(events_, (std::vector<std::string>{"hide", "activate:menu1"}));
    EXPECT_EQ(Locks().size(), 1u) << "a resident module keeps its lock";

    // The second showing writes a new start file; with "resident" still in it the module would be
    // told to hide again instead of staying visible.
    manager_->option.clear();
    ASSERT_TRUE(manager_->StartModule("evledger", "kontrol"));
    EXPECT_EQ(TIniFile(base_ / "evledger.STR").ReadString("START", "foerstegang", ""), "0");
    ASSERT_TRUE(FollowUntil(KVST_ISVISIBLE));
    EXPECT_EQ(module->MState, 2);
    EXPECT_EQ(Locks().size(), 1u) << "resumed with the lock it holds";
    manager_->CloseAllModules();
    ASSERT_TRUE(FollowUntil(KVST_HASCLOSED));
    EXPECT_TRUE(Locks().empty());
}

// Shown again on another member, a resident module works on that member's files: it holds that
// member's lock as well as the first's (whose files may not be back before it ends), a lock of
// another user on the new member refuses it, and its end lets go of every lock.
TEST_F(ModuleManagerTest, AResidentModuleShownAgainOnAnotherMemberHoldsThatMembersLockToo) {
    auto lockedMembers = [this] {
        std::vector<std::string> members;
        for (const TLockRow& row : Locks())
            members.push_back(std::string(row.ADG_ID) + " " + row.ADG_BRUGER);
        // The order of rows in the register is not under test, so the "member user" strings are
        // sorted before they are compared.
        std::sort(members.begin(), members.end());
        return members;
    };
    manager_->option = "resident";
    ASSERT_TRUE(manager_->StartModule("evledger", ""));
    TModule* module = manager_->Find("evledger");
    ASSERT_TRUE(FollowUntil(KVST_CHANGE));
    ASSERT_EQ(module->MState, 3);
    EXPECT_EQ(lockedMembers(), (std::vector<std::string>{"1001 DEM"}));

    // Another user works on member 3003: the module is not shown on it.
    TAdgang other(*menuDb_, {true, false}, 10, 'E', "3003", "XYZ", "Aktiv", {2026, 1, 1, 0, 0, 0, 0});
    // LaasFag answers false when the lock was obtained; the row "3003 XYZ" checked further down
    // confirms it.
    ASSERT_FALSE(other.LaasFag());
    std::strcpy(popup_.Member.medlemnummer, "3003");
    events_.clear();
    EXPECT_FALSE(manager_->StartModule("evledger", ""));
    ASSERT_FALSE(events_.empty());
    EXPECT_NE(events_[0].find("information:Det er ikke muligt at starte fagmodul evledger"),
              std::string::npos);
    EXPECT_EQ(module->MState, 3) << "still resident on its member";
    EXPECT_EQ(module->MemberNo, "1001");
    EXPECT_EQ(lockedMembers(), (std::vector<std::string>{"1001 DEM", "3003 XYZ"}));

    std::strcpy(popup_.Member.medlemnummer, "2002");
    ASSERT_TRUE(manager_->StartModule("evledger", ""));
    EXPECT_EQ(TIniFile(base_ / "evledger.STR").ReadString("MEDLEM", "medlemnummer", ""), "2002");
    // The new lock is added to the first and does not replace it: 1001 stays among the earlier
    // locks while 2002 becomes the module's current one.
    EXPECT_EQ(lockedMembers(), (std::vector<std::string>{"1001 DEM", "2002 DEM", "3003 XYZ"}));
    // The member list keeps both members it works on from deletion, with or without locks.
    EXPECT_EQ(manager_->ModuleOnMember("2002"), module);
    EXPECT_EQ(manager_->ModuleOnMember("1001"), module);
    // Member 3003 is locked, but by another user; ModuleOnMember goes by the members this menu's
    // modules work on, not by the register.
    EXPECT_EQ(manager_->ModuleOnMember("3003"), nullptr);

    manager_->CloseAllModules();
    ASSERT_TRUE(FollowUntil(KVST_HASCLOSED));
    EXPECT_EQ(lockedMembers(), (std::vector<std::string>{"3003 XYZ"}))
        << "the module's end lets go of its locks";
    ASSERT_TRUE(other.SletLaas());
}

TEST_F(ModuleManagerTest, AModuleThatClosesTowardsTheMenuHandsItTheMenuChoice) {
    manager_->option = "lukned";
    ASSERT_TRUE(manager_->StartModule("evledger", ""));
    ASSERT_TRUE(FollowUntil(KVST_HASCLOSED));
    EXPECT_EQ(events_, (std::vector<std::string>{"hide", "show", "front", "activate:menu1"}));
    EXPECT_EQ(manager_->Find("evledger")->MState, 0);
    EXPECT_TRUE(Locks().empty());
    ASSERT_TRUE(manager_->Find("evledger")->Process->WaitForExit(Limit).has_value());
    ASSERT_TRUE(front_);
    // The condition must turn false by itself when the process is gone, as it alone ends the
    // repeated bringing to front.
    EXPECT_FALSE(front_()) << "the menu stops coming forward once the module's window is gone";
}

TEST_F(ModuleManagerTest, TooLittleMemoryOrDiskAsksBeforeTheStartAndARefusalHoldsNoLock) {
    std::ofstream(base_ / "evledger" / "evledger.RG", std::ios::app)
        << "[RESSOURCER]\nminimum_ram=1000\nminimum_ram_avail=500\nminimum_disk=100\n";
    TModule* module = manager_->Find("evledger");
    // The manager read the file when it was built, before the limits were appended, so it is read
    // again here.
    module->ReadRegFile();
    EXPECT_EQ(module->MinimumRamAvail, 500);
    std::vector<std::string> folders;
    TResourceProbe probe;
    // Each reading is below its limit: 512 against 1000 MB in all, 256 against 500 available and
    // 50 against 100 on disk. The first only warns; the other two ask.
    probe.totalRam = [] { return std::optional<uint64_t>(512); };
    probe.availableRam = [] { return std::optional<uint64_t>(256); };
    probe.freeDisk = [&](const fs::path& folder) {
        folders.push_back(folder.string());
        return std::optional<uint64_t>(50);
    };
    manager_->SetResourceProbe(probe);

    // answers_ is empty, so the memory question gets No and the disk is never looked at.
    EXPECT_FALSE(manager_->StartModule("evledger", ""));
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0],
              "warning:Det basale RAM krav er ikke opfyldt. Det anbefales at der er monteret mindst 1000 "
              "Mbyte RAM");
    EXPECT_EQ(events_[1].rfind("question:Mængden af RAM er ikke tilstrækkelig.", 0), 0u) << events_[1];
    EXPECT_TRUE(folders.empty()) << "No ends the checks";
    EXPECT_TRUE(Locks().empty());

    events_.clear();
    // Yes to the memory question leads on to the disk question, which gets No. The warning is
    // missing this time because the module remembers having given it.
    answers_ = {true, false};
    EXPECT_FALSE(manager_->StartModule("evledger", ""));
    ASSERT_EQ(events_.size(), 2u) << "the RAM warning comes once per module";
    EXPECT_EQ(events_[1].rfind("question:Der er ikke tilstrækkelige plads på harddisken", 0), 0u)
        << events_[1];
    EXPECT_NE(events_[1].find("mindst 100 Mbyte ledig diskplads på drev " + base_.string()),
              std::string::npos)
        << events_[1];
    EXPECT_EQ(folders.size(), 1u) << "the first folder short of space ends the checks";
    EXPECT_EQ(manager_->Find("evledger")->Process, nullptr);
    EXPECT_TRUE(Locks().empty());

    events_.clear();
    // Only two answers are given and a third question would get No, so the successful start shows
    // that one Yes settles the disk check for all folders.
    answers_ = {true, true};
    EXPECT_TRUE(manager_->StartModule("evledger", "")) << "started anyway";
    EXPECT_EQ(Locks().size(), 1u);
}

// A module that dies, before its "ready", before its window came up (the menu greyed out
// meanwhile) or after, holds nothing and gives the menu back.
TEST_F(ModuleManagerTest, AModuleWhoseProcessIsGoneHoldsNothing) {
    for (const char* when : {"before its ready", "ready", "visible"}) {
        SCOPED_TRACE(when);
        events_.clear();
        ASSERT_TRUE(manager_->StartModule("evledger", ""));
        TModule* module = manager_->Find("evledger");
        // Turned into a string because comparing two char pointers would compare addresses, not
        // text. The "ready" may already be waiting in the queue in the first round, but the
        // manager has not been given it.
        if (std::string(when) != "before its ready") {
            ASSERT_TRUE(FollowUntilReady());
        }
        if (std::string(when) == "visible") {
            ASSERT_TRUE(FollowUntil(KVST_ISVISIBLE));
        }
        EXPECT_EQ(module->MState, std::string(when) == "visible" ? 2 : 1);
        module->Process->Kill(SIGKILL);
        ASSERT_TRUE(module->Process->WaitForExit(Limit).has_value());
        manager_->PollModules();
        EXPECT_EQ(module->MState, 0);
        EXPECT_TRUE(Locks().empty());
        ASSERT_FALSE(events_.empty());
        // Only a death before the "ready" counts as a failed start and gets the error box, naming
        // signal 9, which is SIGKILL. Later on the menu is simply shown again.
        if (std::string(when) == "before its ready") {
            EXPECT_EQ(events_.back().rfind("error:Fejl stoppet af signal 9 ved start af modulet: ", 0), 0u)
                << events_.back();
        } else {
            EXPECT_EQ(events_.back(), "show");
        }
        // Reports left over from the killed module are thrown away, or the next round would take
        // them for those of its own module.
        while (window_->TakePosted()) {
        }
    }
}

// A module whose start waits (for another program's files) says so: the menu's time-out runs
// from its last word, however long the wait, and the module comes up once its wait is over.
TEST_F(ModuleManagerTest, AStartThatSaysItWaitsIsNotTimedOut) {
    const fs::path release = root_ / "release";
    SetEnv("KORVANE_KVMODUL_START_WAIT", release.string());
    manager_->SetReadyTimeout(800);
    ASSERT_TRUE(manager_->StartModule("evledger", ""));
    TModule* module = manager_->Find("evledger");
    // 2500 ms is a little over three times the 800 ms time-out, so the start survives only if each
    // word from the module moves the deadline.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < until) {
        NextFromModule(100);
        manager_->PollModules();
    }
    EXPECT_GT(stillStarting_, 5) << "it says it waits";
    EXPECT_TRUE(module->Process->Running()) << "waited three times the time-out, not ended";
    EXPECT_EQ(module->MState, 1);
    EXPECT_TRUE(events_.empty()) << ::testing::PrintToString(events_);
    std::ofstream(release).put('1');
    ASSERT_TRUE(FollowUntil(KVST_ISVISIBLE));
    EXPECT_EQ(module->MState, 2);
    EXPECT_EQ(Locks().size(), 1u);
    manager_->CloseAllModules();
    ASSERT_TRUE(FollowUntil(KVST_HASCLOSED));
    EXPECT_TRUE(Locks().empty());
}

// A module that says nothing within the time-out is asked to end, and killed when it does not;
// either way it leaves a stop file of the failure, holds no lock and gives the menu back.
TEST_F(ModuleManagerTest, AStartSilentBeyondTheTimeOutIsEndedAndLeavesAFailureStopFile) {
    const fs::path exe = base_ / "evledger" / "exe" / "kvmodul";
    const fs::path stopFile = base_ / "evledger.STP";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* reason; // the stop file's resultattekst begins with it
    };
    // The order matters: the second case replaces the program on disk, so the demonstration module
    // cannot be started after it.
    const Case cases[] = {
        {"a module that ends in order when asked",
         [&] {
             // Nothing creates this file, so the start waits without end, and the second variable
             // keeps the module from reporting that it waits.
             SetEnv("KORVANE_KVMODUL_START_WAIT", (root_ / "never").string());
             SetEnv("KORVANE_KVMODUL_START_SILENT", "1");
         },
         "Starten blev afbrudt"},
        {"a program that ignores the request",
         [&] {
             // Removed first so that the script becomes a file of its own; writing to the existing
             // path would follow a link to its target.
             fs::remove(exe);
             // The empty trap makes the shell ignore SIGTERM, so only SIGKILL ends it.
             std::ofstream(exe) << "#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 1; done\n";
             fs::permissions(exe, fs::perms::owner_all);
         },
         "Timeout ved start af modulet:"},
    };
    // The time-out comes after 500 ms and the kill 1500 ms later, so the script that ignores the
    // request lasts about two seconds.
    manager_->SetReadyTimeout(500, 1500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events_.clear();
        // Otherwise the stop file of the case before could pass for this one's.
        fs::remove(stopFile);
        c.arrange();
        ASSERT_TRUE(manager_->StartModule("evledger", ""));
        TModule* module = manager_->Find("evledger");
        const int pid = module->Process->Pid();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
        while (module->MState != 0 && std::chrono::steady_clock::now() < until) {
            NextFromModule(50);
            manager_->PollModules();
        }
        EXPECT_EQ(module->MState, 0);
        EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid))) << "ended and reaped";
        EXPECT_EQ(events_, (std::vector<std::string>{"error:Timeout ved start af modulet:" + exe.string()}));
        EXPECT_TRUE(Locks().empty());
        ASSERT_TRUE(IniSealOk(stopFile.string()));
        const TIniFile stop(stopFile);
        EXPECT_EQ(stop.ReadString("STOP", "resultat", ""), "0");
        // The user sees the same box in both cases, but the reason tells who wrote the file: the
        // module itself when it ended in order, the manager when it had to kill the program.
        EXPECT_EQ(stop.ReadString("STOP", "resultattekst", "").rfind(c.reason, 0), 0u)
            << stop.ReadString("STOP", "resultattekst", "");
        while (window_->TakePosted()) {
        }
    }
}

TEST_F(ModuleManagerTest, ABadStopFileSealIsFatal) {
    manager_->option = "afslut";
    // The value is changed without a new seal, so the content no longer matches. The fatal box
    // must come instead of the altered "resident" being obeyed.
    beforeChange_ = [this] { TIniFile(base_ / "evledger.STP").WriteString("STOP", "aktion", "resident"); };
    ASSERT_TRUE(manager_->StartModule("evledger", ""));
    ASSERT_TRUE(FollowUntil(KVST_CHANGE));
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1], "fatal:Checksums fejl på Stopfilen fra evledger");
}

TEST_F(ModuleManagerTest, AStopFileWhoseSealCannotBeCheckedIsFatalWithTheReason) {
    manager_->option = "afslut";
    const std::string nowhere = (root_ / "tmp-der-ikke-findes").string();
    // Set only when the change report has arrived, so that sealing the start file and the module's
    // own work still have a usable temporary folder, and only the manager's check of the stop file
    // meets the missing one.
    beforeChange_ = [this, nowhere] { SetEnv("TMPDIR", nowhere); };
    ASSERT_TRUE(manager_->StartModule("evledger", ""));
    ASSERT_TRUE(FollowUntil(KVST_CHANGE));
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[1], "fatal:Seglet på " +
                              ResolvePath(SuiteConfig().GetConfigDir() + "evledger.STP").string() +
                              " kan ikke kontrolleres, fordi den midlertidige mappe " + nowhere +
                              " ikke kan bruges: filen eller mappen findes ikke");
}

TEST_F(ModuleManagerTest, ALockHeldElsewhereRefusesTheStartAndAFailedStartHoldsNoLock) {
    // The same 10, E and 1001 that the module's own lock would carry, but for user XYZ, so the two
    // collide.
    TAdgang other(*menuDb_, {true, false}, 10, 'E', "1001", "XYZ", "Aktiv", {2026, 1, 1, 0, 0, 0, 0});
    ASSERT_FALSE(other.LaasFag());
    EXPECT_FALSE(manager_->StartModule("evledger", ""));
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_NE(events_[0].find("information:Det er ikke muligt at starte fagmodul evledger"),
              std::string::npos);
    // No process was created: the lock is tried before the launch.
    EXPECT_EQ(manager_->Find("evledger")->Process, nullptr);
    ASSERT_TRUE(other.SletLaas());

    EXPECT_FALSE(manager_->StartModule("mark", ""));
    EXPECT_EQ(events_.back(), "error:StartModule: - kan ikke finde modul med navnet: mark");
}

TEST_F(ModuleManagerTest, TheProgramGetsTheMenuSwitchAndTheCommandsWordsAndInHelpModeHFirst) {
    const fs::path exe = base_ / "evledger" / "exe" / "kvmodul";
    const fs::path args = root_ / "args.txt";
    fs::remove(exe);
    // It writes its arguments and ends without saying "ready".
    std::ofstream(exe) << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << args.string() << "'\nexit 3\n";
    fs::permissions(exe, fs::perms::owner_all);
    // Of these two, only -H shows in the program's arguments, as a leading /h; -C is not passed
    // on.
    InitProgramSwitches({"-H", "-C"});
    EXPECT_TRUE(manager_->StartModule("evledger", "")) << "launched";
    FinishProgramSwitches();
    ResetProgramSwitches();
    // The end is awaited before the arguments are read, so the script has finished writing them,
    // and before PollModules, so that it finds an ended process.
    ASSERT_TRUE(manager_->Find("evledger")->Process->WaitForExit(Limit).has_value());
    manager_->PollModules();
    EXPECT_EQ(manager_->Find("evledger")->MState, 0);
    std::ifstream in(args);
    std::string text;
    std::getline(in, text);
    // The script's printf repeats its format for each argument, so every argument is followed by a
    // bar and the split into words can be checked.
    EXPECT_EQ(text, "/h|/menu|kvmodul|evledger|");
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.back().rfind("error:Fejl ", 0), 0u) << events_.back();
    EXPECT_TRUE(Locks().empty());
}

TEST(ModuleEntries, TheStartFileCarriesEachModulesMenuByProgramTypeAndLevel) {
    kvtest::TempFolder temp{"kv_entries_"};
    std::ofstream(temp.Path() / "m.RG", std::ios::binary)
        << "[START]\r\nmenunavn=Mark\r\nprogramtype=kv30\r\n[FAGMENU]\r\nplan=Plan,d,p\r\nkort=Kort,X,Y,"
           "Z\r\n";
    TModule module;
    module.Key = "m";
    module.Directory = temp.Path().string() + "/";
    module.ReadRegFile();
    EXPECT_EQ(module.ProgramType, 2) << "kv30 in any case";
    ASSERT_EQ(module.MenuLines.size(), 2u);
    // Under kv30, "Plan,d,p" is converted to E in the second field and D in the third, while
    // "Kort,X,Y" keeps its letters.
    EXPECT_EQ(module.MenuLines[0].second, "Plan,E,D");
    EXPECT_EQ(module.MenuLines[1].second, "Kort,X,Y") << "what follows a third comma is dropped";

    const fs::path file = temp.Path() / "x.STR";
    {
        TIniFile ini(file);
        module.WriteModuleEntries(ini, 'E');
        EXPECT_EQ(ini.ReadString("MODULER", "m", ""), "Mark");
        // Level E takes the third field of "Plan,E,D", giving "Plan,D"; level V below takes the
        // second, giving "Plan,E". Each call overwrites the entries of the one before.
        EXPECT_EQ(ini.ReadString("FAGMENU_m", "plan", ""), "Plan,D");
        module.WriteModuleEntries(ini, 'V');
        EXPECT_EQ(ini.ReadString("FAGMENU_m", "plan", ""), "Plan,E");
    }
    std::ofstream(temp.Path() / "m.RG", std::ios::binary)
        << "[START]\r\nmenunavn=Mark\r\n[FAGMENU]\r\nplan=Plan,d,p\r\nkort=Kort\r\n";
    module.ReadRegFile();
    EXPECT_EQ(module.ProgramType, 0);
    // Without kv30 only the second field is converted and the p stays. That the first line shows
    // this also proves that reading again replaces the old list instead of adding to it.
    EXPECT_EQ(module.MenuLines[0].second, "Plan,E,p");
    TIniFile ini(file);
    module.WriteModuleEntries(ini, 'V');
    // The file still holds the entries of the kv30 round, where this was plain "Mark"; for the
    // other program type the ",D" is added.
    EXPECT_EQ(ini.ReadString("MODULER", "m", ""), "Mark,D");
    // For this program type level V gets ",D" after the caption whatever the line holds, even for
    // "Kort" with no fields, while level E gets the converted line whole.
    EXPECT_EQ(ini.ReadString("FAGMENU_m", "plan", ""), "Plan,D");
    EXPECT_EQ(ini.ReadString("FAGMENU_m", "kort", ""), "Kort,D");
    module.WriteModuleEntries(ini, 'E');
    EXPECT_EQ(ini.ReadString("FAGMENU_m", "plan", ""), "Plan,E,p");
}

} // namespace
} // namespace kv
