// The lock list on the demo menu database: the rows with their module and subject names, the
// super user's delete of every row alike, and the refresh.
#include "menu/lock_list.h"

#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollBar>

#include <QMenu>
#include <QTest>

#include <cstring>

#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/mainform/current_records.h"
#include "framework/setups/installed_setups_test_support.h"
#include "framework/setups/kv_setup.h"
#include "framework/setups/setup_dialog.h"
#include "framework/testing/when_shown.h"
#include "menu/admin_test_support.h"
#include "menu/demo_base_folder.h"

namespace kv {
namespace {

// Gives each test five locks in the menu database and a connection that the lists borrow. Tests
// act on a list inside Run, while it is open.
class LockList : public AdminFixture {
protected:
    void SetUp() override {
        AdminFixture::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        Configure("SETUP", "flerbruger", "J");
        db_ = std::make_unique<ODBCdbCl>("menudb", "admin", "", ODBCLayer());
        ASSERT_TRUE(db_->Succeeded());
        // The first two rows differ only in the hour, so they count as the same lock when
        // deleting. The last has a module number outside the table and a letter without a text,
        // which exercises both fallbacks.
        Add(-2, 'B', "DEM", "DEM", 8);
        Add(-2, 'B', "DEM", "DEM", 9); // the same lock twice
        Add(10, 'E', "1001", "DEM", 10);
        Add(-2, 'A', "", "OT", 11);
        Add(42, 'Q', "x", "OT", 12);
    }

    // The connection closes before the base fixture is taken down, in the reverse order of SetUp.
    void TearDown() override {
        db_.reset();
        AdminFixture::TearDown();
    }

    // Returns void because ASSERT_EQ needs it; a failed insert ends this function but not its
    // caller.
    void Add(int32_t module, char subject, const char* id, const char* user, int hour) {
        TLockRow row{};
        row.ADG_FAG = module;
        row.ADG_EMNE[0] = subject;
        std::strcpy(row.ADG_ID, id);
        std::strcpy(row.ADG_BRUGER, user);
        std::strcpy(row.ADG_TYPE, "Aktiv");
        row.ADG_OPTID = {2026, 3, 4, static_cast<uint16_t>(hour), 0, 0, 0};
        ASSERT_EQ(ODBCSTMT(*db_).SQLInsert(MENUDB_ADGANG, &row), 0);
    }

    // Opens a new list and runs work while it is shown. The callback must be registered before
    // ShowModal, which does not return until the modal result is set. A failed ASSERT inside work
    // leaves only work, so the list still closes.
    void Run(std::function<void(TTAdgangliste&)> work) {
        TTAdgangliste list(nullptr, *db_);
        kvtest::WhenShown("TTAdgangliste", [&](QWidget*) {
            work(list);
            list.SetModalResult(mrOk);
        });
        list.ShowModal();
    }

    // Module name and subject text of the rows in the grid's order.
    static std::vector<std::string> Shown(TTAdgangliste& list) {
        std::vector<std::string> shown;
        for (int row = 0; row < list.Grid()->RowCount(); ++row) {
            // RowToData gives an index from 0 into Rows(), which translates the sorted row on
            // screen to the stored one.
            const TLockDisplayRow& r = list.Rows()[static_cast<std::size_t>(list.Grid()->RowToData(row))];
            shown.push_back(std::string(r.ModuleName) + "/" + r.SubjectText + "/" + r.Lock.ADG_ID);
        }
        return shown;
    }

    // Makes the first lock with this module and subject the current row. GotoRecord counts from 1,
    // hence the added 1. FAIL leaves only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    static void GoTo(TTAdgangliste& list, int32_t module, char subject) {
        for (std::size_t i = 0; i < list.Rows().size(); ++i)
            if (list.Rows()[i].Lock.ADG_FAG == module && list.Rows()[i].Lock.ADG_EMNE[0] == subject) {
                list.Grid()->GotoRecord(static_cast<int>(i) + 1);
                return;
            }
        FAIL() << "no such lock";
    }

    // Must outlive each list, which keeps a reference to it.
    std::unique_ptr<ODBCdbCl> db_;
};

// Covers both sides of the lower bound: -2 has a name, -3 does not. A letter without a subject
// gives an empty text.
TEST(LockNames, SubjectsAndModulesByTheirTables) {
    EXPECT_EQ(LockSubjectText('E'), "Ejendom");
    EXPECT_EQ(LockSubjectText('A'), "Adgang");
    EXPECT_EQ(LockSubjectText('Z'), "");
    EXPECT_EQ(LockModuleName(-2), "menu");
    EXPECT_EQ(LockModuleName(10), "evledger");
    EXPECT_EQ(LockModuleName(12), "12");
    EXPECT_EQ(LockModuleName(-3), "-3");
}

TEST_F(LockList, EveryRowIsShownByModuleNameAndOnlyASuperUserMayDelete) {
    // Each scale opens a list of its own, so the layout is built and checked afresh.
    kvtest::AtEachScale([&](int percent) {
        Run([this, percent](TTAdgangliste& list) {
            // By module name; equal names by the next columns.
            EXPECT_EQ(Shown(list), (std::vector<std::string>{"42//x", "evledger/Ejendom/1001", "menu/Adgang/",
                                                             "menu/Bruger/DEM", "menu/Bruger/DEM"}));
            EXPECT_FALSE(list.Button("btnSlet")->isEnabled()) << "superbruger is not J";
            EXPECT_FALSE(list.PopupItem("pmnuSlet")->isEnabled());
            EXPECT_TRUE(list.Button("btnRefresh")->isEnabled());
            // "Låsningstidspunkt" shows the time of day with the date.
            bool symbolFont = false;
            TKvTableGrid& grid = *list.Grid();
            // Every column in view, unless the list had to be made narrower to fit the screen.
            const QRect screen = list.screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(list.frameGeometry()));
            for (const QScrollBar* bar : grid.findChildren<QScrollBar*>()) {
                if (bar->orientation() == Qt::Horizontal && list.frameGeometry().width() < screen.width()) {
                    EXPECT_FALSE(bar->isVisible() && bar->maximum() > 0) << "every column in view";
                }
            }
            // GotoColumn counts from 1 and CellText from 0, so 6 and 5 both mean the time column.
            grid.GotoColumn(6);
            const std::string locked = grid.CellText(1, 5, symbolFont);
            EXPECT_NE(locked.find(':'), std::string::npos) << locked;
            Render(&list, kvtest::PictureAtScale("tadgangliste.png", percent));
        });
    });
}

TEST_F(LockList, DeletingALockRemovesEveryRowAlikeAfterTheQuestion) {
    // Set before the list opens, because the setting is read only at the first activation. The
    // small letter checks that case does not matter.
    Configure("SETUP", "superbruger", "j");
    // One answer for each question in turn: the first click is refused and the second confirmed.
    AnswerBoxes({false, true});
    Run([this](TTAdgangliste& list) {
        EXPECT_TRUE(list.Button("btnSlet")->isEnabled());
        ASSERT_NO_FATAL_FAILURE(GoTo(list, -2, 'B'));
        list.btnSletClick();
        EXPECT_EQ(list.Grid()->RowCount(), 5) << "Nej";
        list.btnSletClick();
        // The order comes back once the list is active again after the question.
        const std::vector<std::string> left = {"42//x", "evledger/Ejendom/1001", "menu/Adgang/"};
        EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(list) == left; }, 10000));
        // Repeats the comparison so that a wait that ran out reports the rows it found.
        EXPECT_EQ(Shown(list), left);
        // Inserted behind the open list, whose count must stay at 3 until the refresh reads the
        // register again.
        Add(3, 'N', "", "NY", 13);
        EXPECT_EQ(list.Grid()->RowCount(), 3) << "read at the last refresh";
        list.btnRefreshClick();
        EXPECT_EQ(list.Grid()->RowCount(), 4);
    });
    // The text arrives without the "¤0" mark that it carries in the call to Translate.
    EXPECT_EQ(Boxes().back(),
              "Brud på flerbrugerkontrollen kan have alvorlige konsekvenser, Ønsker du virkelig at "
              "slette låsen ?");
    // Five locks, less the two alike, plus the one added while the list was open.
    EXPECT_EQ(ReadAllLocks(*db_).size(), 4u);
}

TEST_F(LockList, TheSetupSubMenuOffersTheNamedSetupsAndRestsWithoutASetupObject) {
    Run([](TTAdgangliste& list) {
        // Each item has the sub-menu as its parent, so any of them leads to it.
        QMenu* sub =
            list.PopupItem("Vlg1") ? qobject_cast<QMenu*>(list.PopupItem("Vlg1")->parent()) : nullptr;
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->title(), QStringLiteral("O&psætning"));
        std::vector<std::string> captions;
        for (QAction* action : sub->actions())
            captions.push_back(action->text().toStdString());
        EXPECT_EQ(captions, (std::vector<std::string>{"&Vælg...", "&Redigér...", "&Gem...", "Gem &som...",
                                                      "S&let..."}));
        ASSERT_EQ(list.Setup(), nullptr) << "no setups installed here";
        // Sent by hand to run the handler that enables or disables the items, without opening the
        // menu on screen.
        emit sub->aboutToShow();
        for (QAction* action : sub->actions())
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        list.PopupItem("Slet1")->trigger(); // nothing to delete from, nothing happens
    });
}

// On the user's real setup database: the list's arrangement saved under a name, changed, and
// chosen back through the sub-menu; the user's file gets it when the setup database closes.
TEST_F(LockList, TheSetupSubMenuSavesAndChoosesTheListsSetupsInTheUsersDatabase) {
    // Must be in place before the list is made, so that the form has a setup object, unlike in the
    // test above.
    kvtest::InstalledSetups installed;
    TMEBruger user{};
    std::strcpy(user.initialer, DemoUserInitials);
    TMEMedlem member{};
    // Hands over the addresses of two local variables, so they are taken back at the end of the
    // test.
    SetCurrentRecords(&user, &member);
    const auto gridText = [](TTAdgangliste& list) {
        std::vector<char> buffer(7000);
        const int n = list.Grid()->GetSetupText(buffer.data(), static_cast<int>(buffer.size()));
        return std::string(buffer.data(), static_cast<size_t>(n));
    };
    // Prepares the answer to the next setup dialog: it types the name and presses OK. It has to be
    // called before the trigger that opens the dialog, and once for each dialog.
    const auto answer = [](const char* name) {
        kvtest::WhenShown("TSetupDialog", [name](QWidget* window) {
            auto* dialog = static_cast<TSetupDialog*>(window);
            dialog->ftName->SetText(QString::fromUtf8(name));
            dialog->btnOk->Click();
        });
    };
    std::string wide;
    Run([&](TTAdgangliste& list) {
        auto* setup = dynamic_cast<TKvSetup*>(list.Setup());
        ASSERT_NE(setup, nullptr);
        QMenu* sub = qobject_cast<QMenu*>(list.PopupItem("Vlg1")->parent());
        emit sub->aboutToShow();
        EXPECT_TRUE(list.PopupItem("Gemsom1")->isEnabled());
        list.Grid()->SetColumnWidth(1, 150);
        wide = gridText(list);
        answer("Bred");
        list.PopupItem("Gemsom1")->trigger();
        EXPECT_EQ(setup->CurrentName(), "Bred");
        list.Grid()->SetColumnWidth(1, 40);
        // Makes sure the narrower column really alters the text; otherwise the last comparison
        // would hold even if choosing the setup did nothing.
        ASSERT_NE(gridText(list), wide);
        answer("Bred");
        list.PopupItem("Vlg1")->trigger();
        EXPECT_EQ(gridText(list), wide);
    });
    CloseSetupDatabase();
    // A separate connection straight to the user's file, so the check sees what was stored and not
    // what the setup objects hold in memory.
    ODBCdbCl userFile(ODBCdbCl::Unconnected{}, ODBCLayer());
    userFile.DriverConnect(SQLiteConnectString(base_ / "bruger" / "brug_DEM.mdb"));
    ASSERT_TRUE(userFile.Succeeded());
    TRec_OPSDB_OPSAET row{};
    ODBCSTMT stmt(userFile);
    // The select also fetches the first row into row, so the SQLFetch below asks for a second one
    // and must find none.
    ASSERT_EQ(stmt.SQLSelect(OPSDB_OPSAET, &row, " WHERE OPS_LOBENR = 1"), 0);
    EXPECT_STREQ(row.OPS_NAVN, "Bred");
    EXPECT_STREQ(row.OPS_BRUGER, "DEM");
    EXPECT_STREQ(row.OPS_SIDSTE, "J");
    EXPECT_NE(stmt.SQLFetch(), 0) << "one setup of one row";
    // Clears the pointers to user and member before those variables go out of scope.
    SetCurrentRecords(nullptr, nullptr);
}

} // namespace
} // namespace kv
