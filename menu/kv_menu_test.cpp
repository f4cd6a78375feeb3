// The menu window on the demo base folder: the sign-on of the last user, the picture with the
// demonstration module's region available, a click that starts the module as a real child
// process and follows it until it has closed, and the render of the signed-on window.
#include "menu/kv_menu.h"

#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <random>

#include "datalayer/general/file_helpers.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/test_application.h"
#include "framework/core/menu_backup_run.h"
#include "framework/forms/kv_message_box.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/testing/layout_check.h"
#include "framework/testing/when_shown.h"
#include "menu/menu_window_fixture.h"
#include "menu/start_popup.h"
#include "platform/code_page.h"
#include "platform/ipc/ipc_endpoint.h"
#include "platform/ipc/ipc_folder.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {
namespace {

using namespace menutest;

// The batch switch is in force here, so nothing on the way to the sign-on may need a person. State
// 3 is the value the tests in this file take as "signed on".
TEST_F(MenuWindow, TheLastUserIsSignedOnAndTheModulesRegionIsAvailable) {
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    EXPECT_EQ(menu_->StartDialogState(), 3);
    EXPECT_STREQ(menu_->PopupData().User.initialer, "DEM");
    EXPECT_STREQ(menu_->PopupData().Member.medlemnummer, "1001");
    const std::vector<TLockRow> locks = Locks();
    // No module has been started yet, so the only row is the menu's own. A second row would mean
    // the menu had taken a module's lock before it was needed.
    ASSERT_EQ(locks.size(), 1u) << "the sign-on lock";
    EXPECT_EQ(locks[0].ADG_FAG, MenuLockModule);
    EXPECT_STREQ(locks[0].ADG_EMNE, "B");
    EXPECT_STREQ(locks[0].ADG_BRUGER, "DEM");
    // Available() holds one bit for each region. 1ul << 5 is 32, so the comparison fails both when
    // region 5 is missing and when any other region is set.
    EXPECT_EQ(menu_->Picture()->Available().to_ulong(), 1ul << 5) << "evledger alone is installed";
    ASSERT_NE(menu_->FindMainMenu(5), nullptr);
    EXPECT_EQ(menu_->FindMainMenu(5)->text(), "Evledger (demo)");
    EXPECT_EQ(menu_->FindMainMenu(2), nullptr);

    // Hovered() follows the pointer over any region, while RegionAt() answers only for an
    // available one. The centre of region 2 therefore gives 2 from the first and -1 from the
    // second, and the centre of region 5 gives 5 from RegionAt().
    menu_->Picture()->TrackPoint(Centre(2));
    EXPECT_EQ(menu_->Picture()->Hovered(), 2) << "an unavailable region still moves the sign";
    EXPECT_EQ(menu_->Picture()->RegionAt(Centre(2)), -1);
    menu_->Picture()->TrackPoint(Centre(5));
    EXPECT_EQ(menu_->Picture()->RegionAt(Centre(5)), 5);

#ifndef KV_MENU_TEST_POSTGRES
    // The picture is taken after the pointer was last tracked to region 5, so the render shows the
    // window in that hover state. Moving the TrackPoint calls changes the picture.
    kvtest::SaveCheckedPicture(menu_.get(), KV_MENU_RENDER_DIR, "menu_main.png");
#endif
    // Locks() is still usable once the menu is gone, so it shows what the destroyed menu left in
    // the database and not what the window believed.
    menu_.reset();
    EXPECT_TRUE(Locks().empty()) << "the sign-on lock goes with the menu";
}

TEST_F(MenuWindow, AClickOnThePictureStartsTheModuleWhichHoldsItsLockUntilItHasClosed) {
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    // The click goes through the picture's own mouse handling, so the test covers the whole path
    // from region to module start and does not call the manager directly.
    QTest::mouseClick(menu_->Picture(), Qt::LeftButton, {}, Centre(5));
    TModule* module = menu_->ModuleManager()->Find("evledger");
    ASSERT_NE(module, nullptr);
    // Either 1 or 2 is right here: the module's report that it is visible may already have been
    // handled before the click returned.
    ASSERT_GE(module->MState, 1) << "launched and ready";
    // The module is another process and its report comes as a message, so the state can change
    // only while events are being handled. An immediate check for 2 would depend on timing.
    ASSERT_TRUE(RunUntil([&] { return module->MState == 2; })) << "the module reports itself visible";
    EXPECT_FALSE(menu_->isVisible()) << "the menu hides while a module is in front";
    EXPECT_EQ(Locks().size(), 2u) << "the sign-on lock and the module's";
    // The started region's index is kept as sidstmodul, the key that decides which module starts
    // by itself when vismenu is "nej". The default of -1 tells a missing key from region 0.
    EXPECT_EQ(TIniFile(base_ / "CONFIG.INI").ReadInteger("SETUP", "sidstmodul", -1), 5);

    // The module pointer stays valid through the close: the manager keeps its entry and sets
    // MState back to 0, so the same entry can be watched to the end.
    menu_->ModuleManager()->CloseAllModules();
    ASSERT_TRUE(RunUntil([&] { return module->MState == 0; }));
    EXPECT_TRUE(menu_->isVisible()) << "the menu comes back";
    ASSERT_EQ(Locks().size(), 1u);
    EXPECT_STREQ(Locks()[0].ADG_EMNE, "B");
    // MState 0 comes from the menu's bookkeeping and does not show how the process ended. The exit
    // status does: code 0 means the module left by itself and was not killed.
    const auto& status = module->Process->WaitForExit(Limit);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);
}

// A module whose start waits (another program holds its files) leaves the menu at work: the click
// is over while the module still waits, the menu's time-out spares a module that says it waits,
// and the module comes up once its wait is over.
TEST_F(MenuWindow, AModuleWhoseStartWaitsLeavesTheMenuResponsive) {
    // The module waits until this file exists. The variable is set before the menu starts the
    // module because a child process gets its environment when it is launched.
    const fs::path release = root_ / "release";
    SetEnv("KORVANE_KVMODUL_START_WAIT", release.string());
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    // The time-out is set to 1000 ms so that the 3000 ms wait below passes it three times. It has
    // to be set before the click, which launches the module.
    menu_->ModuleManager()->SetReadyTimeout(1000);
    QTest::mouseClick(menu_->Picture(), Qt::LeftButton, {}, Centre(5));
    TModule* module = menu_->ModuleManager()->Find("evledger");
    ASSERT_NE(module, nullptr);
    // Here the state must be exactly 1. The module cannot be visible before the release file is
    // made, so 2 would mean that the wait had not taken effect.
    ASSERT_EQ(module->MState, 1) << "the click is over, the module's start goes on";
    ASSERT_TRUE(module->Process && module->Process->Running());
    EXPECT_FALSE(menu_->isEnabled()) << "greyed out while the module starts";
    QTest::qWait(3000);
    EXPECT_TRUE(module->Process->Running()) << "three times the time-out, and not ended";
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // RunUntil begins to wait for the module.
    std::ofstream(release).put('1');
    ASSERT_TRUE(RunUntil([&] { return module->MState == 2; })) << BatchLog();
    // Coming up is not enough: a start error may have been logged during the wait even though the
    // module appeared later, so the log is searched for its text as well.
    EXPECT_EQ(BatchLog().find("ved start af modulet"), std::string::npos) << BatchLog();
    menu_->ModuleManager()->CloseAllModules();
    ASSERT_TRUE(RunUntil([&] { return module->MState == 0; }));
    EXPECT_TRUE(menu_->isEnabled());
}

#ifndef KV_MENU_TEST_POSTGRES
// Ledgnum killed (SIGKILL, a power cut) while it changed the menu database left its menu lock,
// which refuses every sign-on, a member half done and its backup: the menu's start puts the
// backup back, the lock goes with it, a box says so, and the last user is signed on.
TEST_F(MenuWindow, AConsoleRunKilledWhileItChangedTheMenuDatabaseIsPutRightAtTheStart) {
    const fs::path database = base_ / "menu" / "data" / "menudb.mdb";
    const std::string backup = MenuBackupFile();
    // Each call opens its own connection and closes it again. The menu's start puts another copy
    // of the database in place, and a connection kept from before could still be reading the old
    // one. "<ingen>" means that the member has no row, while a NULL field gives an empty string.
    const auto kreds = [&] {
        SqliteDatabase db(database, SqliteOpenMode::ReadOnly, 5000);
        SqliteStatement row(
            db, "SELECT COALESCE(MED_KREDS_NR, '') FROM MENUDB_MEDLEM WHERE MED_MEDLEMNUMMER = '1001'");
        return row.Step() ? std::string(row.ColumnText(0)) : std::string("<ingen>");
    };
    // The value is read before the fork, while the database is untouched, so the last comparison
    // is with real demo data and not with a fixed text.
    const std::string before = kreds();
    // A process that does what Ledgnum does up to its first member, and is killed there.
    const pid_t pid = ::fork();
    // The child leaves only through _exit or SIGKILL, so it never returns into the test framework
    // or runs the parent's cleanup. SIGKILL also skips the destructor of run, so the marker stays
    // as after a real kill.
    if (pid == 0) {
        std::string why;
        const std::unique_ptr<TMenuBackupRun> run = TMenuBackupRun::Take(backup, "DEM", why);
        // The order matters: the marker is taken first, the backup is copied while the database is
        // whole, and the stage is set to Changing before the first change. A copy made later would
        // contain the half-done member.
        if (!run || !SafeCopyFile(database.string(), backup, false) ||
            !run->SetStage(TMenuBackupRun::TStage::Changing))
            ::_exit(1);
        SqliteDatabase db(database, SqliteOpenMode::ExistingOnly, 5000);
        // SQLite commits each statement by itself when no transaction is open, so the lock row and
        // the changed member are both in the file when the signal comes.
        db.Exec("INSERT INTO MENUDB_ADGANG (ADG_FAG, ADG_EMNE, ADG_ID, ADG_BRUGER, ADG_TYPE, ADG_OPTID) "
                "VALUES (-2, 'D', '', 'DEM', 'Aktiv', '2026-12-28 08:00:00')");
        db.Exec("UPDATE MENUDB_MEDLEM SET MED_KREDS_NR = '77' WHERE MED_MEDLEMNUMMER = '1001'");
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child that could not set up its state ends with exit code 1 and not by a signal, so the
    // test stops here instead of starting the menu on an untouched database.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run's state was not made";
    // This proves that the change reached the file. Without it the later comparison with the old
    // value would also pass if nothing had ever been changed.
    ASSERT_EQ(kreds(), "77");

    ASSERT_NO_FATAL_FAILURE(StartMenu());
    EXPECT_EQ(menu_->StartDialogState(), 3) << "signed on; batch log:\n" << BatchLog();
    EXPECT_STREQ(menu_->PopupData().User.initialer, "DEM");
    // The killed run's row has ADG_EMNE 'D' and the sign-on has 'B'. One row with 'B' shows that
    // the first went with the restored file and that the sign-on came after the restore.
    ASSERT_EQ(Locks().size(), 1u) << "the sign-on alone";
    EXPECT_STREQ(Locks()[0].ADG_EMNE, "B");
    EXPECT_EQ(kreds(), before) << "the member as before the run";
    EXPECT_FALSE(fs::exists(backup));
    // The batch log is in code page 1252 and this source is in UTF-8, so the text is converted
    // before the search; the "æ" would not match otherwise. The process number must be that of the
    // killed child, not of the menu.
    EXPECT_NE(Cp1252ToUtf8(BatchLog())
                  .find("Ledgnum (proces " + std::to_string(pid) +
                        ") blev afbrudt, mens det ændrede menudatabasen. Menudatabasen er lagt "
                        "tilbage"),
              std::string::npos)
        << BatchLog();
}

// With no console run's marker there is nothing to put right: the start makes no marker of its
// own to look, so a Ledgnum starting at that moment finds no lock of the menu's on it.
TEST_F(MenuWindow, AStartWithoutAConsoleRunsMarkerMakesNoMarker) {
    const std::string backup = MenuBackupFile();
    const fs::path folder = fs::path(backup).parent_path();
    fs::create_directories(folder);
    // A marker left here would make the start do its repair, and the check on the folder's time
    // would then say nothing about a plain start.
    ASSERT_FALSE(fs::exists(TMenuBackupRun::MarkerOf(backup)));
    // A folder's write time changes when an entry is made or removed in it. Setting it back 24
    // hours therefore reveals even a marker that was made and deleted again, which a check for the
    // file would miss.
    const fs::file_time_type past = fs::last_write_time(folder) - std::chrono::hours(24);
    fs::last_write_time(folder, past);
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    EXPECT_EQ(menu_->StartDialogState(), 3) << "signed on; batch log:\n" << BatchLog();
    EXPECT_EQ(fs::last_write_time(folder), past) << "no marker was made in " << folder << " and taken away";
}
#endif

TEST_F(MenuWindow, AStateReportForAnotherProgramsWindowIsDropped) {
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    QTest::mouseClick(menu_->Picture(), Qt::LeftButton, {}, Centre(5));
    TModule* module = menu_->ModuleManager()->Find("evledger");
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(RunUntil([&] { return module->MState == 2; }));
    // Another window says the running module has closed.
    ipc::Endpoint forger("forger", ::getpid() + 3000000);
    // The menu is found by its caption, as another program would find it, so the false report
    // arrives by the same way as a real one.
    const ipc::WindowId menuWindow = ipc::FindWindowByCaption("Korvane - MENU");
    ASSERT_NE(menuWindow, 0);
    // The report names the module's real window but is posted from another one. Only the sender
    // gives it away, so the menu has to compare the sender with the window the report is about.
    ASSERT_TRUE(forger.Post(menuWindow, KV_MENUMSG, KVST_HASCLOSED, module->Window));
    // There is no event to wait for when a message is dropped. The test gives the menu 300 ms of
    // event handling to act on it and then checks that nothing has changed.
    QTest::qWait(300);
    EXPECT_EQ(module->MState, 2) << "the module still runs";
    EXPECT_EQ(Locks().size(), 2u) << "its lock stays";
    menu_->ModuleManager()->CloseAllModules();
    ASSERT_TRUE(RunUntil([&] { return module->MState == 0; }));
}

TEST_F(MenuWindow, WithoutTheMainMenuTheLastModuleStartsAtOnceWhenItIsAvailable) {
    // Both settings are written before StartMenu because they decide what the start itself does.
    // Region 2 is the one without an installed module, region 5 is evledger.
    ASSERT_NO_FATAL_FAILURE(SetSetup("vismenu", "nej"));
    ASSERT_NO_FATAL_FAILURE(SetSetup("sidstmodul", "2"));
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    TModule* module = menu_->ModuleManager()->Find("evledger");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->MState, 0) << "the field module is not installed: nothing starts";
    // The first menu is destroyed before the second is made, so its sign-on lock is gone and
    // cannot refuse the same user.
    menu_.reset();
    ASSERT_NO_FATAL_FAILURE(SetSetup("sidstmodul", "5"));
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    // The module is looked up again because the earlier pointer belonged to the manager that went
    // with the first menu.
    module = menu_->ModuleManager()->Find("evledger");
    ASSERT_TRUE(RunUntil([&] { return module->MState == 2; })) << "evledger starts by itself";
    menu_->ModuleManager()->CloseAllModules();
    ASSERT_TRUE(RunUntil([&] { return module->MState == 0; }));
}

TEST_F(MenuWindow, AUserLockedElsewhereIsAskedAboutAndLukWithoutASignOnEndsTheMenu) {
    {
        ODBCdbCl db("menudb", "admin", "", ODBCLayer());
        TAdgang stale(db, {true, false}, MenuLockModule, 'B', "DEM", "DEM", "Aktiv",
                      {2026, 1, 1, 8, 0, 0, 0});
        // LaasFag answers false when the lock was taken. The row stays after this block has closed
        // its connection, which is how a session elsewhere looks to the menu.
        ASSERT_FALSE(stale.LaasFag());
    }
    bool levelsDisabled = false;
    // The handler is registered before the menu starts because the start dialog is modal: once it
    // is open, the test's own lines do not go on until it closes. The controls are read before Luk
    // is clicked, while the dialog still shows its state.
    kvtest::WhenShown("TStart_Popup", [&](QWidget* window) {
        auto* dialog = static_cast<TStart_Popup*>(window);
        levelsDisabled = !dialog->rbMedlemsniveau->isEnabled() && !dialog->rbVejlederniveau->isEnabled() &&
                         !dialog->cmbMedlem->isEnabled() && !dialog->chbLogin->isEnabled();
        dialog->btnLuk->click();
    });
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    EXPECT_NE(menu_->StartDialogState(), 3) << "not signed on while the lock stands";
    EXPECT_FALSE(menu_->PopupData().IsSignedOn());
    // Batch mode answers the question with its default button, No; the start dialog follows.
    ASSERT_TRUE(RunUntil([&] { return !menu_->isEnabled(); })) << "Luk without a sign-on ends the menu";
    EXPECT_TRUE(levelsDisabled) << "nobody signed on: no level, member or start-up option to choose";
    const std::string log = Cp1252ToUtf8(BatchLog());
    EXPECT_NE(log.find("Bruger \"DEM\" er allerede låst, ønsker du at bryde låsen?"), std::string::npos)
        << log;
    EXPECT_FALSE(menu_->PopupData().IsSignedOn());
    ASSERT_EQ(Locks().size(), 1u);
    // Hour 8 comes from the time stamp given to the row above. Together with the count of one it
    // shows that the row was neither replaced nor joined by a second.
    EXPECT_EQ(Locks()[0].ADG_OPTID.hour, 8) << "the other session's row is untouched";
}

TEST_F(MenuWindow, YesToTheLockQuestionBreaksTheOtherSessionsLockAndSignsTheUserOn) {
    {
        ODBCdbCl db("menudb", "admin", "", ODBCLayer());
        TAdgang stale(db, {true, false}, MenuLockModule, 'B', "DEM", "DEM", "Aktiv", {2026, 1, 1, 8, 0, 0, 0});
        ASSERT_FALSE(stale.LaasFag());
    }
    // In batch mode the lock question would answer itself with No. Empty switches turn that off,
    // so the handlers below must be in place before StartMenu or the boxes would wait for a
    // person.
    ResetProgramSwitches();
    InitProgramSwitches({}); // boxes are shown and answered
    std::string question;
    kvtest::WhenShown("TKvMessageBox", [&](QWidget* window) {
        auto* box = static_cast<TKvMessageBox*>(window);
        question = box->txtCnt->Caption().toStdString();
        // The text is saved before the click because the box closes on it. OkBut is the Yes of
        // this question.
        box->OkBut->click();
    });
    // The start dialog may follow the sign-on. Luk ends the menu only when the sign-on is
    // incomplete, so here it just closes the dialog.
    kvtest::WhenShown("TStart_Popup", [](QWidget* window) { static_cast<TStart_Popup*>(window)->btnLuk->click(); });
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    ASSERT_TRUE(RunUntil([&] { return menu_->StartDialogState() == 3; }));
    EXPECT_EQ(question, "Bruger \"DEM\" er allerede låst, ønsker du at bryde låsen?");
    EXPECT_STREQ(menu_->PopupData().User.initialer, "DEM");
    const std::vector<TLockRow> locks = Locks();
    ASSERT_EQ(locks.size(), 1u);
    const TTimeStampRec& time = locks[0].ADG_OPTID;
    // The old and the new row are for the same user and the same lock, so the time is what tells
    // them apart: the old one has 1 January at 8.
    EXPECT_FALSE(time.month == 1 && time.day == 1 && time.hour == 8) << "the other session's row gave way to a new one";
}

#ifndef KV_MENU_TEST_POSTGRES
TEST_F(MenuWindow, ASecondStartBringsTheFirstForwardAndEnds) {
    ipc::ChildProcess first(KV_MENU_PROGRAM, {"-C"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
    // The second program may be started only when the first one's window can be found, or it would
    // see no running menu and start as the first. Each round also checks that the first still
    // lives, so a failed start is reported at once and not after the whole limit.
    while (ipc::FindWindowByCaption("Korvane - MENU") == 0) {
        ASSERT_TRUE(first.Running()) << "the first menu ended";
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the first menu never opened its window";
        QTest::qWait(20);
    }
    ipc::ChildProcess second(KV_MENU_PROGRAM, {"-C"});
    const auto& status = second.WaitForExit(Limit);
    ASSERT_TRUE(status.has_value()) << "the second menu did not end";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    // The second start must leave the running menu alone: handing over to it may not end it.
    EXPECT_TRUE(first.Running());
    first.Kill(SIGTERM);
    EXPECT_TRUE(first.WaitForExit(Limit).has_value());
}

// A logout, a closed terminal or Ctrl-C ends the menu as Afslut does: no sign-on row stays to
// refuse the user's next start.
TEST_F(MenuWindow, ATerminatedMenuGivesBackItsSignOnLockAndTheNextStartSignsOn) {
    // The window's id is compared with the process id, so a window with the same caption from
    // another process does not count. The sign-on row is needed too, since the window can be up
    // before the user is signed on.
    const auto signedOn = [this](const ipc::ChildProcess& menu) {
        if (ipc::FindWindowByCaption("Korvane - MENU") != menu.Pid())
            return false;
        for (const TLockRow& row : Locks())
            if (row.ADG_FAG == MenuLockModule && row.ADG_EMNE[0] == 'B')
                return true;
        return false;
    };
    // As a terminal starts the program, whatever the test's own runner ignores.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    // The rounds build on each other. A row left by the SIGTERM round would refuse the sign-on in
    // the SIGINT round, where batch mode answers the lock question with No, and signedOn would
    // never become true.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ipc::ChildProcess menu(KV_MENU_PROGRAM, {"-C"});
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
        // The signal is held back until the row exists. Sent earlier, it would end a menu that had
        // no lock to give back, and the count of 0 below would prove nothing.
        while (!signedOn(menu)) {
            ASSERT_TRUE(menu.Running()) << "the menu ended before it signed on, after " << strsignal(signal)
                                        << "; batch log:\n" << BatchLog();
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the menu never signed on";
            QTest::qWait(20);
        }
        menu.Kill(signal);
        const auto& status = menu.WaitForExit(Limit);
        ASSERT_TRUE(status.has_value()) << strsignal(signal) << ": the menu did not end";
        // A program that does not handle the signal is ended by it and does not count as exited.
        // The check therefore shows that the menu went through its own shutdown.
        EXPECT_TRUE(status->exited) << strsignal(signal) << ": " << status->Describe();
        EXPECT_EQ(Locks().size(), 0u) << strsignal(signal) << ": the sign-on row stays";
    }
}

TEST_F(MenuWindow, ARuntimeFolderOpenToOthersIsRefusedInABoxAndTheMenuEndsNonZero) {
    fs::create_directories(root_ / "run" / "korvane");
    // The mode is set explicitly because the one from create_directories depends on the umask.
    // 0755 lets the group and others read and enter the folder, which is enough for the refusal.
    fs::permissions(root_ / "run" / "korvane", fs::perms(0755), fs::perm_options::replace);
    // The menu ends its whole process on this error, so it runs as a child and the test reads its
    // exit code and batch log.
    ipc::ChildProcess menu(KV_MENU_PROGRAM, {"-C"});
    const auto& status = menu.WaitForExit(Limit);
    ASSERT_TRUE(status.has_value()) << "the menu did not end";
    ASSERT_TRUE(status->exited) << "ended by a signal";
    EXPECT_NE(status->code, 0);
    const std::string log = Cp1252ToUtf8(BatchLog());
    EXPECT_NE(log.find("Menu-programmet kan desværre ikke arbejde: Mappen " +
                       (root_ / "run" / "korvane").string() +
                       " tilhører en anden bruger eller er åben for andre"),
              std::string::npos)
        << log;
}

// A newer program set on the central installation, handed to the update daemon by the next start.
class MenuOnAWorkstation : public MenuWindow {
protected:
    // The base fixture is set up first because the files changed here are in its base folder. The
    // installed version is 1.4 and the central one is written with a comma, "1,5"; the tests below
    // expect it to be read as newer all the same.
    void SetUp() override {
        MenuWindow::SetUp();
        const fs::path central = root_ / "nodeway";
        fs::create_directories(central);
        TIniFile(base_ / "menu" / "Version.INI").WriteString("Installation", "Version", "1.4");
        TIniFile offered(central / "Version.INI");
        offered.WriteString("Installation", "Version", "1,5");
        offered.WriteString("Installation", "Genstart", "N");
        offered.WriteString("Installation", "Deamon", KV_DAEMON_PROGRAM);
        offered.WriteString("Installation", "Program", "/nodeway/setup");
        TIniFile config(base_ / "CONFIG.INI");
        config.WriteString("SETUP", "nodeway", "J");
        config.WriteString("SETUP", "NodewayProgramVer", central.string());
        // The seal is written after the last change to CONFIG.INI. The tests that edit the file
        // directly do the same before they start a menu.
        ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
        SetEnv("KORVANE_DAEMON_OUT", daemonOut_.string());
    }
    // The path is made when the fixture object is constructed, before SetUp runs, so root_ must
    // already have its value from the base class's construction.
    const fs::path daemonOut_ = root_ / "daemon.txt";
};

#ifndef KV_MENU_TEST_POSTGRES
// The menu says that it closes for the update and does, before its loop ever runs: once its box
// is answered, or at once when the session ends (SIGTERM) while the box waits.
TEST_F(MenuOnAWorkstation, TheMenuEndsAfterTheUpdateBoxOrOnSigtermWhileTheBoxIsOpen) {
    for (const bool batch : {true, false}) {
        SCOPED_TRACE(batch ? "the box answered (batch)" : "SIGTERM while the box is open");
        // Both files are removed in each round. A daemon file left from the batch round would end
        // the wait below at once, and an old log could satisfy the search for the box's text.
        fs::remove(daemonOut_);
        fs::remove(root_ / "batch.log");
        ipc::ChildProcess menu(KV_MENU_PROGRAM,
                               batch ? std::vector<std::string>{"-C"} : std::vector<std::string>{});
        if (!batch) {
            // The daemon has its texts: the box is up, or about to be.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
            // The loop also stops when the menu ends or the time runs out. The check after it
            // tells a menu that closed without waiting for its box from one that is still there.
            while (!fs::exists(daemonOut_) && menu.Running() && std::chrono::steady_clock::now() < until)
                QTest::qWait(20);
            ASSERT_TRUE(menu.Running()) << "the menu did not wait for its box";
            // The daemon's file can appear just before the box opens, so a short pause makes it
            // likely that the signal meets an open box. Either way the menu has to end with code
            // 0.
            QTest::qWait(200);
            menu.Kill(SIGTERM);
        }
        const bool ended = menu.WaitForExit(Limit).has_value();
        if (!ended) { // not left behind for the next test
            menu.Kill(SIGKILL);
            menu.WaitForExit(Limit);
        }
        ASSERT_TRUE(ended) << "the menu stays after the update box";
        const ipc::ExitStatus status = *menu.Poll();
        EXPECT_TRUE(status.exited) << status.Describe();
        EXPECT_EQ(status.code, 0);
        if (batch) {
            EXPECT_NE(Cp1252ToUtf8(BatchLog()).find("Der findes en opdatering på Nodeway"), std::string::npos)
                << BatchLog();
        }
        EXPECT_TRUE(Locks().empty()) << "nobody was signed on";
    }
}
#endif

TEST_F(MenuOnAWorkstation, AWorkstationHandsANewerCentralProgramToTheDaemonAndCloses) {
    menu_ = std::make_unique<TKvMenu>();
    menu_->Start();
    ASSERT_NE(menu_->ModuleManager(), nullptr);
    // The pending update is what stops the start. The menu must not take a sign-on lock on its way
    // out, so nobody may be signed on at this point.
    EXPECT_TRUE(menu_->ModuleManager()->ProgramUpdatePending());
    EXPECT_FALSE(menu_->PopupData().IsSignedOn()) << "no sign-on: the menu closes";
    ASSERT_TRUE(RunUntil([&] { return fs::exists(daemonOut_); }));
    std::ifstream in(daemonOut_);
    std::string installer;
    int msg = 0;
    long long w = 0, l = 0;
    // The daemon's output is a row of three numbers for each message. Those with message 1027
    // carry one character each in the second number, so putting them together in order gives back
    // the installer path; the other messages are skipped.
    while (in >> msg >> w >> l)
        if (msg == 1027)
            installer += static_cast<char>(w);
    EXPECT_EQ(installer, "/nodeway/setup");
}

#ifndef KV_MENU_TEST_POSTGRES
// The menu ends when its start check fails: it runs as a child, and batch mode logs its box.
TEST_F(MenuWindow, ACorruptMenuDatabaseIsReportedInOneBoxThatLeadsWithWhatToDo) {
    {
        // The file is emptied and filled with 4096 equal bytes, which leaves no SQLite header. The
        // database file exists but cannot be read as one.
        std::ofstream garbage(base_ / "menu" / "data" / "menudb.mdb", std::ios::binary | std::ios::trunc);
        garbage << std::string(4096, '\x5a');
    }
    ipc::ChildProcess menu(KV_MENU_PROGRAM, {"-C"});
    const auto& status = menu.WaitForExit(Limit);
    ASSERT_TRUE(status.has_value()) << "the menu did not end";
    const std::string log = Cp1252ToUtf8(BatchLog());
    const std::size_t details = log.find("ODBC RETCODE");
    ASSERT_NE(details, std::string::npos) << log;
    // Either of two sentences may lead the box, depending on which step of the start meets the
    // damage: opening the database or checking its version. The test accepts both but requires one
    // of them.
    std::size_t sentence = log.find("Du kan ikke få adgang til menuprogrammets administrative database");
    if (sentence == std::string::npos)
        sentence = log.find("Menu-programmet forventer");
    ASSERT_NE(sentence, std::string::npos) << log;
    EXPECT_LT(sentence, details) << "the sentence the user can act on comes first:\n" << log;
    // The search begins one character after the first hit, so it can find only a second
    // occurrence. A second one would mean that the same failure had been reported twice.
    EXPECT_EQ(log.find("ODBC RETCODE", details + 1), std::string::npos) << "one box:\n" << log;
}
#endif

TEST_F(MenuWindow, TheMenuDatabaseClosesForARestoreAndOpensOnTheReplacedFile) {
    const fs::path file = base_ / "menu" / "data" / "menudb.mdb";
    // The copy is made before the menu starts and so before the sign-on writes its lock row. That
    // missing row is what later tells the restored file from the one the menu had open.
    fs::copy_file(file, root_ / "saved.mdb");
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    ASSERT_EQ(ReadAllLocks(*menu_->MenuDb()).size(), 1u) << "the sign-on lock";
    // The connection is closed before the rename because an open one would go on using the old
    // file, which stays alive under its open handle after its name has gone to another.
    menu_->CloseMenuDb();
    fs::rename(root_ / "saved.mdb", file);
    ASSERT_TRUE(menu_->ReopenMenuDb());
    EXPECT_TRUE(ReadAllLocks(*menu_->MenuDb()).empty()) << "the restored file, which has no lock";
}

TEST_F(MenuWindow, ALaptopWorkstationKeepsItsCaptionOnceTheMenuIsActive) {
    const fs::path central = root_ / "nodeway";
    fs::create_directories(central);
    TIniFile(base_ / "menu" / "Version.INI").WriteString("Installation", "Version", "1.4");
    // Both versions are 1.4, so the workstation has no update to fetch and the start goes on to
    // the sign-on. A higher central version would close the menu first.
    TIniFile(central / "Version.INI").WriteString("Installation", "Version", "1.4");
    TIniFile config(base_ / "CONFIG.INI");
    config.WriteString("SETUP", "nodeway", "J");
    config.WriteString("SETUP", "NodewayProgramVer", central.string());
    config.WriteString("LAPTOP", "udlaes", "E");
    ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));

    ASSERT_NO_FATAL_FAILURE(StartMenu());
    // The caption is checked only after the sign-on is complete, since a later step of the start
    // could have set the plain caption again.
    ASSERT_TRUE(RunUntil([&] { return menu_->StartDialogState() == 3; }));
    EXPECT_EQ(menu_->windowTitle().toStdString(), "Korvane - MENU - BÆRBAR");
}

TEST_F(MenuWindow, InPerUserModeEachUsersMenuRunsBesideTheOthers) {
    {
        TIniFile shared(base_ / "CONFIG.INI");
        shared.WriteString("CITRIX", "citrix", "E");
    }
    ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
    // The users' copies are taken after the shared file has its citrix setting, so each user's own
    // configuration carries it too.
    for (const char* user : {"ABC", "XYZ"}) {
        fs::create_directories(base_ / "bruger" / user);
        fs::copy_file(base_ / "CONFIG.INI", base_ / "bruger" / user / "CONFIG.INI");
    }
    ipc::ChildProcess first(KV_MENU_PROGRAM, {"-C", "/UABC"});
    // The name is given in lower case while the folder is "XYZ". The wait below looks for
    // brug_XYZ.mdb, so the menu has to bring the name to upper case.
    ipc::ChildProcess second(KV_MENU_PROGRAM, {"-C", "/Uxyz"});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit);
    // Each window is up, and each user's settings file made from the template.
    const auto up = [&] {
        // The windows are looked for by process id because a search by caption gives one window
        // and could not show that both are up.
        return ipc::WindowExists(first.Pid()) && ipc::WindowExists(second.Pid()) &&
               fs::exists(base_ / "bruger" / "ABC" / "brug_ABC.mdb") &&
               fs::exists(base_ / "bruger" / "XYZ" / "brug_XYZ.mdb");
    };
    while (!up()) {
        ASSERT_TRUE(first.Running()) << "the first user's menu ended";
        ASSERT_TRUE(second.Running()) << "the second user's menu ended";
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "a menu never opened its window";
        QTest::qWait(20);
    }
    // A menu that gives way to the other might do so just after its window opens. The pause leaves
    // time for that before both are checked again.
    QTest::qWait(200);
    for (ipc::ChildProcess* menu : {&first, &second}) {
        EXPECT_TRUE(menu->Running());
        menu->Kill(SIGTERM);
        EXPECT_TRUE(menu->WaitForExit(Limit).has_value());
    }
}

// Per-user configurations asked for, and a start without a usable name: the shared file's last
// user (DEM, straight into the last module) is not signed on; the start dialog asks who it is.
TEST_F(MenuWindow, WithoutItsPerUserNameTheMenuSignsOnNobodyBeforeTheStartDialog) {
    // These two settings would send the last user straight into evledger. They make the test
    // strict: if the menu wrongly took over DEM, a module would start as well, and the check on
    // MState below would show it.
    ASSERT_NO_FATAL_FAILURE(SetSetup("vismenu", "nej"));
    ASSERT_NO_FATAL_FAILURE(SetSetup("sidstmodul", "5"));
    {
        TIniFile shared(base_ / "CONFIG.INI");
        shared.WriteString("CITRIX", "citrix", "E");
    }
    ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
    bool asked = false;
    std::string user = "?";
    kvtest::WhenShown("TStart_Popup", [&](QWidget* window) {
        auto* dialog = static_cast<TStart_Popup*>(window);
        asked = true;
        user = dialog->cmbBruger->Text().toStdString();
        dialog->btnLuk->click();
    });
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    EXPECT_FALSE(menu_->PopupData().IsSignedOn());
    EXPECT_TRUE(Locks().empty()) << "no sign-on row under the last user's initials";
    ASSERT_TRUE(RunUntil([&] { return !menu_->isEnabled(); })) << "Luk without a sign-on ends the menu";
    EXPECT_TRUE(asked);
    EXPECT_EQ(user, "") << "no user chosen for the person";
    EXPECT_EQ(menu_->ModuleManager()->Find("evledger")->MState, 0) << "and no module started";
    EXPECT_NE(Cp1252ToUtf8(BatchLog()).find("User must be specified"), std::string::npos) << BatchLog();
}

TEST_F(MenuWindow, ASecondStartAsksTheRunningMenuToComeForward) {
    EXPECT_FALSE(ActivateRunningMenu()) << "no menu runs";
    // The endpoint takes the menu's caption, which is what the search goes by. Its id is moved
    // away from this process's own number, which a menu window in the same process would use.
    ipc::Endpoint running("Korvane - MENU", ::getpid() + 1000000);
    ASSERT_TRUE(ActivateRunningMenu());
    // ActivateRunningMenu has already answered true although nobody has read the message yet. It
    // posts and does not wait for a reply, so a busy menu cannot hold up the second start.
    running.Pump();
    const auto message =
        running.WaitForPosted([](const ipc::Message& m) { return m.msg == KV_MENUACTIVATE; }, Limit);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->wParam, 0);
    EXPECT_EQ(message->lParam, 0);
}

TEST(MenuDbVersion, OnlyVersionTwoOrInMultiUserModeAHigherOnePasses) {
    EXPECT_EQ(MenuDbVersionError(2, false), "");
    EXPECT_EQ(MenuDbVersionError(3, true), "");
    EXPECT_EQ(MenuDbVersionError(1, false),
              "Menu-programmet forventer version 2 af menu databasen, men har fundet version 1.\r\n\r\n"
              "Forsøg geninstallation eller søg assistance.");
    EXPECT_EQ(MenuDbVersionError(0, false), MenuDbVersionError(1, false)) << "0 counts as 1";
    // Version 3 is refused here but passes above with multiUser set: one user needs exactly 2,
    // while several users accept 2 or higher. Version 1 fails in both modes, with a different
    // wording.
    EXPECT_NE(MenuDbVersionError(3, false), "");
    EXPECT_NE(MenuDbVersionError(1, true).find("version 2 eller højere"), std::string::npos);
}
#endif

#ifdef KV_MENU_TEST_POSTGRES
// A server that knows the menu's user by ~/.pgpass alone: the suite has no password set, so it
// sends none, and the server's own authentication lets the menu in.
TEST_F(MenuWindow, AServerThatAuthenticatesByPgpassLetsTheMenuIn) {
    // Roles belong to the whole server and not to a schema, so the process number keeps test runs
    // at the same time from using the same one. The password has only letters and digits and needs
    // no escaping in SQL or in .pgpass.
    const std::string role = "kv_pgpass" + std::to_string(::getpid());
    const std::string password = "Pg" + std::to_string(std::random_device()()) + "pass";
    // Each call opens its own connection with the fixture's server settings. ODBC errors are not
    // raised, so a statement that fails does not stop the ones after it; a missing right shows up
    // later as a failed sign-on.
    auto asAdmin = [this](const std::vector<std::string>& statements) {
        TODBCLayer layer;
        layer.RaiseODBCErrors = false;
        ODBCdbCl admin(ODBCdbCl::Unconnected{}, layer);
        admin.DriverConnect(server_);
        for (const std::string& sql : statements)
            ODBCSTMT(admin).SQLExecDirect(sql);
    };
    // The role must exist before it can be given rights. PostgreSQL wants USAGE on the schema as
    // well as rights on its tables, and the sequences are needed where an insert draws a number
    // from one.
    asAdmin({"CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'",
             "GRANT USAGE ON SCHEMA " + schema_ + " TO " + role,
             "GRANT ALL ON ALL TABLES IN SCHEMA " + schema_ + " TO " + role,
             "GRANT ALL ON ALL SEQUENCES IN SCHEMA " + schema_ + " TO " + role});
    const std::string pgpass = (root_ / "home" / ".pgpass").string();
    // A line in .pgpass has the form host:port:database:user:password. The first four must match
    // the connection string below, or the client library finds no password to send.
    std::ofstream(pgpass) << std::getenv("KORVANE_PG_HOST") << ':' << std::getenv("KORVANE_PG_PORT") << ':'
                          << std::getenv("KORVANE_PG_DATABASE") << ':' << role << ':' << password << '\n';
    // The PostgreSQL client library ignores a .pgpass that the group or others can read, so the
    // file is cut down to its owner before the menu connects.
    fs::permissions(pgpass, fs::perms::owner_read | fs::perms::owner_write);
    {
        TIniFile config(base_ / "CONFIG.INI");
        // The string names the user but has no password, so the sign-on to the server can work
        // only through .pgpass. The search_path leads the menu's unqualified table names to this
        // test's schema.
        config.WriteString("ODBCConnectStrings", "menudb",
                           std::string("DRIVER=PostgreSQL Unicode;Server=") + std::getenv("KORVANE_PG_HOST") +
                               ";Port=" + std::getenv("KORVANE_PG_PORT") +
                               ";Database=" + std::getenv("KORVANE_PG_DATABASE") + ";Uid=" + role +
                               ";ConnSettings=SET search_path TO " + schema_);
    }
    ASSERT_TRUE(WriteIniSeal((base_ / "CONFIG.INI").string()));
    SetSetup("vislogin", visLogin_);
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    EXPECT_STREQ(menu_->PopupData().User.initialer, "DEM");
    EXPECT_EQ(Locks().size(), 1u) << "the sign-on lock, written by the .pgpass user";
    // The menu is destroyed first, while its role can still delete the sign-on row. DROP OWNED
    // then takes away the rights that were granted, because PostgreSQL refuses to drop a role that
    // still has some.
    menu_.reset();
    asAdmin({"DROP OWNED BY " + role, "DROP ROLE " + role});
}
#endif

} // namespace
} // namespace kv
