// A norm page's grid on a real norm database: the rights on each row by level and role, the
// drop-down lists through the page's filters, the question for an unchanged "Ny norm" copy, and a
// row the database refuses.
#include "evledger/norms/pages/norm_grid_page.h"

#include <gtest/gtest.h>

#include <map>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/norms/norm_page.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "platform/dataset/client_data_set.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The fixture holds a main form with a session, a norm database with a few known rows, and a slot
// for one page and its grid. Tests set the user's role first, call Show, and then drive the grid's
// row handlers directly. Messages and questions are caught in log, so a test can check what the
// user is told as well as what is stored.
class NormGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { log.push_back("fejl: " + text); };
        InitProgramSwitches({"-C"});
        SetUpSuiteConfig(SuiteProgram{"EvLedger", {"-C"}, false, std::string("tester")});
        EvMainSettings s;
        s.arbejdDir = (folder.Base() / "arbejd").string();
        s.normerDir = (folder.Base() / "normer").string();
        s.ejendomDir = (folder.Base() / "ejendom").string();
        s.intervalDir = (folder.Base() / "interval").string();
        s.moduleDir = folder.ModuleDir().string();
        s.memberNumber = "4711";
        s.copyBackDelay = std::chrono::milliseconds(0);
        dm = std::make_unique<TdmEvMain>(s);
        ASSERT_TRUE(dm->Ready()) << dm->CreateError();
        // The two crops cover level 1 and level 2. The texts lie in groups 81, 82 and 83, so a
        // list that ignores its group would show too many. The crop counter is set to 1000002, the
        // first number after the existing level-2 crop 1000001.
        dm->dbEvNormer.Execute(
            "INSERT INTO tbl_norm_enheder (f_enh_id, f_enh_startdato, f_enh_niv_id, f_enh_enhed) VALUES"
            " (1, '2000-01-01 00:00:00', 1, 'kg');"
            "INSERT INTO tbl_norm_tekster (f_tek_id, f_tek_startdato, f_tek_niv_id, f_tek_teg_id, "
            "f_tek_tekst)"
            " VALUES (50, '2000-01-01 00:00:00', 1, 81, 'Kvæg'), (51, '2000-01-01 00:00:00', 1, 81, 'Svin'),"
            " (52, '2000-01-01 00:00:00', 1, 82, 'Malkekøer'), (60, '2000-01-01 00:00:00', 1, 83, "
            "'Herbicid');"
            "INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_niv_id, f_afg_afgroede, "
            "f_afg_enh_id) VALUES (1, '2000-01-01 00:00:00', 1, 'Vinterhvede', 1),"
            " (1000001, '2000-01-01 00:00:00', 2, 'Egen byg', 1);"
            "UPDATE tbl_norm_diverse SET f_div_vaerdi = '1000002' WHERE f_div_beskrivelse = "
            "'tbl_norm_afgroeder_v';");
        app = std::make_unique<TEvApplication>();
        auto owned = std::make_unique<TfrmEvMain>(*app, TEvRegistries{});
        main = owned.get();
        app->Adopt(EvSlot::frmEvMain, std::move(owned));
        // A default that a test can override before it calls Show.
        main->Session.UserLevel = "V";
        main->Session.TablesPageShown = true;
        main->Session.Dialogs.Error = [this](const std::string& t) { log.push_back("fejl: " + t); };
        main->Session.Dialogs.Information = [this](const std::string& t) { log.push_back("info: " + t); };
        // The answer is read when the question is asked, so a test can change yes between two
        // rows. The text is logged whatever the answer.
        main->Session.Dialogs.Question = [this](const std::string& t) {
            log.push_back("spørgsmål: " + t);
            return yes;
        };
        norms = std::make_unique<TEvNormModules>(dm->dbEvNormer, main->Session);
    }
    // The grid goes first because its handlers point to the page. The page uses the norm modules,
    // and those use the main form's session and the data module's database, so the application and
    // the data module go after them. Deleting a null grid does nothing.
    void TearDown() override {
        delete grid;
        page.reset();
        norms.reset();
        app.reset();
        dm.reset();
        ResetSuiteConfig();
        ResetProgramSwitches();
        ResetMessageHooks();
    }
    // Overwrites grid without deleting an earlier one, so a test that calls this again must delete
    // the old grid first, while its page still exists. The grid gets no parent, which leaves it to
    // the fixture to delete.
    void Show(TNormPageKind kind) {
        page = std::make_unique<TNormPage>(kind, norms->Set(), main->Session, *dm);
        grid = MakeNormGridPage(*main, *page, nullptr);
        grid->resize(640, 300);
        grid->Activated(true, false);
    }
    // Level -> whether the row may be edited, whether it may be deleted.
    std::map<int, std::pair<bool, bool>> RowRights() {
        std::map<int, std::pair<bool, bool>> rights;
        for (int row = 1; row <= grid->RowRecordCount(); ++row) {
            bool allowed = true;
            // The call also makes the row current, so the level and the state of the delete action
            // read below belong to this row. The result is keyed by level: of several rows with
            // the same level only the last would remain, and the test data has one of each.
            grid->grdChildDetailRowEditAllowed(row, allowed);
            rights[grid->DetailCDS()->FieldByName("f_afg_niv_id").AsInteger()] = {
                allowed, main->Action("actMainRedSletLinie")->isEnabled()};
        }
        return rights;
    }
    // Counts visible fields up to and including the named one, the same way the grid's drop-down
    // handler numbers its columns. An unknown field gives 0, which matches no column.
    int Column(const std::string& field) {
        int visible = 0;
        for (int i = 0; i < grid->DetailCDS()->FieldCount(); ++i) {
            const TField& f = grid->DetailCDS()->Fields(i);
            visible += f.Visible;
            if (f.FieldName() == field) {
                return visible;
            }
        }
        return 0;
    }
    // Asks the grid's handler directly and writes each entry as text=key, such as "Svin=51".
    std::vector<std::string> DropDown(const std::string& field) {
        TKvDropDownList list;
        grid->grdChildDetail()->OnGetDropDownData(nullptr, 1, Column(field), list);
        std::vector<std::string> texts;
        for (const auto& item : list) {
            texts.push_back(item.first.toStdString() + "=" + std::to_string(item.second));
        }
        return texts;
    }
    // Gives the first column of the first row, or "<null>" when there is no row or the value is
    // NULL.
    std::string Scalar(const std::string& sql) {
        SqliteStatement st(dm->dbEvNormer.Connection(), sql);
        return st.Step() && !st.ColumnIsNull(0) ? std::string(st.ColumnText(0)) : "<null>";
    }

    // Declared first and therefore destroyed last, after the modules that have files open in it.
    kvtest::EvBaseFolder folder;
    std::unique_ptr<TdmEvMain> dm;
    std::unique_ptr<TEvApplication> app;
    TfrmEvMain* main = nullptr;
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TNormPage> page;
    // A plain pointer that the fixture owns, since Show makes the grid without a parent.
    TKvChildDetailForm* grid = nullptr;
    std::vector<std::string> log;
    // Questions are answered with no unless a test says otherwise.
    bool yes = false;
};

TEST_F(NormGridTest, TheRowsRightsFollowTheirLevelAndTheUsersRole) {
    const struct {
        const char* level;
        bool administrator;
        std::map<int, std::pair<bool, bool>> rights;
        bool emptyLine;
    } cases[] = {
        {"V", false, {{1, {false, false}}, {2, {true, true}}}, true},
        {"L", true, {{1, {true, true}}, {2, {true, true}}}, true},
        {"E", false, {{1, {false, false}}, {2, {false, false}}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        main->Session.UserLevel = c.level;
        main->Session.NormAdministrator = c.administrator;
        // The old grid must go before Show replaces the page its handlers point to. In the first
        // round the pointer is null.
        delete grid;
        grid = nullptr;
        Show(TNormPageKind::Afgroeder);
        ASSERT_EQ(grid->DetailCDS(), &page->Shown()->cds);
        EXPECT_EQ(grid->DetailCDS()->Name, "cdsNormAfgroeder");
        EXPECT_EQ(RowRights(), c.rights);
        EXPECT_EQ(grid->grdChildDetail()->MaintainEmptyLine, c.emptyLine);
        grid->Activated(false, false);
    }
}

TEST_F(NormGridTest, TheLivestockTypesListsOfferOnlyTheirTextGroups) {
    main->Session.NormAdministrator = true;
    Show(TNormPageKind::Husdyr);
    ASSERT_TRUE(page->ChooseId(3));
    // Choosing the table changes only the page; this call hands the new dataset to the grid.
    ShowNormTable(grid, *page);
    ASSERT_EQ(grid->DetailCDS()->Name, "cdsNormHusdyrart");
    // Group 81 holds texts 50 and 51 and group 82 holds text 52, so each list shows its own group.
    // Text 60 in group 83 must appear in neither.
    EXPECT_EQ(DropDown("lf_hsa_kategori"), (std::vector<std::string>{"Kvæg=50", "Svin=51"}));
    EXPECT_EQ(DropDown("lf_hsa_type"), (std::vector<std::string>{"Malkekøer=52"}));
    // The look-up dataset is left unfiltered for the rest of the program.
    EXPECT_FALSE(grid->DetailCDS()->FieldByName("lf_hsa_kategori").LookupDataSet->Filtered());
    grid->Activated(false, false);
}

TEST_F(NormGridTest, AnUnchangedNewNormIsStoredOnlyWhenTheUserSaysSo) {
    Show(TNormPageKind::Afgroeder);
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        // The refusal comes first and must leave no trace: the second round still expects the copy
        // to get 1000002, so a refused copy may not use up a number.
        yes = answer;
        log.clear();
        const int rows = grid->RowRecordCount();
        bool allowed = true;
        grid->grdChildDetailRowEditAllowed(1, allowed); // the first row by name: the adviser's own
        grid->NewNormFromCurrentRow();
        ASSERT_EQ(grid->RowRecordCount(), rows + 1);
        bool accept = true;
        grid->grdChildDetailEntityValue(rows + 1, accept);
        // One message, the question, and no error in either round.
        ASSERT_EQ(log.size(), 1u);
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // prefix.
        EXPECT_EQ(log[0].rfind("spørgsmål: ", 0), 0u) << log[0];
        // With two rows from the start, the copy makes three. A yes keeps three and a no takes the
        // copy away again.
        EXPECT_EQ(grid->RowRecordCount(), answer ? rows + 1 : rows);
        // The adviser's copy is a level-2 row with the adviser counter's id.
        EXPECT_EQ(Scalar("SELECT group_concat(f_afg_id || ':' || f_afg_afgroede) FROM (SELECT * FROM "
                         "tbl_norm_afgroeder WHERE f_afg_niv_id = 2 ORDER BY f_afg_id)"),
                  answer ? "1000001:Egen byg,1000002:Egen byg" : "1000001:Egen byg");
    }
    grid->Activated(false, false);
}

TEST_F(NormGridTest, ARowTheDatabaseRefusesStaysInTheGridUnstoredForCorrection) {
    // A name already taken (refused when the row is applied), and a norm file that takes no
    // writes (refused already when the new id is drawn), as the database words it.
    const struct {
        const char* refusal;
        const char* undo;
        const char* message;
    } cases[] = {
        {"CREATE UNIQUE INDEX ux_afg_navn ON tbl_norm_afgroeder (f_afg_afgroede)", "DROP INDEX ux_afg_navn",
         "fejl: Rækken blev ikke gemt: "},
        {"PRAGMA query_only = ON", "PRAGMA query_only = OFF", "fejl: Sætningen kunne ikke udføres"},
    };
    // The copy is unchanged and would be dropped on a no, so the answer must be yes for the row to
    // reach the database at all.
    yes = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        Show(TNormPageKind::Afgroeder);
        const std::string before = Scalar("SELECT group_concat(f_afg_id || ':' || f_afg_afgroede) FROM "
                                          "tbl_norm_afgroeder");
        // The refusal is set up after the table has opened, so only the storing meets it.
        dm->dbEvNormer.Execute(c.refusal);
        log.clear();
        const int rows = grid->RowRecordCount();
        bool allowed = true;
        grid->grdChildDetailRowEditAllowed(1, allowed); // "Egen byg": its copy repeats the name
        grid->NewNormFromCurrentRow();
        ASSERT_EQ(grid->RowRecordCount(), rows + 1);
        bool accept = true;
        grid->grdChildDetailEntityValue(rows + 1, accept);

        EXPECT_FALSE(accept);
        // The first message is the question about the unchanged copy, the second the database's
        // refusal.
        ASSERT_EQ(log.size(), 2u) << ::testing::PrintToString(log);
        EXPECT_EQ(log[1].rfind(c.message, 0), 0u) << log[1];
        TClientDataSet& cds = *grid->DetailCDS();
        // The refused row must not linger as a pending change, which could be sent again later. It
        // goes back to being an insert that is not yet posted, as the state below shows.
        EXPECT_EQ(cds.ChangeCount(), 0);
        // The row is still the user's, as typed, in the grid and in the dataset.
        EXPECT_EQ(grid->RowRecordCount(), rows + 1);
        EXPECT_EQ(cds.State(), TDataSetState::dsInsert);
        EXPECT_EQ(cds.FieldByName("f_afg_afgroede").AsString(), "Egen byg");
        EXPECT_EQ(cds.FieldByName("f_afg_niv_id").AsInteger(), 2);
        EXPECT_EQ(Scalar("SELECT group_concat(f_afg_id || ':' || f_afg_afgroede) FROM tbl_norm_afgroeder"),
                  before);

        // Corrected, the same row is stored once.
        dm->dbEvNormer.Execute(c.undo);
        // Changes the row still being inserted, so the second try stores that row and makes no
        // other copy. The new name would also satisfy the unique index.
        cds.FieldByName("f_afg_afgroede").SetAsString("Egen havre");
        log.clear();
        accept = true;
        grid->grdChildDetailEntityValue(rows + 1, accept);
        EXPECT_TRUE(accept);
        EXPECT_EQ(cds.ChangeCount(), 0);
        EXPECT_EQ(cds.State(), TDataSetState::dsBrowse);
        EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_norm_afgroeder WHERE f_afg_afgroede = 'Egen havre' AND "
                         "f_afg_niv_id = 2"),
                  "1");
        // Leaving the table after the correction must not bring the earlier error back, so the log
        // is searched for errors afterwards.
        grid->Activated(false, false);
        for (const std::string& line : log) {
            EXPECT_EQ(line.find("fejl"), std::string::npos) << line;
        }
        // Puts the crops back as they were, so the next round also starts with two rows and "Egen
        // byg" first.
        dm->dbEvNormer.Execute("DELETE FROM tbl_norm_afgroeder WHERE f_afg_afgroede = 'Egen havre'");
        delete grid;
        grid = nullptr;
        page.reset();
    }
}

TEST_F(NormGridTest, AChangeTheDatabaseRefusesLeavesTheStoredRowAsItWas) {
    Show(TNormPageKind::Afgroeder);
    dm->dbEvNormer.Execute("CREATE UNIQUE INDEX ux_afg_navn ON tbl_norm_afgroeder (f_afg_afgroede)");
    bool allowed = true;
    grid->grdChildDetailRowEditAllowed(1, allowed);
    ASSERT_TRUE(allowed);
    TClientDataSet& cds = *grid->DetailCDS();
    ASSERT_EQ(cds.FieldByName("f_afg_afgroede").AsString(), "Egen byg");
    cds.Edit();
    // The name belongs to crop 1, so the unique index refuses the change when it is applied.
    cds.FieldByName("f_afg_afgroede").SetAsString("Vinterhvede");
    log.clear();
    bool accept = true;
    grid->grdChildDetailEntityValue(1, accept);
    EXPECT_FALSE(accept);
    // Only the error is logged; changing an existing row raises no question.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("fejl: Rækken blev ikke gemt", 0), 0u) << log[0];
    // Nothing is left pending, yet the row stays in edit with the typed name, while the database
    // keeps the old one.
    EXPECT_EQ(cds.ChangeCount(), 0);
    EXPECT_EQ(cds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(cds.FieldByName("f_afg_afgroede").AsString(), "Vinterhvede");
    EXPECT_EQ(Scalar("SELECT f_afg_afgroede FROM tbl_norm_afgroeder WHERE f_afg_id = 1000001"), "Egen byg");
    // Undone, the row shows what is stored, and leaving the table stores nothing and says nothing.
    grid->UndoCurrentRow();
    EXPECT_EQ(cds.FieldByName("f_afg_afgroede").AsString(), "Egen byg");
    log.clear();
    grid->Activated(false, false);
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
}

TEST_F(NormGridTest, AClearedRowTheDatabaseWillNotDeleteStaysStored) {
    Show(TNormPageKind::Afgroeder);
    const int rows = grid->RowRecordCount();
    bool allowed = true;
    grid->grdChildDetailRowEditAllowed(1, allowed);
    ASSERT_TRUE(allowed);
    TClientDataSet& cds = *grid->DetailCDS();
    ASSERT_EQ(cds.FieldByName("f_afg_afgroede").AsString(), "Egen byg");
    cds.Edit();
    // Emptying every visible field the user can change is how a row is deleted from the grid. A
    // look-up column only displays a value found through its key, so the key field is cleared in
    // its place.
    for (int i = 0; i < cds.FieldCount(); ++i) {
        TField& f = cds.Fields(i);
        if (f.Visible && f.FieldKind() == TFieldKind::fkLookup) {
            cds.FieldByName(f.KeyFields).Clear();
        } else if (f.Visible && f.FieldKind() == TFieldKind::fkData && !f.ReadOnly) {
            f.Clear();
        }
    }
    // SQLite now refuses writes but still answers reads, so the delete is what fails. The setting
    // is lifted right after the call to let the rest of the test run normally.
    dm->dbEvNormer.Execute("PRAGMA query_only = ON");
    log.clear();
    bool accept = true;
    grid->grdChildDetailEntityValue(1, accept);
    dm->dbEvNormer.Execute("PRAGMA query_only = OFF");
    ASSERT_EQ(log.size(), 1u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0].rfind("fejl: Rækken blev ikke slettet: ", 0), 0u) << log[0];
    EXPECT_EQ(cds.ChangeCount(), 0);
    // The emptied row must come back whole: the same number of rows in the dataset and the grid,
    // and its name restored although it was cleared above.
    EXPECT_EQ(cds.RecordCount(), rows);
    EXPECT_EQ(grid->RowRecordCount(), rows);
    EXPECT_EQ(cds.FieldByName("f_afg_afgroede").AsString(), "Egen byg");
    EXPECT_EQ(Scalar("SELECT f_afg_afgroede FROM tbl_norm_afgroeder WHERE f_afg_id = 1000001"), "Egen byg");
    log.clear();
    // Leaving must not try the failed delete again, so the log stays empty.
    grid->Activated(false, false);
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
}

} // namespace
} // namespace kv
