// The menu on the demo base folder with the administration wired in: the start dialog's buttons
// open the user list, the member list and the backup, the menu database is open again after the
// backup, and after a restore the menu ends without writing what it held over the restored files;
// no restore runs under a module the menu started, and no member is deleted while one works on it.
#include "menu/admin_dialog_set.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include <utime.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_rc_box.h"
#include "framework/core/member_lookups.h"
#include "framework/testing/pending_exit_reset.h"
#include "framework/testing/when_shown.h"
#include "menu/admin_test_support.h"
#include "menu/backup_dialogs.h"
#include "menu/demo_base_folder.h"
#include "menu/kv_menu.h"
#include "menu/lock_register.h"
#include "menu/member_list.h"
#include "menu/module_manager.h"
#include "menu/start_popup.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class AdminDialogSet : public AdminFixture {
protected:
    // A menu that ended leaves its end pending.
    kvtest::PendingExitReset pendingExit_;

    void TearDown() override {
        menu_.reset();
        AdminFixture::TearDown();
    }

    void StartMenu() {
        menu_ = std::make_unique<TKvMenu>();
        menu_->SetAdminDialogs(MenuAdminDialogs());
        ASSERT_TRUE(menu_->Start());
        menu_->show();
    }

    // Runs the item of the menu bar, as a click on it does.
    void Choose(const char* item) {
        auto* action = menu_->MainMenu()->findChild<QAction*>(item);
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }

    // The backup or restore dialog answered with the folder and OK.
    template <class Dialog>
    void RunWhenShown(const char* className, const fs::path& folder, std::vector<bool> boxes) {
        kvtest::WhenShown(className, [this, folder, boxes](QWidget* w) {
            auto* dialog = static_cast<Dialog*>(w);
            dialog->FolderField()->setText(QString::fromStdString(folder.string()));
            AnswerBoxes(boxes);
            dialog->btnOKClick();
        });
    }

    // Runs fn on a connection of the test's own to a database file of the base.
    static void WithFile(const fs::path& file, const std::function<void(ODBCdbCl&)>& fn) {
        TODBCLayer layer;
        ODBCdbCl db(ODBCdbCl::Unconnected{}, layer);
        db.DriverConnect(SQLiteConnectString(file));
        ASSERT_TRUE(db.Succeeded()) << file;
        fn(db);
    }

    // Level and default member of a settings file's user row.
    std::pair<std::string, std::string> LevelAndMember(const fs::path& file) {
        TRec_OPSDB_BRUGER row{};
        WithFile(file, [&](ODBCdbCl& db) { ODBCSTMT(db).SQLSelect(OPSDB_BRUGER, &row, ""); });
        return {row.BRU_DEFAULTNIVEAU, row.BRU_DEFAULTMEDLEM};
    }

    // Takes a backup into target_ in the start dialog at the menu's start, then sets the level to
    // Vejleder: the settings files hold "V" where the backup holds "E", each older than the backup,
    // so that a restore asks nothing.
    void StartAfterABackupAndALevelChange() {
        fs::create_directories(target_);
        kvtest::WhenShown("TStart_Popup", [this](QWidget* w) {
            auto* start = static_cast<TStart_Popup*>(w);
            RunWhenShown<TSikUd_ME_udlaes>("TSikUd_ME_udlaes", target_, {true, true});
            start->btnUdlaesClick();
            start->rbVejlederniveau->Click();
            start->btnLuk->click();
        });
        ASSERT_NO_FATAL_FAILURE(StartMenu());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu_->StartDialogState() == 3; }, 30000));
        for (const fs::path& file : settings_) {
            ASSERT_EQ(LevelAndMember(file), (std::pair<std::string, std::string>{"V", "1001"})) << file;
            const struct utimbuf past { 1000000000, 1000000000 };
            ASSERT_EQ(::utime(file.c_str(), &past), 0); // older than the copy: no question
        }
    }

    // Starts the demonstration module from the menu (Hovedmenu → Evledger (demo) → its first
    // item); it hands the user to the Administration and stays resident. administer runs in the
    // start dialog that the hand-back opens.
    void AdministerBesideAResidentModule(const std::function<void(TStart_Popup&)>& administer) {
        menu_->SetApplicationActiveCheck([] { return true; });
        bool administered = false;
        kvtest::WhenShown("TStart_Popup", [&](QWidget* w) {
            administer(*static_cast<TStart_Popup*>(w));
            administered = true;
        });
        SetEnv("KORVANE_KVMODUL_OPTION", "resident");
        QAction* module = menu_->FindMainMenu(5);
        ASSERT_TRUE(module != nullptr && module->menu() != nullptr && !module->menu()->actions().empty());
        module->menu()->actions().front()->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return administered; }, 30000))
            << "the module's hand-back opens it";
        running_ = menu_->ModuleManager()->Find("evledger");
        ASSERT_NE(running_, nullptr);
        EXPECT_EQ(running_->MState, 3) << "resident";
        EXPECT_TRUE(running_->Process && running_->Process->Running());
    }

    void CloseTheModule() {
        menu_->ModuleManager()->CloseAllModules();
        EXPECT_TRUE(QTest::qWaitFor([&] { return running_->MState == 0; }, 30000));
    }

    std::unique_ptr<TKvMenu> menu_;
    const fs::path target_ = root_ / "usb";
    const TModule* running_ = nullptr;
    // The user's settings file and the working settings database.
    const fs::path settings_[2] = {base_ / "bruger" / "brug_DEM.mdb", base_ / "admin" / "opsdb.mdb"};
};

TEST_F(AdminDialogSet, TheStartDialogsButtonsOpenTheAdministration) {
    const fs::path target = root_ / "usb";
    fs::create_directories(target);
    std::vector<std::string> opened;
    const auto closeWith = [&opened](const char* name) {
        kvtest::WhenShown(name, [&opened, name](QWidget* w) {
            opened.emplace_back(name);
            static_cast<TKvBasisForm*>(w)->SetModalResult(mrOk);
        });
    };
    kvtest::WhenShown("TStart_Popup", [&](QWidget* w) {
        auto* start = static_cast<TStart_Popup*>(w);
        EXPECT_TRUE(start->btnBruger->isEnabled());
        EXPECT_TRUE(start->btnMedlem->isEnabled());
        EXPECT_TRUE(start->btnUdlaes->isEnabled());
        closeWith("TTBrugerListe");
        start->btnBrugerClick();
        closeWith("TTMedlemliste");
        start->btnMedlemClick();
        kvtest::WhenShown("TSikUd_ME_udlaes", [&](QWidget* d) {
            auto* backup = static_cast<TSikUd_ME_udlaes*>(d);
            opened.emplace_back("TSikUd_ME_udlaes");
            backup->FolderField()->setText(QString::fromStdString(target.string()));
            AnswerBoxes({true, true});
            backup->btnOKClick();
        });
        start->btnUdlaesClick();
        EXPECT_TRUE(menu_->MenuDb()->Succeeded()) << "open again after the backup";
        EXPECT_GE(start->MemberBuffer().RecCount(), 1) << "the members read again";
        start->btnLuk->click();
    });
    menu_ = std::make_unique<TKvMenu>();
    menu_->SetAdminDialogs(MenuAdminDialogs());
    ASSERT_TRUE(menu_->Start());
    menu_->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu_->StartDialogState() == 3; }, 30000));
    EXPECT_EQ(opened, (std::vector<std::string>{"TTBrugerListe", "TTMedlemliste", "TSikUd_ME_udlaes"}));
    EXPECT_TRUE(fs::exists(target / "korvanew.zip"));
    EXPECT_TRUE(menu_->MenuDb()->Succeeded());
}

// The level is changed after the backup; the restore puts the old one back in the user's file and
// the working settings database. The user then goes on in the menu, choosing another member and
// ending with Afslut: what the menu held from before the restore must not come back in the files.
TEST_F(AdminDialogSet, AfterARestoreTheMenuEndsWithoutWritingItsOldRecordsOverTheRestoredFiles) {
    const fs::path menuDb = base_ / "menu" / "data" / "menudb.mdb";
    WithFile(menuDb, [](ODBCdbCl& db) {
        TRec_MENUDB_MEDLEM member{};
        std::strcpy(member.MED_MEDLEMNUMMER, "2002");
        std::strcpy(member.MED_NAVN, "Nabog\xE5rden");
        member.MED_OPTID = {2026, 1, 1, 12, 0, 0, 0};
        ASSERT_EQ(ODBCSTMT(db).SQLInsert(MENUDB_MEDLEM, &member), 0);
    });
    ASSERT_NO_FATAL_FAILURE(StartAfterABackupAndALevelChange());

    bool endedWithTheDialog = false;
    kvtest::WhenShown("TStart_Popup", [&](QWidget* w) {
        auto* start = static_cast<TStart_Popup*>(w);
        RunWhenShown<TSikInd_ME_indlaes>("TSikInd_ME_indlaes", target_, {true});
        start->btnIndlaesClick();
        endedWithTheDialog = start->ModalResult() != mrNone;
        if (endedWithTheDialog)
            return;
        for (int i = 0; i < start->cmbMedlem->count(); ++i)
            if (start->cmbMedlem->itemText(i).startsWith("2002")) {
                start->cmbMedlem->SetItemIndex(i);
                start->cmbMedlem->Change();
            }
        start->btnLuk->click();
    });
    ASSERT_NO_FATAL_FAILURE(Choose("mmnuHovedmenuAdministration"));
    QCoreApplication::processEvents();
    if (menu_->isEnabled()) {
        ASSERT_NO_FATAL_FAILURE(Choose("mmnuHovedmenuAfslut"));
    }

    EXPECT_TRUE(endedWithTheDialog) << "the restart the box asks for: the menu ends";
    EXPECT_FALSE(menu_->isEnabled());
    EXPECT_EQ(Boxes().back(), "Sikkerhedskopien er indlæst. Genstart af menu-prgrammet er nu nødvendig");
    for (const fs::path& file : settings_)
        EXPECT_EQ(LevelAndMember(file), (std::pair<std::string, std::string>{"E", "1001"}))
            << file << ": as at the backup";
    int members = 0;
    WithFile(menuDb, [&](ODBCdbCl& db) {
        TRec_MENUDB_MEDLEM row{};
        ODBCSTMT stmt(db);
        for (RETCODE rc = stmt.SQLSelect(MENUDB_MEDLEM, &row, ""); rc == 0 || rc == 1; rc = stmt.SQLFetch())
            ++members;
    });
    EXPECT_EQ(members, 2) << "the restored member table";
}

// On a multi-user base DEM takes a backup, which holds the rows of its moment: DEM's sign-on and
// the backup's own lock. JEN signs on later and restores it: the restored menu database keeps the
// locks of the restore's moment, so that once JEN's menu has ended no row keeps anyone out.
TEST_F(AdminDialogSet, ARestoreNeverBringsBackTheLockRowsOfTheBackupsMoment) {
    ASSERT_NO_FATAL_FAILURE(Configure("SETUP", "flerbruger", "J"));
    ASSERT_NO_FATAL_FAILURE(StartAfterABackupAndALevelChange());
    const fs::path jen = base_ / "bruger" / "brug_JEN.mdb";
    ASSERT_TRUE(fs::copy_file(base_ / "bruger" / "brug_DEM.mdb", jen));
    WithFile(jen, [](ODBCdbCl& db) {
        ASSERT_EQ(ODBCSTMT(db).SQLExecDirect("UPDATE OPSDB_BRUGER SET BRU_INITIALER = 'JEN'"), 0);
    });
    const fs::path menuDb = base_ / "menu" / "data" / "menudb.mdb";
    const auto locks = [&] {
        std::vector<std::string> rows;
        WithFile(menuDb, [&](ODBCdbCl& db) {
            for (const TLockRow& row : ReadAllLocks(db))
                rows.push_back(std::string(row.ADG_EMNE) + " " + row.ADG_BRUGER + " " + row.ADG_TYPE);
        });
        return rows;
    };

    std::vector<std::string> afterTheRestore;
    kvtest::WhenShown("TStart_Popup", [&](QWidget* w) {
        auto* start = static_cast<TStart_Popup*>(w);
        for (int i = 0; i < start->cmbBruger->count(); ++i)
            if (start->cmbBruger->itemText(i) == "JEN") {
                start->cmbBruger->SetItemIndex(i);
                start->cmbBruger->Change();
            }
        ASSERT_STREQ(start->CallerData().User.initialer, "JEN");
        kvtest::WhenShown("TSikInd_ME_indlaes", [&](QWidget* d) {
            auto* dialog = static_cast<TSikInd_ME_indlaes*>(d);
            dialog->FolderField()->setText(QString::fromStdString(target_.string()));
            AnswerBoxes({true, true, true, true, true});
            dialog->btnOKClick();
            afterTheRestore = locks();
        });
        start->btnIndlaesClick();
    });
    ASSERT_NO_FATAL_FAILURE(Choose("mmnuHovedmenuAdministration"));
    EXPECT_EQ(Boxes().back().rfind("Sikkerhedskopien er indlæst.", 0), 0u)
        << ::testing::PrintToString(Boxes());
    EXPECT_EQ(afterTheRestore, (std::vector<std::string>{"B JEN Aktiv", "D JEN Sikkerhedskopi ind"}))
        << "the locks of the restore's moment, none of the backup's";
    menu_.reset();
    EXPECT_EQ(locks(), std::vector<std::string>{}) << "nothing keeps anyone out once JEN's menu has ended";
}

struct RefusalUnderModuleCase {
    const char* name;
    const char* flerbruger;
    const char* refusal;
    friend void PrintTo(const RefusalUnderModuleCase& c, std::ostream* os) { *os << c.name; }
};

class RestoreWhileAModuleRuns : public AdminDialogSet,
                                public ::testing::WithParamInterface<RefusalUnderModuleCase> {};

// The module hands the user to the Administration and stays resident, holding the property files
// it writes back when it closes. The restore is refused, the files keep what they hold, and the
// menu goes on beside the module. Without multi-user mode no lock tells of the module: the menu
// names it; with it the module's lock refuses the restore.
TEST_P(RestoreWhileAModuleRuns, IsRefusedAndTheFilesKeepWhatTheyHold) {
    ASSERT_NO_FATAL_FAILURE(Configure("SETUP", "flerbruger", GetParam().flerbruger));
    ASSERT_NO_FATAL_FAILURE(StartAfterABackupAndALevelChange());

    // The restore dialog, answered with the backup's folder should it open.
    TAdminDialogs dialogs = MenuAdminDialogs();
    dialogs.restore = [this, restore = dialogs.restore](TStart_Popup& owner) {
        RunWhenShown<TSikInd_ME_indlaes>("TSikInd_ME_indlaes", target_, {true});
        return restore(owner);
    };
    menu_->SetAdminDialogs(std::move(dialogs));
    bool endedWithTheDialog = true;
    ASSERT_NO_FATAL_FAILURE(AdministerBesideAResidentModule([&](TStart_Popup& start) {
        AnswerBoxes({true});
        start.btnIndlaesClick();
        endedWithTheDialog = start.ModalResult() != mrNone;
        if (!endedWithTheDialog)
            start.btnLuk->click();
    }));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), GetParam().refusal);
    EXPECT_FALSE(endedWithTheDialog) << "the menu goes on";
    EXPECT_TRUE(menu_->isEnabled());
    for (const fs::path& file : settings_)
        EXPECT_EQ(LevelAndMember(file).first, "V") << file << ": nothing restored";

    CloseTheModule();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RestoreWhileAModuleRuns,
    ::testing::Values(
        RefusalUnderModuleCase{
            "SingleUser", "N",
            "Sikkerhedskopien kan ikke indlæses, mens Evledger (demo) kører. Afslut Evledger "
            "(demo) først."},
        RefusalUnderModuleCase{
            "MultiUser", "J",
            "Indlæsning af Sikkerhedskopi kan ikke foretages, da en bruger har låsninger i "
            "databasen"}),
    ::testing::PrintToStringParamName());

class BackupWhileAModuleRuns : public AdminDialogSet,
                               public ::testing::WithParamInterface<RefusalUnderModuleCase> {};

// The resident module holds the property files open and may write them while the backup copies
// them: the backup is refused and writes nothing, and the menu goes on beside the module.
TEST_P(BackupWhileAModuleRuns, IsRefusedAndWritesNothing) {
    ASSERT_NO_FATAL_FAILURE(Configure("SETUP", "flerbruger", GetParam().flerbruger));
    fs::create_directories(target_);
    kvtest::WhenShown("TStart_Popup", [](QWidget* w) { static_cast<TStart_Popup*>(w)->btnLuk->click(); });
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu_->StartDialogState() == 3; }, 30000));

    // The backup dialog, answered with the folder should it open.
    TAdminDialogs dialogs = MenuAdminDialogs();
    dialogs.backup = [this, backup = dialogs.backup](TStart_Popup& owner) {
        RunWhenShown<TSikUd_ME_udlaes>("TSikUd_ME_udlaes", target_, {true, true});
        backup(owner);
    };
    menu_->SetAdminDialogs(std::move(dialogs));
    ASSERT_NO_FATAL_FAILURE(AdministerBesideAResidentModule([&](TStart_Popup& start) {
        AnswerBoxes({true});
        start.btnUdlaesClick();
        start.btnLuk->click();
    }));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), GetParam().refusal);
    EXPECT_TRUE(menu_->isEnabled());
    EXPECT_TRUE(fs::is_empty(target_)) << "no backup written";

    CloseTheModule();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BackupWhileAModuleRuns,
    ::testing::Values(
        RefusalUnderModuleCase{
            "SingleUser", "N",
            "Sikkerhedskopi kan ikke foretages, mens Evledger (demo) kører. Afslut Evledger (demo) først."},
        RefusalUnderModuleCase{"MultiUser", "J",
                               "Sikkerhedskopi kan ikke foretages, da en bruger har låsninger i databasen"}),
    ::testing::PrintToStringParamName());

struct DeleteUnderModuleCase {
    const char* name;
    const char* flerbruger;
    const char* member;  // the member deleted in the list
    const char* refusal; // the box that refuses it; null when the member goes
    friend void PrintTo(const DeleteUnderModuleCase& c, std::ostream* os) { *os << c.name; }
};

class DeleteWhileAModuleRuns : public AdminDialogSet,
                               public ::testing::WithParamInterface<DeleteUnderModuleCase> {};

// The module, started on the demo member, hands the user to the Administration and stays
// resident, holding its property's files. There the user makes another member the current one,
// so that the module's member is no longer protected as the current member, and deletes a member
// in the member list. The module's member keeps its row and folder; another member goes. Without
// multi-user mode no lock tells of the module: the menu names it; with it the module's lock
// refuses.
TEST_P(DeleteWhileAModuleRuns, KeepsTheModulesMemberWithItsFolder) {
    const DeleteUnderModuleCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Configure("SETUP", "flerbruger", c.flerbruger));
    ASSERT_NO_FATAL_FAILURE(Configure("SETUP", "sletmedlem", "J"));
    const fs::path menuDb = base_ / "menu" / "data" / "menudb.mdb";
    WithFile(menuDb, [](ODBCdbCl& db) {
        for (const char* number : {"2002", "3003"}) {
            TRec_MENUDB_MEDLEM member{};
            std::strcpy(member.MED_MEDLEMNUMMER, number);
            std::strcpy(member.MED_NAVN, "Nabog\xE5rden");
            member.MED_OPTID = {2026, 1, 1, 12, 0, 0, 0};
            ASSERT_EQ(ODBCSTMT(db).SQLInsert(MENUDB_MEDLEM, &member), 0);
        }
    });
    const fs::path ledger = fs::path("EvLedger") / "Ev.MDB";
    for (const char* number : {DemoMemberNumber, "2002"}) {
        fs::create_directories(base_ / "ejendom" / number / ledger.parent_path());
        std::ofstream(base_ / "ejendom" / number / ledger) << "data";
    }
    kvtest::WhenShown("TStart_Popup", [](QWidget* w) { static_cast<TStart_Popup*>(w)->btnLuk->click(); });
    ASSERT_NO_FATAL_FAILURE(StartMenu());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu_->StartDialogState() == 3; }, 30000));

    ASSERT_NO_FATAL_FAILURE(AdministerBesideAResidentModule([&](TStart_Popup& start) {
        for (int i = 0; i < start.cmbMedlem->count(); ++i)
            if (start.cmbMedlem->itemText(i).startsWith("3003")) {
                start.cmbMedlem->SetItemIndex(i);
                start.cmbMedlem->Change();
            }
        AnswerQuestions({1, 1});
        AnswerBoxes({true});
        kvtest::WhenShown("TTMedlemliste", [&](QWidget* l) {
            auto* list = static_cast<TTMedlemliste*>(l);
            EXPECT_TRUE(list->Button("btnSlet")->isEnabled());
            GoToMember(*list, c.member);
            list->Button("btnSlet")->click();
            list->SetModalResult(mrOk);
        });
        start.btnMedlemClick();
        start.btnLuk->click();
    }));
    TMEMedlem row{};
    bool kept = false;
    WithFile(menuDb, [&](ODBCdbCl& db) { kept = ReadMemberRecord(db, row, c.member); });
    if (c.refusal != nullptr) {
        EXPECT_TRUE(Questions().empty()) << "refused before anything is asked";
        EXPECT_EQ(Boxes().empty() ? std::string() : Boxes().back(), c.refusal);
        EXPECT_TRUE(kept) << "the row stays";
        EXPECT_TRUE(fs::exists(base_ / "ejendom" / c.member / ledger)) << "the folder stays";
    } else {
        EXPECT_EQ(Questions().size(), 2u);
        EXPECT_FALSE(kept) << "the row is gone";
        EXPECT_FALSE(fs::exists(base_ / "ejendom" / c.member));
    }
    EXPECT_TRUE(fs::exists(base_ / "ejendom" / DemoMemberNumber / ledger)) << "the module's folder";

    CloseTheModule();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DeleteWhileAModuleRuns,
    ::testing::Values(
        DeleteUnderModuleCase{"SingleUser", "N", DemoMemberNumber,
                              "Medlem 1001 kan ikke slettes, mens Evledger (demo) kører på det. Afslut "
                              "Evledger (demo) først."},
        DeleteUnderModuleCase{"MultiUser", "J", DemoMemberNumber,
                              "Medlemmet kan ikke slettes, da det er låst af en anden bruger"},
        DeleteUnderModuleCase{"AnotherMember", "N", "2002", nullptr}),
    ::testing::PrintToStringParamName());

} // namespace
} // namespace kv
