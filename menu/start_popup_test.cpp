// The start dialog on the demo base folder: its timer and result, the doors it opens and when,
// the member combos, a change of user, the administration under its locks, and the end of the
// menu when "Luk" finds no complete sign-on.
#include "menu/start_popup.h"

#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>

#include <map>

#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/controls/test_application.h"
#include "framework/forms/help_viewer.h"
#include "framework/testing/layout_check.h"
#include "framework/testing/when_shown.h"
#include "menu/admin_dialogs.h"
#include "menu/member_selection.h"
#include "menu/menu_window_fixture.h"
#include "platform/code_page.h"
#include "platform/ipc/ipc_endpoint.h"

namespace kv {
namespace {

using namespace menutest;

// Drives the dialog in two ways. ShowDialog shows it without a modal loop and hands it to the
// test, which clicks, reads controls and decides when it is destroyed; RunDialog goes through the
// menu's RunStartDialog, so the result and what the menu does with it are tested too. Checks then
// read the traces left behind: the menu's popup data, the user's own database file, the lock rows
// and the batch log.
class StartDialog : public MenuWindow {
protected:
    // Every door filled in, counting the calls.
    TAdminDialogs CountingDialogs() {
        // The lambdas write to calls_ through this, so the menu may call them only while the
        // fixture lives. A door that was not opened reads as 0, because operator[] creates the
        // entry with that value.
        TAdminDialogs dialogs;
        dialogs.userList = [this](TStart_Popup&, TMEBruger&) {
            ++calls_["userList"];
            return false;
        };
        dialogs.memberList = [this](TStart_Popup&, TMEMedlem&, std::string&) {
            ++calls_["memberList"];
            return false;
        };
        dialogs.restore = [this](TStart_Popup&) {
            ++calls_["restore"];
            return false;
        };
        dialogs.backup = [this](TStart_Popup&) { ++calls_["backup"]; };
        dialogs.lockList = [this](TStart_Popup&) { ++calls_["lockList"]; };
        return dialogs;
    }

    // The dialog shown without a modal loop, activated once.
    std::unique_ptr<TStart_Popup> ShowDialog(int focusRequest) {
        // The dialog edits the menu's popup data in place, so a test can read a choice from
        // menu_->PopupData() while the dialog is still open. The user's file is checked only after
        // the dialog is destroyed or another user is chosen.
        auto dialog = std::make_unique<TStart_Popup>(*menu_, focusRequest, menu_->PopupData());
        dialog->show();
        EXPECT_TRUE(RunUntil([&] { return dialog->Initialised(); }));
        QCoreApplication::processEvents();
        return dialog;
    }

    // Opens the dialog modally as the menu does, runs answer on it and answers its result.
    int RunDialog(int focusRequest, const std::function<void(TStart_Popup&)>& answer) {
        // The hook must be set before RunStartDialog, which does not return until the dialog is
        // closed. The cast relies on the class name given here.
        kvtest::WhenShown("TStart_Popup", [&](QWidget* window) {
            auto* dialog = static_cast<TStart_Popup*>(window);
            answer(*dialog);
            // An answer that closed the dialog itself is left alone. Otherwise "Luk" is pressed
            // here, since without it the modal loop would go on and the test would hang.
            if (dialog->isVisible() && dialog->ModalResult() == mrNone)
                dialog->btnLuk->click();
        });
        return menu_->RunStartDialog(focusRequest);
    }

    static std::vector<std::string> Items(const TKvComboBox* combo) {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
        return items;
    }

    // Takes the first item that starts with the prefix, so the prefix must be long enough to be
    // unique. The index is set before Change() so that the handler finds the new item selected. No
    // match is a non-fatal failure: the test goes on with the old selection.
    static void Choose(TKvComboBox* combo, const std::string& prefix) {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(QString::fromStdString(prefix))) {
                combo->SetItemIndex(i);
                combo->Change();
                return;
            }
        ADD_FAILURE() << "no item " << prefix;
    }

    // GoogleTest builds a new fixture for every test, so the counts start at zero each time.
    std::map<std::string, int> calls_;
};

TEST_F(StartDialog, TheTimerOpensItAfterItsWaitAndLukActivatesTheMenu) {
    // A fatal assertion inside a helper ends only that helper; ASSERT_NO_FATAL_FAILURE ends the
    // test as well. The setting and the log file are written before the menu starts.
    ASSERT_NO_FATAL_FAILURE(SetSetup("vislogin", "ja"));
    std::ofstream(base_ / "new_log.txt") << "Installeret\r\n";
    int result = -1;
    std::vector<bool> commandsWhileOpen;
    // These checks run inside the dialog's modal loop. Should the dialog not open they would be
    // skipped silently, but result would then keep its -1 and fail the comparison with
    // StartUnchanged further down.
    kvtest::WhenShown("TStart_Popup", [&](QWidget* window) {
        auto* dialog = static_cast<TStart_Popup*>(window);
        EXPECT_EQ(dialog->FocusRequest(), 0);
        // The state runs from 1, waiting for its turn, over 2, dialog open, to 3, dialog answered
        // with "Luk".
        EXPECT_EQ(menu_->StartDialogState(), 2);
        EXPECT_EQ(dialog->cmbBruger->currentText(), "DEM");
        EXPECT_TRUE(dialog->rbMedlemsniveau->Checked());
        EXPECT_EQ(dialog->ftBrugernavn->text(), "Demobruger");
        dialog->btnLuk->click();
        // click() runs the handler before it returns, so the result is already set here.
        result = dialog->ModalResult();
    });
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    EXPECT_EQ(menu_->Timer1().interval(), Timer1FirstMs);
    // The administration commands stay closed until the first dialog has been answered; the loop
    // below finds the same command enabled in state 3.
    EXPECT_FALSE(menu_->MainMenu()->findChild<QAction*>("mmnuHovedmenuAdministration")->isEnabled());
    ASSERT_TRUE(RunUntil([&] { return menu_->StartDialogState() == 1; }));
    EXPECT_EQ(menu_->Timer1().interval(), Timer1WaitMs) << "after the first tick the dialog waits its turn";
    ASSERT_TRUE(RunUntil([&] { return menu_->StartDialogState() == 3; }));
    EXPECT_EQ(result, StartUnchanged);
    for (const char* name :
         {"mmnuHovedmenuAdministration", "mmnuOpsaetnNiveau1", "mmnuOpsaetnMedlem", "mmnuOpsaetnBruger"})
        EXPECT_TRUE(menu_->MainMenu()->findChild<QAction*>(name)->isEnabled()) << name;
    EXPECT_TRUE(menu_->Picture()->Available().test(5));
    EXPECT_TRUE(menu_->MainMenu()->findChild<QAction*>("mmnuVisInstLogNy")->isEnabled());
    EXPECT_FALSE(menu_->MainMenu()->findChild<QAction*>("mmnuVisInstLogSamlet")->isEnabled())
        << "no inst_log.txt to show";
}

TEST_F(StartDialog, ClosedAnyOtherWayTheFirstDialogEndsTheMenu) {
    ASSERT_NO_FATAL_FAILURE(SetSetup("vislogin", "ja"));
    // Hiding the window closes the dialog without "Luk" and so without one of its two answers.
    kvtest::WhenShown("TStart_Popup", [](QWidget* window) { window->hide(); });
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    ASSERT_TRUE(RunUntil([&] { return !menu_->isEnabled(); })) << "the menu ends";
    EXPECT_NE(menu_->StartDialogState(), 3);
    // Shows that the way of closing ended the menu: the data is complete, so the rule about an
    // incomplete sign-on cannot be the cause.
    EXPECT_TRUE(menu_->PopupData().IsComplete()) << "a complete sign-on does not keep it";
}

TEST_F(StartDialog, WhileTheMenuWasNeverActivatedTheDialogWaitsForTheApplicationToBeActive) {
    ASSERT_NO_FATAL_FAILURE(SetSetup("vislogin", "ja"));
    bool active = false;
    // Built by hand instead of by StartMenu, because the window must stay unshown. The check set
    // on the next line lets the test decide when the application counts as active.
    menu_ = std::make_unique<TKvMenu>();
    menu_->SetApplicationActiveCheck([&] { return active; });
    ASSERT_TRUE(menu_->Start()); // not shown: never activated
    ASSERT_TRUE(RunUntil([&] { return menu_->StartDialogState() == 1; }));
    // Half a second more than one timer interval, so that at least one tick falls while the
    // application is inactive.
    QTest::qWait(Timer1WaitMs + 500);
    EXPECT_EQ(menu_->StartDialogState(), 1) << "no dialog over another program";
    EXPECT_TRUE(menu_->Timer1().isActive()) << "the timer goes on waiting";
    // Set before active changes, since the next tick may open the dialog and nothing else would
    // close it.
    kvtest::WhenShown("TStart_Popup",
                      [](QWidget* window) { static_cast<TStart_Popup*>(window)->btnLuk->click(); });
    active = true;
    ASSERT_TRUE(RunUntil([&] { return menu_->StartDialogState() == 3; }));
}

TEST_F(StartDialog, MenuCommandsAndAModulesHandBackOpenItWithTheirFocusRequest) {
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    std::vector<int> focus;
    std::vector<int> nested;
    // Used for every opening in this test. From within the open dialog it asks for another one;
    // that call must answer 0 at once, or the test would be caught in a second modal loop.
    const auto answer = [&](QWidget* window) {
        auto* dialog = static_cast<TStart_Popup*>(window);
        focus.push_back(dialog->FocusRequest());
        nested.push_back(menu_->RunStartDialog(0));
        dialog->btnLuk->click();
    };
    for (const char* name :
         {"mmnuOpsaetnBruger", "mmnuOpsaetnNiveau1", "mmnuOpsaetnMedlem", "mmnuHovedmenuAdministration"}) {
        // The hook is set anew before each command, as each one opens a new dialog.
        kvtest::WhenShown("TStart_Popup", answer);
        menu_->MainMenu()->findChild<QAction*>(name)->trigger();
    }
    // In the order of the commands above: sfUser, sfLevel, sfMember and sfNone.
    EXPECT_EQ(focus, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(nested, (std::vector<int>{0, 0, 0, 0})) << "no second dialog over an open one";

    kvtest::WhenShown("TStart_Popup", answer);
    QTest::keyClick(menu_.get(), Qt::Key_Escape);
    ASSERT_EQ(focus.size(), 5u) << "Escape on the active menu opens the dialog";
    EXPECT_EQ(focus.back(), 0);

    // "menu1" in a module's stop file asks for the dialog by KV_SHOWADMIN 401.
    kvtest::WhenShown("TStart_Popup", answer);
    // The sender's number is moved away from this process's own id, because the test plays both
    // the module and the menu that receives the message.
    ipc::Endpoint module("kvmodul", ::getpid() + 1000000);
    ASSERT_TRUE(module.Post(::getpid(), KV_SHOWADMIN, 401, 0));
    // The message arrives through the event loop, so the loop must run before the dialog can open.
    // The 401 reaches the dialog as focus request 0.
    ASSERT_TRUE(RunUntil([&] { return focus.size() == 6; }));
    EXPECT_EQ(focus.back(), 0);
    EXPECT_TRUE(menu_->isEnabled());
}

TEST_F(StartDialog, TheHelpItemsOpenTheMenusHelpContentsAndFinder) {
    const fs::path help = base_ / "menu" / "HELP" / "menu";
    fs::create_directories(help);
    std::ofstream(help / "index.html") << "<p>Menu</p>";
    // The word looked for below stands only in this page's title, so finding it proves that the
    // finder read the title.
    std::ofstream(help / "536871104.html") << "<html><head><title>Medlemmer</title></head></html>";
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    menu_->MainMenu()->findChild<QAction*>("mmnuHjaelpIndhold")->trigger();
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->Page(), help / "index.html");
    menu_->MainMenu()->findChild<QAction*>("mmnuHjaelpSoeg")->trigger();
    EXPECT_EQ(HelpWindow()->Page(), fs::path());
    EXPECT_NE(HelpWindow()->toPlainText().indexOf("Medlemmer"), -1);
    HelpWindow()->close();
}

TEST_F(StartDialog, LukGivesFiveWhenNothingChangedAndOneWhenOnlyTheLevelDid) {
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    EXPECT_EQ(RunDialog(0, [](TStart_Popup&) {}), StartUnchanged);
    // The dialog opened at member level, so choosing "V" is a real change. It is also stored,
    // which is why the next run starts at "V".
    EXPECT_EQ(RunDialog(0, [](TStart_Popup& d) { d.rbVejlederniveau->Click(); }), StartChanged);
    EXPECT_STREQ(menu_->PopupData().User.defaultniveau, "V");
    EXPECT_STREQ(UserRow("DEM").BRU_DEFAULTNIVEAU, "V") << "the level is stored back in the user's own file";
    // Two clicks, but the level goes from V to E and back to V. The result depends on how the data
    // differs from its state at opening, not on whether a control was used.
    EXPECT_EQ(RunDialog(0,
                        [](TStart_Popup& d) {
                            d.rbMedlemsniveau->Click();
                            d.rbVejlederniveau->Click();
                        }),
              StartUnchanged)
        << "back where it started";
    EXPECT_TRUE(menu_->isEnabled());
}

TEST_F(StartDialog, AFocusRequestOrAnEmptyDoorKeepsTheAdministrationButtonsDisabled) {
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    menu_->SetAdminDialogs(CountingDialogs());
    struct Case {
        int focus;
        bool enabled;
    };
    // The hundreds do not count as a focus request: 400 mod 100 is 0, so the buttons are enabled
    // as for 0. Requests 1 to 3 disable them although every door is filled in.
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{3, false}, Case{400, true}}) {
        std::unique_ptr<TStart_Popup> dialog = ShowDialog(c.focus);
        for (TKvButton* button :
             {dialog->btnBruger, dialog->btnMedlem, dialog->btnIndlaes, dialog->btnUdlaes})
            EXPECT_EQ(button->isEnabled(), c.enabled)
                << "focus " << c.focus << " " << button->objectName().toStdString();
        EXPECT_TRUE(dialog->btnadgang->isEnabled()) << "the lock list is a multi-user installation's";
    }
    // A door left out is an empty std::function. The focus request is 0 here, so only the doors
    // decide, and each button follows its own.
    TAdminDialogs partial;
    partial.restore = [](TStart_Popup&) { return false; };
    menu_->SetAdminDialogs(partial);
    std::unique_ptr<TStart_Popup> dialog = ShowDialog(0);
    EXPECT_TRUE(dialog->btnIndlaes->isEnabled());
    for (TKvButton* button : {dialog->btnBruger, dialog->btnMedlem, dialog->btnUdlaes, dialog->btnadgang})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString() << " has no dialog yet";
}

TEST_F(StartDialog, MultiUserNodewayAndTheNationalMarkerDecideWhatIsOffered) {
    ASSERT_NO_FATAL_FAILURE(SetSetup("flerbruger", "N"));
    ASSERT_NO_FATAL_FAILURE(SetSetup("nodeway", "J"));
    // One byte is enough: the test only needs the file to exist.
    std::ofstream(base_ / "qv_ap").put('\n');
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    // With every door filled in, a disabled button below must come from the setup values.
    // btnBruger is the counter-check that stays enabled.
    menu_->SetAdminDialogs(CountingDialogs());
    std::unique_ptr<TStart_Popup> dialog = ShowDialog(0);
    EXPECT_FALSE(dialog->btnadgang->isVisible());
    EXPECT_FALSE(dialog->btnadgang->isEnabled());
    EXPECT_FALSE(dialog->btnIndlaes->isEnabled()) << "a Nodeway workstation is backed up centrally";
    EXPECT_FALSE(dialog->btnUdlaes->isEnabled());
    EXPECT_TRUE(dialog->btnBruger->isEnabled());
    EXPECT_TRUE(dialog->rbLandsniveau->isVisible());
    dialog.reset();
    fs::remove(base_ / "qv_ap");
    // The same menu is still running, so the marker is looked up again for each new dialog.
    dialog = ShowDialog(0);
    EXPECT_FALSE(dialog->rbLandsniveau->isVisible())
        << "without the marker file the national level is hidden";
}

TEST_F(StartDialog, MembersAreListedByNumberAndByNameAndALowerCaseNumberCanBeChosen) {
    // The literal is split because a hex escape takes all hex digits that follow: "\xC5brink"
    // would read the b as part of the number. "B\xF8gely" below needs no split, since g is no hex
    // digit.
    ASSERT_NO_FATAL_FAILURE(AddMember("2002", "\xC5"
                                              "brink"));
    ASSERT_NO_FATAL_FAILURE(AddMember("1500", ""));
    ASSERT_NO_FATAL_FAILURE(AddMember("ab7", "B\xF8gely"));
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    std::unique_ptr<TStart_Popup> dialog = ShowDialog(0);
    // The number stored as "ab7" is shown in capitals and sorts after the digits.
    EXPECT_EQ(Items(dialog->cmbMedlem),
              (std::vector<std::string>{"1001\tDemogården", "1500\t", "2002\tÅbrink", "AB7\tBøgely"}));
    EXPECT_EQ(Items(dialog->cmbMedlemsnavn),
              (std::vector<std::string>{"AB7\t*Bøgely", "1001\t*Demogården", "2002\t*Åbrink", "1500\t* "}))
        << "by name, a nameless member last";
    EXPECT_EQ(dialog->cmbMedlem->currentText(), "1001\tDemogården");
    // The two lists are sorted differently, so the positions differ for one member and only the Id
    // can be compared.
    EXPECT_EQ(dialog->cmbMedlemsnavn->Id(), dialog->cmbMedlem->Id()) << "both show the same member";

    Choose(dialog->cmbMedlem, "AB7");
    EXPECT_STREQ(menu_->PopupData().Member.medlemnummer, "ab7") << "the row is taken, not the combo's text";
    EXPECT_STREQ(menu_->PopupData().User.defaultmedlem, "ab7");
    EXPECT_EQ(dialog->cmbMedlemsnavn->currentText(), "AB7\t*Bøgely");
    Choose(dialog->cmbMedlemsnavn, "2002");
    EXPECT_STREQ(menu_->PopupData().Member.medlemnummer, "2002");
    EXPECT_EQ(dialog->cmbMedlem->currentText(), "2002\tÅbrink");
    EXPECT_TRUE(dialog->UserDirty());
    // Destroys the dialog first, as the row read next is written when it goes.
    dialog.reset();
    EXPECT_STREQ(UserRow("DEM").BRU_DEFAULTMEDLEM, "2002") << "stored back when the dialog went";
}

TEST_F(StartDialog, AWorkstationOffersTheSelectedMembersOnly) {
    ASSERT_NO_FATAL_FAILURE(AddMember("2002", "Anden"));
    ASSERT_NO_FATAL_FAILURE(AddMember("3003", "Tredje"));
    // Three lines, the last without a line end. The first is skipped, which leaves 2002 and 3003,
    // so an unterminated last line must still count.
    std::ofstream(base_ / "bruger" / "DEM.sel", std::ios::binary) << "1001\r\n2002\r\n3003";
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    EXPECT_EQ(Items(ShowDialog(0)->cmbMedlem).size(), 3u) << "an ordinary installation offers every member";
    SetInstallationKind(3);
    EXPECT_EQ(Items(ShowDialog(0)->cmbMedlem), (std::vector<std::string>{"2002\tAnden", "3003\tTredje"}))
        << "the first line is never a member";
    // The file ended in "3003" without a line break, so the new number must start a line of its
    // own. Run together as "30031001" it would match no member, and the list would shrink to one
    // instead of growing to 2002, 3003 and 1001.
    AppendMemberSelection("DEM", "1001");
    EXPECT_EQ(MemberSelection().Count(), 1);
    EXPECT_EQ(Items(ShowDialog(0)->cmbMedlem).size(), 3u);
    AppendMemberSelection("XYZ", "1001");
    EXPECT_EQ(MemberSelection().Count(), 0) << "no file of the user: nothing written";
    EXPECT_FALSE(fs::exists(base_ / "bruger" / "XYZ.sel"));
}

TEST_F(StartDialog, ChangingTheUserStoresTheOldUsersChangesAndMovesTheSignOnLock) {
    ASSERT_NO_FATAL_FAILURE(AddMember("2002", "Anden"));
    ASSERT_NO_FATAL_FAILURE(AddUser("ABC", "Anne Bodil", "E", "2002"));
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    std::unique_ptr<TStart_Popup> dialog = ShowDialog(0);
    EXPECT_EQ(Items(dialog->cmbBruger), (std::vector<std::string>{"ABC", "DEM"}));
    // Leaves an unsaved change on DEM, so that the change of user has something to store.
    dialog->rbVejlederniveau->Click();
    Choose(dialog->cmbBruger, "ABC");
    EXPECT_STREQ(UserRow("DEM").BRU_DEFAULTNIVEAU, "V") << "the old user's change went to his file first";
    EXPECT_STREQ(menu_->PopupData().User.initialer, "ABC");
    EXPECT_STREQ(menu_->PopupData().Member.medlemnummer, "2002") << "the new user's default member";
    EXPECT_EQ(dialog->ftBrugernavn->text(), "Anne Bodil");
    // ABC was added with level "E", while DEM had just been set to "V", so the button follows the
    // new user's record.
    EXPECT_TRUE(dialog->rbMedlemsniveau->Checked());
    const std::vector<TLockRow> locks = Locks();
    // One row, not two: the lock of DEM was released when the one of ABC was taken.
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_STREQ(locks[0].ADG_BRUGER, "ABC");
    EXPECT_EQ(TIniFile(base_ / "CONFIG.INI").ReadString("SETUP", "sidstbruger", ""), "ABC");
}

TEST_F(StartDialog, AChosenUserWhoseFileCannotBeReadLeavesTheOldUserSignedOn) {
    // The combo offers this user although the file holds no database; the error shows only when
    // the user is chosen.
    std::ofstream(UserFile("XYZ"), std::ios::binary) << "no database";
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    std::unique_ptr<TStart_Popup> dialog = ShowDialog(0);
    Choose(dialog->cmbBruger, "XYZ");
    EXPECT_EQ(dialog->cmbBruger->currentText(), "DEM");
    EXPECT_STREQ(menu_->PopupData().User.initialer, "DEM");
    const std::vector<TLockRow> locks = Locks();
    ASSERT_EQ(locks.size(), 1u) << "the new user's lock is taken back";
    EXPECT_STREQ(locks[0].ADG_BRUGER, "DEM");
    // Zeroed first, so that a read without a row leaves empty initials and fails the check instead
    // of comparing garbage.
    TRec_OPSDB_BRUGER working{};
    WithFile(base_ / "admin" / "opsdb.mdb",
             [&](ODBCdbCl& db) { ODBCSTMT(db).SQLSelect(OPSDB_BRUGER, &working, ""); });
    EXPECT_STREQ(working.BRU_INITIALER, "DEM") << "the working database is the old user's again";
}

TEST_F(StartDialog, AUserLockedElsewhereCannotBeChosen) {
    ASSERT_NO_FATAL_FAILURE(AddUser("ABC", "Anne Bodil", "V", ""));
    {
        // Plays another workstation. LaasFag answers false when the lock was obtained, and the row
        // stays in the table after both objects are gone, as the count of two at the end shows.
        ODBCdbCl db("menudb", "admin", "", ODBCLayer());
        TAdgang other(db, {true, false}, MenuLockModule, 'B', "ABC", "ABC", "Aktiv",
                      {2026, 1, 1, 8, 0, 0, 0});
        ASSERT_FALSE(other.LaasFag());
    }
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    std::unique_ptr<TStart_Popup> dialog = ShowDialog(0);
    Choose(dialog->cmbBruger, "ABC");
    EXPECT_EQ(dialog->cmbBruger->currentText(), "DEM") << "the combo returns to the current user";
    EXPECT_STREQ(menu_->PopupData().User.initialer, "DEM");
    EXPECT_EQ(menu_->PendingMessage(), "Bruger \"ABC\" er allerede låst, ønsker du at bryde låsen?")
        << "asked at the menu's next activation";
    // The foreign row for ABC and the own sign-on row for DEM: the refused choice neither added
    // nor removed a lock.
    EXPECT_EQ(Locks().size(), 2u);
}

TEST_F(StartDialog, RestoreBackupAndTheLockListRunUnderTheirLocks) {
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    TAdminDialogs dialogs = CountingDialogs();
    std::vector<TLockRow> during;
    // Replaces the counting door so that the lock rows are read while the backup dialog runs, the
    // only time the database lock is there.
    dialogs.backup = [&](TStart_Popup&) {
        ++calls_["backup"];
        during = Locks();
    };
    menu_->SetAdminDialogs(dialogs);
    std::unique_ptr<TStart_Popup> dialog = ShowDialog(0);
    dialog->btnUdlaes->click();
    EXPECT_EQ(calls_["backup"], 1);
    ASSERT_EQ(during.size(), 2u) << "the sign-on row and the database lock";
    EXPECT_STREQ(during[1].ADG_EMNE, "D");
    EXPECT_EQ(Locks().size(), 1u) << "the database lock goes with the dialog";

    {
        // Two rows held by XYZ: subject 'A' on the access control, and subject 'E' for member 1001
        // under module number 3. They are added only now, so the first backup above ran without
        // foreign locks.
        ODBCdbCl db("menudb", "admin", "", ODBCLayer());
        TAdgang access(db, {true, false}, MenuLockModule, 'A', "", "XYZ", "Redigering",
                       {2026, 1, 1, 8, 0, 0, 0});
        ASSERT_FALSE(access.LaasFag());
        TAdgang other(db, {true, false}, 3, 'E', "1001", "XYZ", "Aktiv", {2026, 1, 1, 8, 0, 0, 0});
        ASSERT_FALSE(other.LaasFag());
    }
    dialog->btnIndlaes->click();
    dialog->btnUdlaes->click();
    EXPECT_EQ(calls_["restore"], 0) << "another user's locks keep the backup closed";
    // Still the 1 from the first click; the second was refused before the door was reached.
    EXPECT_EQ(calls_["backup"], 1);
    dialog->btnadgang->click();
    EXPECT_EQ(calls_["lockList"], 0) << "batch mode answers the question No";
    // The log is written in code page 1252 and the literals here are UTF-8, so "æ" and "å" would
    // not match without the conversion.
    const std::string log = Cp1252ToUtf8(BatchLog());
    EXPECT_NE(log.find("Indlæsning af Sikkerhedskopi kan ikke foretages"), std::string::npos) << log;
    EXPECT_NE(log.find("Adgangskontrollen er låst af en anden bruger"), std::string::npos) << log;
    // The own sign-on row plus the two of XYZ.
    EXPECT_EQ(Locks().size(), 3u) << "nothing of the own left behind";
}

TEST_F(StartDialog, LukWithoutACompleteSignOnClosesTheRunningModulesThenEndsTheMenu) {
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    QTest::mouseClick(menu_->Picture(), Qt::LeftButton, {}, Centre(5));
    TModule* module = menu_->ModuleManager()->Find("evledger");
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(RunUntil([&] { return module->MState == 2; }));
    // The sign-on row and the one of the module just started.
    ASSERT_EQ(Locks().size(), 2u);
    // As a module's member request would: the member is gone, level E stays.
    RunDialog(3, [](TStart_Popup& d) { d.CallerData().Member = TMEMedlem{}; });
    // The callback emptied the member in the menu's own data, and RunDialog then pressed "Luk" on
    // a sign-on that was no longer complete.
    EXPECT_FALSE(menu_->isEnabled()) << "the menu ends";
    EXPECT_EQ(module->MState, 0);
    ASSERT_TRUE(module->Process != nullptr);
    const auto& status = module->Process->WaitForExit(Limit);
    ASSERT_TRUE(status.has_value()) << "the module was closed first";
    // Exit code 0 means that the module ended by itself and was not killed.
    EXPECT_EQ(status->code, 0);
    // The sign-on row, subject 'B', may or may not be there still at this point; both are
    // accepted. The size is tested before the row is read, so an empty list is not indexed.
    EXPECT_TRUE(Locks().empty() || (Locks().size() == 1 && Locks()[0].ADG_EMNE[0] == 'B'))
        << "the module's lock is gone";
}

TEST_F(StartDialog, RendersTheSignedOnDialog) {
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    menu_->SetAdminDialogs(CountingDialogs());
    // A new dialog is built for each scale, so that its layout is made at that scale. A failed
    // ASSERT in the lambda ends only that round.
    kvtest::AtEachScale([&](int percent) {
        std::unique_ptr<TStart_Popup> dialog = ShowDialog(0);
        const auto* bar = dialog->findChild<QMenuBar*>("mmnuAdministation");
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->width(), dialog->width());
        // The disabled ftBrugernavn shows the user's name.
        kvtest::SaveCheckedPicture(dialog.get(), KV_MENU_RENDER_DIR,
                                   kvtest::PictureAtScale("tstart_popup.png", percent));
    });
}

} // namespace
} // namespace kv
