// The suite as a user runs it: the real menu program on a demo base folder in a home of the
// test's own starts the real EvLedger, whose Hovedmenu → Afslut ends them both.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "datalayer/general/crc32_seal.h"
#include "evledger/shell/upgrade_fixture_test_support.h"
#include "framework/controls/test_application.h"
#include "framework/core/adviser_configuration.h"
#include "framework/core/suite_config.h"
#include "menu/demo_base_folder.h"
#include "platform/code_page.h"
#include "platform/folder_lock.h"
#include "platform/ini_file.h"
#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_folder.h"
#include "platform/ipc/named_mutex.h"
#include "platform/registry.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/environment_overrides.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr int Limit = 60000;

class SuiteOnDemoBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(UseWorkstation(""));
        SetEnv("QT_QPA_PLATFORM", "offscreen");
        std::string error;
        ASSERT_TRUE(CreateDemoBaseFolder(base_, KV_EVLEDGER_PROGRAM, error)) << error;
        // The menu starts Evledger by itself (the last module, without the main menu) and keeps
        // its sign-on in the lock register.
        TIniFile config(base_ / "CONFIG.INI");
        config.WriteString("SETUP", "flerbruger", "J");
        config.WriteString("SETUP", "vislogin", "nej");
        config.WriteString("SETUP", "vismenu", "nej");
        config.WriteString("SETUP", "sidstmodul", "5");
        ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
    }
    void TearDown() override {
        for (ipc::ChildProcess* p : {menu_.get(), secondMenu_.get()})
            if (p != nullptr && p->Running()) {
                p->Kill(SIGKILL);
                p->WaitForExit(Limit);
            }
        for (int pid : {module_, secondModule_})
            if (pid > 0)
                ::kill(pid, SIGKILL);
    }
    void SetEnv(const std::string& name, const std::string& value) { environment_.Set(name, value); }
    // The programs started from here on run on a workstation of their own that shares the base
    // folder: its home, registry, runtime folder and batch log, each named with suffix.
    void UseWorkstation(const std::string& suffix) {
        const fs::path run = root_ / ("run" + suffix);
        fs::create_directories(root_ / ("home" + suffix));
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
        SetEnv("HOME", (root_ / ("home" + suffix)).string());
        SetEnv("KORVANE_REGISTRY_DIR", (root_ / ("registry" + suffix)).string());
        SetEnv("XDG_RUNTIME_DIR", run.string());
        SetEnv("KORVANE_BATCH_LOG", (root_ / ("batch" + suffix + ".log")).string());
        ASSERT_TRUE(TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
                        .WriteString("BaseDirectory", base_.string() + "/"));
    }
    // The rows of the menu database's lock register.
    std::int64_t LockRows() const {
        SqliteDatabase db(base_ / "menu" / "data" / "menudb.mdb", SqliteOpenMode::ReadOnly, 5000);
        SqliteStatement count(db, "SELECT count(*) FROM MENUDB_ADGANG");
        return count.Step() ? count.ColumnInt64(0) : -1;
    }
    // The lock register's rows, each as "module subject id user", in order.
    std::vector<std::string> Locks() const {
        SqliteDatabase db(base_ / "menu" / "data" / "menudb.mdb", SqliteOpenMode::ReadOnly, 5000);
        SqliteStatement rows(db, "SELECT ADG_FAG || ' ' || ADG_EMNE || ' ' || COALESCE(ADG_ID, '') || ' ' || "
                                 "ADG_BRUGER FROM MENUDB_ADGANG ORDER BY ADG_FAG, ADG_BRUGER");
        std::vector<std::string> locks;
        while (rows.Step())
            locks.emplace_back(rows.ColumnText(0));
        return locks;
    }
    // The runtime folder's sockets and caption files.
    std::vector<std::string> WindowFiles() const {
        std::vector<std::string> files;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root_ / "run" / "korvane", ec))
            if (entry.path().extension() == ".sock" || entry.path().extension() == ".caption")
                files.push_back(entry.path().filename().string());
        return files;
    }
    std::string BatchLog(const char* file = "batch.log") const {
        std::string bytes;
        std::ifstream in(root_ / file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return Cp1252ToUtf8(bytes);
    }
    static bool ProcessGone(int pid) { return !fs::exists("/proc/" + std::to_string(pid)); }
    // Waits at most Limit for done to answer true.
    static bool Eventually(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Evledger's boxes go to the batch log, answered by their default buttons, as the menu's do.
    void StartEvledgerInBatchMode() {
        TIniFile reg(base_ / "evledger" / "evledger.RG");
        reg.WriteString("START", "Kommando", reg.ReadString("START", "Kommando", "") + " -C");
    }
    void StartMenu() {
        menu_ = std::make_unique<ipc::ChildProcess>(KV_MENU_PROGRAM, std::vector<std::string>{"-C"});
    }
    // The menu has started Evledger: its process id.
    void WaitForEvledger() {
        ASSERT_TRUE(Eventually([this] {
            module_ = ipc::FindWindowByCaption("evledger"); // Evledger's window is named by its process
            return module_ != 0 || !menu_->Running();
        }));
        ASSERT_NE(module_, 0) << "the menu never started Evledger; batch log:\n" << BatchLog();
    }
    // The menu and every module it started have ended, each as it should.
    void ExpectTheSuiteEndedInOrder() {
        const auto& status = menu_->WaitForExit(Limit);
        ASSERT_TRUE(status.has_value()) << "the menu stays alive after Evledger's Afslut";
        EXPECT_TRUE(status->exited) << status->Describe();
        EXPECT_EQ(status->code, 0);
        EXPECT_TRUE(ProcessGone(module_)) << "Evledger is gone before the menu, not left a zombie";
        module_ = 0;
        EXPECT_EQ(WindowFiles(), std::vector<std::string>{}) << "the windows' sockets and captions are removed";
        ipc::NamedMutex menuLock("menu");
        EXPECT_TRUE(menuLock.TryLock()) << "menu.lock is free";
        EXPECT_EQ(LockRows(), 0) << "the sign-on and module locks are gone";
    }
    fs::path Store(const std::string& member = DemoMemberNumber) const {
        return base_ / "ejendom" / member / "EvLedger" / "Ev.MDB";
    }
    // The office set-up: member 1002 beside the demo's 1001, and advisers DEM (at work on 1001) and
    // JEN (on 1002), each with a configuration of their own, sealed, in which the menu starts
    // Evledger by itself.
    void MakeTwoAdvisersBase() {
        {
            SqliteDatabase db(base_ / "menu" / "data" / "menudb.mdb", SqliteOpenMode::ExistingOnly, 5000);
            SqliteStatement(
                db, "INSERT INTO MENUDB_MEDLEM (MED_MEDLEMNUMMER, MED_NAVN, MED_POSTNR, MED_REDIG3_0) "
                    "VALUES ('1002', 'Engbakken', 8000, 'J')")
                .Step();
        }
        std::string error;
        for (const char* initials : {"DEM", "JEN"})
            ASSERT_TRUE(CreateAdviserConfiguration(base_, initials, error)) << error;
        const fs::path jen = base_ / "bruger" / "JEN" / "brug_JEN.mdb";
        ASSERT_TRUE(fs::copy_file(base_ / "bruger" / "DEM" / "brug_DEM.mdb", jen));
        SqliteDatabase db(jen, SqliteOpenMode::ExistingOnly, 5000);
        SqliteStatement(db,
                        "UPDATE OPSDB_BRUGER SET BRU_INITIALER = 'JEN', BRU_BRUGERNAVN = 'Jens Enggaard', "
                        "BRU_DEFAULTMEDLEM = '1002'")
            .Step();
    }
    void StartMenuAs(std::unique_ptr<ipc::ChildProcess>& menu, const std::string& initials) {
        menu = std::make_unique<ipc::ChildProcess>(KV_MENU_PROGRAM,
                                                   std::vector<std::string>{"-C", "-U" + initials});
    }

    kvtest::TempFolder temp_{"kv_suite_"};
    const fs::path root_ = temp_.Path();
    const fs::path base_ = root_ / "home" / "KorvaneW";
    std::unique_ptr<ipc::ChildProcess> menu_, secondMenu_;
    int module_ = 0, secondModule_ = 0;
    kvtest::EnvironmentOverrides environment_;
};

TEST_F(SuiteOnDemoBase, AfslutInEvledgerEndsEvledgerAndTheMenuAndLeavesNoLockOrSocket) {
    // Evledger's user chooses Hovedmenu → Afslut once its window is up.
    SetEnv("KORVANE_CHOOSE_AT_START", "actMainHovedmenuAfslut");
    StartMenu();
    ASSERT_NO_FATAL_FAILURE(WaitForEvledger());
    ExpectTheSuiteEndedInOrder();
    EXPECT_TRUE(fs::exists(Store())) << "Evledger's work went back to the property";
}

// The session ends (SIGTERM) while Evledger works on a property: Evledger ends as the menu's close
// request ends it, its work copied back to the property and its lock given back; the menu's own
// signal then ends the suite in order.
TEST_F(SuiteOnDemoBase, TheEndOfTheSessionEndsEvledgerWithItsWorkBackInTheProperty) {
    ASSERT_FALSE(fs::exists(Store()));
    StartEvledgerInBatchMode();
    StartMenu();
    ASSERT_NO_FATAL_FAILURE(WaitForEvledger());
    // At work once its working copy of the property is made.
    ASSERT_TRUE(Eventually([this] {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(base_, ec), end; it != end; it.increment(ec))
            if (it->path().filename() == "Ev.MDB" && it->path() != Store())
                return true;
        return false;
    }));
    ASSERT_EQ(::kill(module_, SIGTERM), 0);
    ASSERT_TRUE(Eventually([this] { return ProcessGone(module_); })) << "Evledger ends";
    EXPECT_TRUE(fs::exists(Store())) << "its work went back to the property";
    EXPECT_TRUE(Eventually([this] { return Locks().size() == 1; })) << "only the menu's sign-on stays";
    EXPECT_EQ(BatchLog().find("ikke afsluttet korrekt"), std::string::npos) << BatchLog();
    menu_->Kill(SIGTERM);
    ExpectTheSuiteEndedInOrder();
}

// The session ends while the Evledger the menu started still waits for another one's folders: the
// menu, which has no window of it to ask yet, asks it to end as a logout would, and both end in
// order, holding nothing.
TEST_F(SuiteOnDemoBase, TheMenuEndedWhileEvledgerWaitsAtItsStartEndsItToo) {
    const std::unique_ptr<FolderLock> other = FolderLock::TryAcquire(base_ / "EvLedger", ".evledger.lock");
    ASSERT_NE(other, nullptr);
    TIniFile(base_ / "evledger" / "evledger.ini").WriteString("Start", "laasventetid", "70");
    StartEvledgerInBatchMode();
    StartMenu();
    ASSERT_NO_FATAL_FAILURE(WaitForEvledger());
    EXPECT_TRUE(Eventually([this] { return Locks().size() == 2; })) << ::testing::PrintToString(Locks());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // waiting, and saying so
    ASSERT_FALSE(ProcessGone(module_));
    menu_->Kill(SIGTERM);
    ExpectTheSuiteEndedInOrder();
    EXPECT_NE(BatchLog().find("Evledger blev afbrudt, mens det ventede"), std::string::npos) << BatchLog();
}

// An old norm database is raised at the start, and Evledger starts again through the menu, as it
// says it will; the menu goes on, and the next Evledger works on the raised database.
TEST_F(SuiteOnDemoBase, AfterANormUpgradeTheMenuStartsEvledgerAgain) {
    const fs::path norms = base_ / "normer" / "EvLedger" / "Ev_NORM.MDB";
    fs::remove(norms);
    CreateDatabaseAtVersion(TUpgradeKind::Norm, 12, norms);
    StartEvledgerInBatchMode();
    StartMenu();
    ASSERT_NO_FATAL_FAILURE(WaitForEvledger());
    const int first = module_;
    ASSERT_TRUE(Eventually([&] { return ProcessGone(first); })) << "the first Evledger ends for its restart";
    ASSERT_TRUE(Eventually([&] {
        module_ = ipc::FindWindowByCaption("evledger");
        return (module_ != 0 && module_ != first) || !menu_->Running();
    }));
    ASSERT_TRUE(menu_->Running()) << "the menu ended with Evledger; batch log:\n" << BatchLog();
    ASSERT_NE(module_, first) << "the menu started Evledger again";
    {
        SqliteDatabase db(norms, SqliteOpenMode::ReadOnly, 5000);
        SqliteStatement version(db, "SELECT f_div_vaerdi FROM tbl_norm_diverse WHERE f_div_beskrivelse = "
                                    "'STRUKTURVERSION'");
        ASSERT_TRUE(version.Step());
        EXPECT_EQ(std::string(version.ColumnText(0)), "13");
    }
    ASSERT_EQ(::kill(module_, SIGTERM), 0);
    ASSERT_TRUE(Eventually([this] { return ProcessGone(module_); })) << "Evledger ends";
    menu_->Kill(SIGTERM);
    ExpectTheSuiteEndedInOrder();
}

// A property as the version before the last left it: Evledger raises it at its start under
// the status window, which takes its part in the menu merging as the other forms do: no box of a
// merge out of turn over the upgrade.
TEST_F(SuiteOnDemoBase, APropertyRaisedAtTheStartShowsNoMergeBox) {
    fs::create_directories(Store().parent_path());
    CreateDatabaseAtVersion(TUpgradeKind::Property, 8, Store());
    StartEvledgerInBatchMode();
    StartMenu();
    ASSERT_NO_FATAL_FAILURE(WaitForEvledger());
    ASSERT_TRUE(Eventually([&] {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(base_, ec), end; it != end; it.increment(ec))
            if (it->path().filename() == "Ev.MDB" && it->path() != Store()) {
                SqliteDatabase db(it->path(), SqliteOpenMode::ReadOnly, 5000);
                SqliteStatement version(db, "SELECT f_div_vaerdi FROM tbl_diverse WHERE f_div_beskrivelse = "
                                            "'STRUKTURVERSION'");
                return version.Step() && std::string(version.ColumnText(0)) == "9";
            }
        return false;
    })) << "the working copy is raised; batch log:\n"
        << BatchLog();
    ASSERT_EQ(::kill(module_, SIGTERM), 0);
    ASSERT_TRUE(Eventually([this] { return ProcessGone(module_); })) << "Evledger ends";
    menu_->Kill(SIGTERM);
    ExpectTheSuiteEndedInOrder();
    EXPECT_EQ(BatchLog().find("mismatch"), std::string::npos) << BatchLog();
}

// The session ends the menu (SIGTERM) while Evledger works on the property: the menu closes
// Evledger as Afslut does, and once Evledger has put its work back its lock goes too, so that
// nobody is kept off the property afterwards.
TEST_F(SuiteOnDemoBase, AMenuEndedByASignalGivesBackTheLockOfTheEvledgerItClosed) {
    StartEvledgerInBatchMode();
    StartMenu();
    ASSERT_NO_FATAL_FAILURE(WaitForEvledger());
    ASSERT_TRUE(Eventually([this] {
        return Locks() == std::vector<std::string>{"-2 B DEM DEM", "10 E 1001 DEM"};
    })) << ::testing::PrintToString(Locks());
    menu_->Kill(SIGTERM);
    ExpectTheSuiteEndedInOrder();
    EXPECT_TRUE(fs::exists(Store())) << "Evledger's work went back to the property";
}

// A member without Evledger data: the user looks at the tables page beside the property page and
// ends. The pages take back their menus without a box, the suite ends in order, and the property
// file is whole.
TEST_F(SuiteOnDemoBase, AfslutAfterASecondPageEndsWithoutABoxAndThePropertyFileIsWhole) {
    ASSERT_FALSE(fs::exists(Store()));
    StartEvledgerInBatchMode();
    SetEnv("KORVANE_CHOOSE_AT_START", "nbpNormer,actMainHovedmenuAfslut");
    StartMenu();
    ASSERT_NO_FATAL_FAILURE(WaitForEvledger());
    ExpectTheSuiteEndedInOrder();
    const std::string log = BatchLog();
    EXPECT_EQ(log.find("mismatch"), std::string::npos) << log;
    ASSERT_TRUE(fs::exists(Store()));
    SqliteDatabase db(Store(), SqliteOpenMode::ReadOnly, 5000);
    SqliteStatement member(db, "SELECT f_med_nr FROM TBL_MEDLEM");
    ASSERT_TRUE(member.Step());
    EXPECT_EQ(std::string(member.ColumnText(0)), DemoMemberNumber);
}

// Another Evledger works on the same folders: the one the menu starts says so at once and ends,
// the menu goes on usable, and only its sign-on stays in the lock register.
TEST_F(SuiteOnDemoBase, AnEvledgerBesideARunningOneIsRefusedAtOnceAndTheMenuGoesOn) {
    const std::unique_ptr<FolderLock> other = FolderLock::TryAcquire(base_ / "EvLedger", ".evledger.lock");
    ASSERT_NE(other, nullptr);
    StartEvledgerInBatchMode();
    StartMenu();
    EXPECT_TRUE(Eventually([this] { return BatchLog().find("Evledger kører allerede") != std::string::npos; }))
        << BatchLog();
    EXPECT_TRUE(Eventually([this] { return LockRows() == 1; })) << "the refused start holds no lock";
    EXPECT_TRUE(menu_->Running());
    EXPECT_EQ(BatchLog().find("ved start af modulet"), std::string::npos)
        << "the refusal is the one box: " << BatchLog();
}

// Started straight into Evledger (no main menu), the menu holds the user's sign-on and the
// property's module lock while Evledger works; a second workstation on the same base folder signs
// on no one and starts nothing.
TEST_F(SuiteOnDemoBase, StartedStraightIntoEvledgerTheLocksAreHeldAndASecondWorkstationIsRefused) {
    StartEvledgerInBatchMode();
    StartMenu();
    ASSERT_NO_FATAL_FAILURE(WaitForEvledger());
    const std::vector<std::string> held = {"-2 B DEM DEM", "10 E 1001 DEM"};
    EXPECT_TRUE(Eventually([&] { return Locks() == held; })) << ::testing::PrintToString(Locks());

    ASSERT_NO_FATAL_FAILURE(UseWorkstation("2"));
    ipc::ChildProcess second(KV_MENU_PROGRAM, {"-C"});
    EXPECT_TRUE(Eventually([&] { return BatchLog("batch2.log").find("er allerede låst") != std::string::npos; }))
        << BatchLog("batch2.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(Locks(), held) << "the second workstation holds nothing";
    EXPECT_EQ(ipc::FindWindowByCaption("evledger"), 0) << "and started no Evledger";
    second.Kill(SIGTERM);
    EXPECT_TRUE(second.WaitForExit(Limit).has_value());
    EXPECT_EQ(Locks(), held) << "its end leaves the first one's locks";
}

// Another adviser works in Evledger on the property: the menu started straight into Evledger says
// so and starts nothing; the other adviser's lock stays.
TEST_F(SuiteOnDemoBase, StartedStraightIntoEvledgerAPropertyInAnotherAdvisersHandsIsRefused) {
    {
        SqliteDatabase db(base_ / "menu" / "data" / "menudb.mdb", SqliteOpenMode::ExistingOnly, 5000);
        SqliteStatement(db, "INSERT INTO MENUDB_ADGANG (ADG_FAG, ADG_EMNE, ADG_ID, ADG_BRUGER, ADG_TYPE, ADG_OPTID) "
                            "VALUES (10, 'E', '1001', 'XYZ', 'Aktiv', '2026-12-27 08:00:00')")
            .Step();
    }
    StartEvledgerInBatchMode();
    StartMenu();
    EXPECT_TRUE(Eventually([this] { return BatchLog().find("Det er ikke muligt at starte fagmodul") != std::string::npos; }))
        << BatchLog();
    EXPECT_EQ(ipc::FindWindowByCaption("evledger"), 0) << "no Evledger on the property in other hands";
    EXPECT_EQ(Locks(), (std::vector<std::string>{"-2 B DEM DEM", "10 E 1001 XYZ"}));
}

// Hovedmenu → Administration hands the user to the menu and closes Evledger, which says so and
// why, then gives its work back and its lock up at once: a restore chosen there never runs under
// an open property, whose work copy would go back over the restored file.
TEST_F(SuiteOnDemoBase, AdministrationInEvledgerSaysItClosesAndGivesUpItsLockBeforeTheMenusDialog) {
    StartEvledgerInBatchMode();
    SetEnv("KORVANE_CHOOSE_AT_START", "mnuMainHovedmenuAdministration");
    StartMenu();
    ASSERT_NO_FATAL_FAILURE(WaitForEvledger());
    EXPECT_TRUE(Eventually([this] { return ProcessGone(module_); })) << "Evledger closed";
    module_ = 0;
    EXPECT_NE(BatchLog().find("Evledger lukker nu, så administrationen kan åbne"), std::string::npos)
        << BatchLog();
    EXPECT_TRUE(Eventually([this] { return Locks() == std::vector<std::string>{"-2 B DEM DEM"}; }))
        << ::testing::PrintToString(Locks());
    EXPECT_TRUE(fs::exists(Store())) << "Evledger's work went back to the property";
    EXPECT_TRUE(menu_->Running()) << "the menu goes on with its administration";
}

// Two advisers on one base folder, each at a workstation of their own and in a configuration of
// their own: JEN signs on and works in Evledger on 1002; DEM's menu, started after, signs on DEM
// (not the last user signed on) and goes straight into Evledger on 1001 beside JEN's, each in
// their own work and interval folders.
TEST_F(SuiteOnDemoBase, TwoAdvisersWorkInEvledgerAtOnceEachSignedOnAsThemselves) {
    ASSERT_NO_FATAL_FAILURE(MakeTwoAdvisersBase());
    StartEvledgerInBatchMode();
    ASSERT_NO_FATAL_FAILURE(UseWorkstation("2"));
    StartMenuAs(secondMenu_, "JEN");
    ASSERT_TRUE(Eventually([this] {
        secondModule_ = ipc::FindWindowByCaption("evledger");
        return secondModule_ != 0 || !secondMenu_->Running();
    }));
    ASSERT_NE(secondModule_, 0) << "JEN's menu never started Evledger; batch log:\n"
                                << BatchLog("batch2.log");

    ASSERT_NO_FATAL_FAILURE(UseWorkstation(""));
    StartMenuAs(menu_, "DEM");
    ASSERT_NO_FATAL_FAILURE(WaitForEvledger());
    const std::vector<std::string> held = {"-2 B DEM DEM", "-2 B JEN JEN", "10 E 1001 DEM", "10 E 1002 JEN"};
    EXPECT_TRUE(Eventually([&] { return Locks() == held; }))
        << ::testing::PrintToString(Locks()) << BatchLog() << BatchLog("batch2.log");
    for (const char* initials : {"DEM", "JEN"})
        EXPECT_TRUE(Eventually([&] {
            return fs::exists(base_ / "bruger" / initials / "EvLedger" / "Ev.MDB");
        })) << initials
            << "'s working copy is in their own folder";
    EXPECT_EQ(BatchLog().find("kører allerede"), std::string::npos) << BatchLog();
    EXPECT_EQ(BatchLog("batch2.log").find("kører allerede"), std::string::npos) << BatchLog("batch2.log");

    // Both end as a logout ends them: each property gets its own work back.
    for (int pid : {module_, secondModule_})
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(Eventually([this] { return ProcessGone(module_) && ProcessGone(secondModule_); }));
    module_ = secondModule_ = 0;
    EXPECT_TRUE(fs::exists(Store("1001")));
    EXPECT_TRUE(fs::exists(Store("1002")));
    EXPECT_TRUE(Eventually([this] {
        return Locks() == std::vector<std::string>{"-2 B DEM DEM", "-2 B JEN JEN"};
    })) << ::testing::PrintToString(Locks());
}

// The menu's own files, its recorder's log above all, stay the menu's: the Evledger it starts
// has none of them open.
TEST_F(SuiteOnDemoBase, EvledgerStartedByTheMenuHoldsNoneOfTheMenusFiles) {
    menu_ = std::make_unique<ipc::ChildProcess>(KV_MENU_PROGRAM, std::vector<std::string>{"-C"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
    while (module_ == 0 && menu_->Running() && std::chrono::steady_clock::now() < until) {
        module_ = ipc::FindWindowByCaption("evledger");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(module_, 0) << "the menu never started Evledger; batch log:\n" << BatchLog();
    const auto openFiles = [](int pid) {
        std::vector<std::string> files;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
            files.push_back(fs::read_symlink(entry.path(), ec).string());
        return files;
    };
    const auto menuLog = [](const std::string& file) {
        const std::string name = fs::path(file).filename().string();
        return name.rfind("menu", 0) == 0 && fs::path(file).extension() == ".BIN";
    };
    bool logged = false;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root_ / "home" / "KV_Log" / "LL", ec))
        logged = logged || menuLog(entry.path().string());
    ASSERT_TRUE(logged) << "the menu keeps its recorder's log in ~/KV_Log/LL";
    for (const std::string& file : openFiles(module_))
        EXPECT_FALSE(menuLog(file)) << "Evledger holds the menu's recorder log " << file;
}

} // namespace
} // namespace kv
