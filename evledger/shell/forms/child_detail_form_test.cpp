// The generic grid page on a real SQLite file: rows loaded, cells written back, rows stored,
// refused, dropped and deleted, the Kons page's key figures, and a render of a Kons page.
#include "evledger/shell/forms/child_detail_form.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>

#include <cstring>
#include <set>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "evledger/shell/ev_chain.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "evledger/shell/qv_mem.h"
#include "framework/controls/test_application.h"
#include "framework/testing/layout_check.h"
#include "framework/core/suite_config.h"
#include "framework/testing/show_active.h"
#include "platform/dao/dao_database.h"
#include "platform/dataset/database_error.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::EvBaseFolder;

// Exercises the grid page and its totals table against a real SQLite file, calling the grid's
// events directly or working the shown window, then comparing what the database holds. The fixture
// creates the tables, wires two dataset chains to them and binds both to a page inside the main
// form. Edits go from a row record or an open editor into the client dataset and from there to the
// file, so tests look at the dataset for pending state and at the file for stored state. Dialogs
// are replaced by a log and a preset answer, so no test waits for a user.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

class GridPageTest : public ::testing::Test {
protected:
    // The order matters: the tables must exist before the datasets open, the fields must be
    // defined before the page builds its columns from them, and the main form must exist before
    // the page that takes a reference to it.
    void SetUp() override {
        // The ids come out as 1, 2 and 3. Rows 1 and 2 belong to period 1, which the page shows.
        // Row 3 belongs to period 2 and acts as a control: a page edit that changed it would have
        // reached outside its period.
        EvBaseFolder::Exec(
            db, "CREATE TABLE tbl_test (f_t_id INTEGER PRIMARY KEY AUTOINCREMENT, f_t_per_id INTEGER,"
                " f_t_navn VARCHAR(50), f_t_kg DOUBLE, f_t_enh_id INTEGER, f_t_niveau INTEGER);"
                "INSERT INTO tbl_test (f_t_per_id, f_t_navn, f_t_kg, f_t_enh_id, f_t_niveau) VALUES"
                " (1, 'Vårbyg', 1250.5, 1, 1), (1, 'Hvede', 80, 2, 3), (2, 'Andet år', 1, 1, 2);"
                "CREATE TABLE tbl_kons (f_k_id INTEGER PRIMARY KEY, f_k_n DOUBLE, f_k_p DOUBLE,"
                " f_k_de INTEGER);"
                "INSERT INTO tbl_kons VALUES (1, 1234.4, 210.6, 17);");
        InitProgramSwitches({"-C"});
        SetUpSuiteConfig(SuiteProgram{"EvLedger", {"-C"}, false, std::string("tester")});
        database.DatabaseName = db;
        database.Open();
        units.AddField<TIntegerField>("f_enh_id");
        units.AddField<TStringField>("f_enh_enhed", 10);
        units.CreateDataSet();
        // The ids match f_t_enh_id in tbl_test, so Vårbyg (1) shows "kg" and Hvede (2) shows
        // "hkg".
        for (const auto& [id, name] : {std::pair{1, "kg"}, {2, "hkg"}}) {
            units.Append();
            units.FieldByName("f_enh_id").SetAsInteger(id);
            units.FieldByName("f_enh_enhed").SetAsString(name);
            units.Post();
        }
        chain.Wire(database, "SELECT * FROM tbl_test WHERE f_t_per_id = :par_per_id");
        TClientDataSet& c = chain.cds;
        c.Params.CreateParam(TFieldType::ftInteger, "par_per_id").SetAsInteger(1);
        // The visible fields are added first and in grid order: name, quantity and unit are grid
        // columns 1, 2 and 3, and items 0, 1 and 2 of the row layout. Adding a visible field among
        // them shifts the numbers the tests use.
        TField& navn = c.AddField<TStringField>("f_t_navn", 50);
        navn.DisplayLabel = "Afgrøde|Navn";
        navn.DisplayWidth = 120;
        navn.Tag = 10011;
        TField& kg = c.AddField<TFloatField>("f_t_kg");
        kg.DisplayLabel = "Afgrøde|Mængde";
        kg.DisplayFormat = "#####0,#";
        kg.DisplayWidth = 90;
        kg.Tag = 101;
        // The unit column stores nothing itself. It looks up the value of f_t_enh_id in units and
        // shows the name found, so choosing a unit means writing the hidden key field.
        TField& enhed = c.AddField<TStringField>("lf_t_enhed", 10, TFieldKind::fkLookup);
        enhed.DisplayLabel = "Enhed";
        enhed.DisplayWidth = 60;
        enhed.LookupDataSet = &units;
        enhed.LookupKeyFields = "f_enh_id";
        enhed.LookupResultField = "f_enh_enhed";
        enhed.KeyFields = "f_t_enh_id";
        enhed.ConstraintErrorMessage = "Vælg en enhed";
        // The key is hidden but required, so a row can be refused for a field the user cannot see.
        // Its message differs from the lookup field's on purpose here: a test can tell which of
        // the two was shown.
        TField& key = c.AddField<TIntegerField>("f_t_enh_id");
        key.Visible = false;
        key.Required = true;
        key.DisplayLabel = "Enhed ID";
        key.ConstraintErrorMessage = "Enhed skal udfyldes";
        TField& niveau = c.AddField<TIntegerField>("f_t_niveau");
        niveau.Visible = false;
        niveau.Tag = 10000;
        TField& per = c.AddField<TIntegerField>("f_t_per_id");
        per.Visible = false;
        TField& id = c.AddField<TAutoIncField>("f_t_id");
        id.Visible = false;
        id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
        // A new row gets the period the query selects on. Without it the row would be stored with
        // no period and would be missing the next time the dataset is opened.
        c.OnNewRecord = [](TDataSet& ds) { ds.FieldByName("f_t_per_id").SetAsInteger(1); };
        c.Open();

        kons.Wire(database, "SELECT * FROM tbl_kons");
        for (const auto& [name, label, tag] : {std::tuple{"f_k_n", "Slut beholdning|N|kg", 122},
                                               std::tuple{"f_k_p", "Slut beholdning|P|kg", 22},
                                               std::tuple{"f_k_de", "Dyreenheder|DE|stk", 100}}) {
            // The casts give both branches the common type TField&; two different field classes
            // would otherwise have no common type for the conditional.
            TField& f = std::string(name) == "f_k_de"
                            ? static_cast<TField&>(kons.cds.AddField<TIntegerField>(name))
                            : static_cast<TField&>(kons.cds.AddField<TFloatField>(name));
            f.DisplayLabel = label;
            f.DisplayFormat = std::string(name) == "f_k_de" ? "" : "#,##0";
            f.Tag = tag;
        }
        TField& kid = kons.cds.AddField<TIntegerField>("f_k_id");
        kid.Visible = false;
        kid.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
        kons.cds.Open();

        app = std::make_unique<TEvApplication>();
        auto owned = std::make_unique<TfrmEvMain>(*app, TEvRegistries{});
        // The plain pointer is taken before the move, since owned is empty afterwards. The
        // application object owns the form from Adopt on, and main is valid until app is reset.
        main = owned.get();
        app->Adopt(EvSlot::frmEvMain, std::move(owned));
        main->Session.Dialogs.Error = [this](const std::string& t) { log.push_back("fejl: " + t); };
        main->Session.Dialogs.Question = [this](const std::string& t) {
            log.push_back("spørgsmål: " + t);
            return answer;
        };
        TKvChildDetailForm::UnitNamesSource() = [] {
            // The vector is indexed by unit id, so 1001 entries are needed for id 1000 to be a
            // valid index. Ids without a unit keep an empty name.
            std::vector<std::string> names(1001);
            names[1] = "kg";
            names[2] = "hkg";
            return names;
        };
        MakePage();
    }
    // Can be called again within a test to get a fresh page on the same datasets. On the first
    // call page is null and the delete does nothing. Both datasets are bound before ReInit and
    // Redefine, because the columns and key figures are built from their fields.
    void MakePage() {
        delete page;
        page = new TKvChildDetailKonsForm(*main, main, main);
        page->SetDetailCDS(&chain.cds);
        page->SetKonsCDS(&kons.cds);
        page->resize(640, 300);
        page->grdChildDetail()->ReInit();
        page->KvConsequenceTable1()->Redefine();
    }
    // The message hook and the dialogs capture the fixture, so the hook is reset before the
    // fixture goes. The page is deleted explicitly, since tests that gave it a window of its own
    // took it from its parent, and it goes before app because it holds a reference to the main
    // form.
    void TearDown() override {
        ResetMessageHooks();
        TKvChildDetailForm::UnitNamesSource() = nullptr;
        delete page;
        app.reset();
        database.Close();
        ResetSuiteConfig();
        ResetProgramSwitches();
    }
    std::string Rows() {
        // Reads through the file path, not the page's dataset, so an edit still pending does not
        // show. The ifnull calls matter: joining text with NULL gives NULL, and group_concat would
        // then drop the whole row. Quantities come back as doubles, so 80 reads "80.0".
        return EvBaseFolder::Scalar(db,
                                    "SELECT group_concat(f_t_id || ':' || ifnull(f_t_navn, '-') || ':' || "
                                    "ifnull(f_t_kg, '-') || ':' || ifnull(f_t_enh_id, '-'), ';') FROM "
                                    "(SELECT * FROM tbl_test ORDER BY f_t_id)");
    }
    // The row record of a data number with a new value in one field.
    std::vector<uint8_t> Edited(int dataNo, int field,
                                const std::function<void(TQVMem&, std::size_t)>& write) {
        // dataNo counts from 1 but field counts from 0, so Edited(2, 1, ...) changes the quantity
        // of the second row, which the grid events call column 2. The work is done on a copy; the
        // page's own record keeps its old value until the events accept the new one.
        const TFieldList& l = page->RowLayout();
        TQVMem m(std::size_t(l.RecordSize));
        std::memcpy(m.GetData(), page->RowRecord(dataNo), std::size_t(l.RecordSize));
        write(m, std::size_t(l.Items[std::size_t(field)].Offset));
        return std::vector<uint8_t>(m.GetData(), m.GetData() + l.RecordSize);
    }

    // The page in a window of its own, active, on the current period, its grid on a cell.
    void ShowOn(int dataNo, int idxNo) {
        MessageHooks().error = [this](const std::string& t) { log.push_back("fejl: " + t); };
        // A page shown without a current period has its grid disabled, and the cell moves below
        // need it enabled.
        main->Session.CurrentPeriodId = 1;
        page->setParent(nullptr);
        kvtest::ShowAndWaitActive(page);
        TKvTableGrid& g = *page->grdChildDetail();
        g.setFocus();
        g.GotoRecord(dataNo);
        g.GotoColumn(idxNo);
        // Opening the cell editor depends on queued events, so they are run here before a test
        // asks for Editor().
        QCoreApplication::processEvents();
    }
    // Null when no editor is open, and also when the open editor is not a line edit; tests assert
    // on it before use.
    QLineEdit* Editor() { return qobject_cast<QLineEdit*>(page->grdChildDetail()->CurrentEditor()); }
    bool Enabled(const char* action) { return main->Action(action)->isEnabled(); }

    // The declaration order is also the lifetime order. db is built from base, and members are
    // destroyed in reverse, so the chains go before the database and the database before its
    // folder.
    EvBaseFolder base;
    fs::path db = base.Base() / "Ev.MDB";
    TDAODatabase database{"dbEvEjendom"};
    TClientDataSet units{"cdsNormEnheder"};
    TEvChain chain{"Test"};
    TEvChain kons{"TestKons"};
    std::unique_ptr<TEvApplication> app;
    TfrmEvMain* main = nullptr;
    TKvChildDetailKonsForm* page = nullptr;
    std::vector<std::string> log;
    bool answer = true;
};

TEST_F(GridPageTest, RowsAreLoadedWithSymbolsUnitsAndLookups) {
    ASSERT_EQ(page->RowRecordCount(), 2);
    const TFieldList& l = page->RowLayout();
    TQVMem m(std::size_t(l.RecordSize));
    std::memcpy(m.GetData(), page->RowRecord(1), std::size_t(l.RecordSize));
    // Row records hold text in a single-byte character set, so the å is the one byte E5 here,
    // while the source and the database texts are UTF-8. The length 51 is the field's 50
    // characters and one more.
    EXPECT_EQ(m.GetText(std::size_t(l.Items[0].Offset), 51), "V\xE5rbyg");
    // The norm symbol is kept in the two bytes in front of the field's value. It follows the row's
    // f_t_niveau: level 1 gives "L" here and level 3 gives "E" in the second row.
    EXPECT_EQ(m.GetText(std::size_t(l.Items[0].Offset - 2), 2), "L");
    EXPECT_EQ(m.GetReal(std::size_t(l.Items[1].Offset)), 1250.5);
    // The unit id is a four-byte integer directly in front of the quantity, taken from the row's
    // f_t_enh_id.
    EXPECT_EQ(m.GetInt(std::size_t(l.Items[1].Offset - 4)), 1);
    EXPECT_EQ(m.GetText(std::size_t(l.Items[2].Offset), 11), "kg");
    std::memcpy(m.GetData(), page->RowRecord(2), std::size_t(l.RecordSize));
    EXPECT_EQ(m.GetText(std::size_t(l.Items[0].Offset - 2), 2), "E");
    EXPECT_TRUE(main->Action("actMainVisEnheder")->isEnabled());
    EXPECT_TRUE(main->Action("actMainVisRefSymb")->isEnabled());
    TKvDropDownList list;
    // Column 3 is the lookup column. Each list entry pairs the shown name with the key to store,
    // so picking "hkg" means writing 2.
    page->grdChildDetailGetDropDownData(3, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].first.toStdString(), "hkg");
    EXPECT_EQ(list[1].second, 2);
}

TEST_F(GridPageTest, ACellGoesBackAndTheRowIsStoredAtOnce) {
    bool accept = true;
    bool allowed = true;
    // The events are called in the order a user causes them: the row is entered, a cell gets a new
    // value, the row is left. Only the last one stores.
    page->grdChildDetailRowEditAllowed(2, allowed);
    EXPECT_TRUE(allowed);
    const auto row = Edited(2, 1, [](TQVMem& m, std::size_t at) { m.SetReal(at, 95.5); });
    page->grdChildDetailNewValue(row.data(), 2, 2, accept);
    page->grdChildDetailEntityValue(2, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(Rows(), "1:Vårbyg:1250.5:1;2:Hvede:95.5:2;3:Andet år:1.0:1");
}

TEST_F(GridPageTest, ARowWithoutItsLookupKeyIsRefusedWithTheKeysMessageAndKept) {
    page->show();
    QCoreApplication::processEvents();
    // The appended line has a row record at once, before anything is typed, so the count is 3
    // while the database still holds two rows for the period.
    page->grdChildDetailEnterEmptyLine();
    ASSERT_EQ(page->RowRecordCount(), 3);
    page->grdChildDetail()->GotoRecord(3);
    bool accept = true;
    // Only the name is filled in. f_t_enh_id stays null, which is what makes the row unacceptable
    // when it is left.
    const auto row = Edited(3, 0, [](TQVMem& m, std::size_t at) { m.SetText("Raps", at); });
    page->grdChildDetailNewValue(row.data(), 3, 1, accept);
    page->grdChildDetailEntityValue(3, accept);
    EXPECT_FALSE(accept);
    EXPECT_EQ(log, std::vector<std::string>{"fejl: Enhed skal udfyldes"});
    // The field at fault is hidden, so the cursor is sent to the column that looks up through it,
    // where the user can correct it.
    EXPECT_EQ(page->ErrorColumn(), 3) << "the cursor goes to the lookup column";
    EXPECT_EQ(page->RowRecordCount(), 3) << "the row stays for correction";
    EXPECT_EQ(chain.cds.State(), TDataSetState::dsInsert);
    EXPECT_EQ(Rows(), "1:Vårbyg:1250.5:1;2:Hvede:80.0:2;3:Andet år:1.0:1");
}

TEST_F(GridPageTest, UntouchedAndClearedLinesGoUnstoredAndNoToDeleteStillApplies) {
    page->grdChildDetailEnterEmptyLine();
    // No cell was written after the line was appended, so leaving it drops the line silently
    // instead of reporting the missing unit.
    bool accept = true;
    page->grdChildDetailEntityValue(3, accept);
    EXPECT_EQ(page->RowRecordCount(), 2);
    EXPECT_EQ(chain.cds.State(), TDataSetState::dsBrowse);

    // A line whose every visible value is cleared goes too.
    bool allowed = true;
    page->grdChildDetailRowEditAllowed(2, allowed);
    for (int col : {1, 2}) {
        const auto row = Edited(2, col - 1, [col](TQVMem& m, std::size_t at) {
            col == 1 ? (void)m.SetText("", at) : (void)m.SetReal(at, -1e125);
        });
        page->grdChildDetailNewValue(row.data(), 2, col, accept);
    }
    // The unit column gets its value from this key, so it has to be cleared too; with a unit left,
    // the line would still show something and would not count as empty. Row 2 was already stored,
    // so leaving it deletes it from the database.
    chain.cds.FieldByName("f_t_enh_id").Clear();
    page->grdChildDetailEntityValue(2, accept);
    EXPECT_EQ(page->RowRecordCount(), 1);
    EXPECT_EQ(Rows(), "1:Vårbyg:1250.5:1;3:Andet år:1.0:1");

    // No to the question leaves the line, yet what was pending is stored.
    chain.cds.Edit();
    // Posting only moves the change into the dataset's pending changes. The declined delete below
    // then applies them, which is why the file reads 7.0 afterwards.
    chain.cds.FieldByName("f_t_kg").SetAsFloat(7);
    chain.cds.Post();
    answer = false;
    page->DeleteCurrentLine();
    EXPECT_EQ(log.back(), "spørgsmål: Slet linje ??");
    EXPECT_EQ(Rows(), "1:Vårbyg:7.0:1;3:Andet år:1.0:1");
}

TEST_F(GridPageTest, ARefusedStoreShowsAtOnceAndLosesNothing) {
    // RAISE(ABORT) makes SQLite refuse the statement with this text, so the failure comes from the
    // database itself and its reason can be looked for in the message shown.
    database.Execute("CREATE TRIGGER laast_slet BEFORE DELETE ON tbl_test BEGIN SELECT RAISE(ABORT, "
                     "'laast'); END");
    database.Execute("CREATE TRIGGER laast_kons BEFORE UPDATE ON tbl_kons BEGIN SELECT RAISE(ABORT, "
                     "'kons laast'); END");
    const std::string before = Rows();
    ShowOn(2, 1);
    log.clear();
    // The line the database keeps stays in the grid and in the dataset, and nothing is left to fail
    // again when the page closes.
    EXPECT_FALSE(page->DeleteCurrentLine());
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "spørgsmål: Slet linje ??");
    // rfind with start position 0 can only match at the beginning, so this tests for a prefix; the
    // database's own reason follows it.
    EXPECT_EQ(log[1].rfind("fejl: Rækken blev ikke slettet: ", 0), 0u) << log[1];
    EXPECT_NE(log[1].find("laast"), std::string::npos) << log[1];
    EXPECT_EQ(page->RowRecordCount(), 2);
    EXPECT_EQ(chain.cds.RecordCount(), 2);
    // The refused deletion is taken back in the dataset. Had it stayed pending, a later apply
    // would have run into the same refusal.
    EXPECT_EQ(chain.cds.ChangeCount(), 0);
    EXPECT_EQ(Rows(), before);

    // The totals: refused, they say so now and stay pending as computed; stored once allowed.
    kons.cds.Edit();
    kons.cds.FieldByName("f_k_n").SetAsFloat(99);
    kons.cds.Post();
    log.clear();
    EXPECT_FALSE(page->actApplyUpdatesKons());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("fejl: Periodens totaler blev ikke gemt: ", 0), 0u) << log[0];
    // Unlike a refused deletion, refused totals stay as a pending change. The second call
    // therefore stores the same 99 once the trigger is gone, without a new edit.
    EXPECT_EQ(kons.cds.ChangeCount(), 1);
    EXPECT_EQ(EvBaseFolder::Scalar(db, "SELECT f_k_n FROM tbl_kons"), "1234.4");
    database.Execute("DROP TRIGGER laast_kons");
    EXPECT_TRUE(page->actApplyUpdatesKons());
    EXPECT_EQ(EvBaseFolder::Scalar(db, "SELECT f_k_n FROM tbl_kons"), "99.0");

    // Allowed, the line goes from the database and the grid.
    database.Execute("DROP TRIGGER laast_slet");
    log.clear();
    // The line was kept and is still the current one, so the same command now deletes row 2.
    EXPECT_TRUE(page->DeleteCurrentLine());
    EXPECT_EQ(log, std::vector<std::string>{"spørgsmål: Slet linje ??"});
    EXPECT_EQ(page->RowRecordCount(), 1);
    EXPECT_EQ(Rows(), "1:Vårbyg:1250.5:1;3:Andet år:1.0:1");
}

TEST_F(GridPageTest, TheKonsPageShowsItsGroupsAndTheLevelColumnRules) {
    TKvKeyNumberArray numbers;
    page->KvConsequenceTable1()->GetKeyNumbers(numbers);
    ASSERT_GE(numbers.Count(), 5);
    // The title is the part of the field's label before the first "|".
    EXPECT_EQ(numbers.GetItem(1).App.Title, "Slut beholdning");
    TKvKeyNumberDatArray data;
    FillKonsData(&kons.cds, 0, 2, data);
    // 1234.4 in the format "#,##0" loses its decimals and gets the Danish thousands point.
    EXPECT_EQ(data.GetItem(1).Value, "1.234");
    // A national norm row of a norm dataset cannot be entered except by the norm administrator.
    chain.cds.Tag = 1;
    TClientDataSet& c = chain.cds;
    bool allowed = true;
    // The row has level 1, but the level rule looks for a field whose name ends in _niv_id. This
    // dataset has none, so the row may be entered even with the dataset's tag set.
    page->grdChildDetailRowEditAllowed(1, allowed);
    EXPECT_TRUE(allowed) << "f_t_niveau is no _niv_id field";
    (void)c;
}

TEST_F(GridPageTest, BasisValueRunsTheAreasCommandOnTheLineAndStoresIt) {
    std::vector<std::string> seen;
    // Records the name and state the command sees, and computes 7.5 only if the typed name has
    // already reached the record. A 99 in the database would mean the command ran on the old name.
    page->actBasisVaerdi = [&] {
        TField& navn = chain.cds.FieldByName("f_t_navn");
        seen.push_back(navn.AsString() + "/" + (chain.cds.State() == TDataSetState::dsEdit ? "edit" : "?"));
        chain.cds.FieldByName("f_t_kg").SetAsFloat(navn.AsString() == "Vinterhvede" ? 7.5 : 99);
    };
    // Sets the limit that makes 200000 a refused value further down. The grid is rebuilt after the
    // change so that its columns are made from the field as it is now.
    chain.cds.FieldByName("f_t_kg").MaxValue = 100000;
    page->grdChildDetail()->ReInit();
    ShowOn(2, 1);
    EXPECT_TRUE(Enabled("actMainRedBasisvaerdi")) << "the shown page's area offers a basis value";
    // The menu action follows the active page, not the shown window: without an active page it is
    // off, although the page is still visible.
    main->SetActiveDetailForm(nullptr);
    EXPECT_FALSE(Enabled("actMainRedBasisvaerdi"));
    main->SetActiveDetailForm(page);
    EXPECT_TRUE(Enabled("actMainRedBasisvaerdi"));

    // The name typed in the open cell reaches the record before the basis value is taken; the
    // line is stored at once and the cursor comes back to its column.
    ASSERT_NE(Editor(), nullptr);
    // The text is only in the editor at this point. The command has to commit the open cell first
    // and then run the area's callback.
    Editor()->setText("Vinterhvede");
    main->Action("actMainRedBasisvaerdi")->Click();
    EXPECT_EQ(seen, std::vector<std::string>{"Vinterhvede/edit"});
    EXPECT_EQ(Rows(), "1:Vårbyg:1250.5:1;2:Vinterhvede:7.5:2;3:Andet år:1.0:1");
    EXPECT_EQ(chain.cds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(page->grdChildDetail()->CurrentIdxNo(), 1);
    const TFieldList& l = page->RowLayout();
    TQVMem m(std::size_t(l.RecordSize));
    std::memcpy(m.GetData(), page->RowRecord(2), std::size_t(l.RecordSize));
    EXPECT_EQ(m.GetReal(std::size_t(l.Items[1].Offset)), 7.5) << "the grid shows the new value";

    // A value the open cell refuses stops the command: nothing is computed or stored.
    page->grdChildDetail()->GotoColumn(2);
    QCoreApplication::processEvents();
    ASSERT_NE(Editor(), nullptr);
    Editor()->setText("200000");
    log.clear();
    page->ApplyBasisValue();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(log, std::vector<std::string>{"fejl: Tallet er uden for det tilladte værdiområde"});
    EXPECT_EQ(page->grdChildDetail()->CurrentIdxNo(), 2) << "the refused value stays to be corrected";
    EXPECT_EQ(Rows(), "1:Vårbyg:1250.5:1;2:Vinterhvede:7.5:2;3:Andet år:1.0:1");

    // An area without a basis value: the command rests and does nothing.
    page->actBasisVaerdi = nullptr;
    // Clearing the callback does not touch the action by itself; naming the page active again
    // makes the main form ask it once more.
    main->SetActiveDetailForm(page);
    EXPECT_FALSE(Enabled("actMainRedBasisvaerdi"));
}

TEST_F(GridPageTest, TheFieldClipboardFollowsTheCellAndPastesThroughTheFieldsAcceptance) {
    QClipboard* clip = QGuiApplication::clipboard();
    // A read-only cell copies its text but takes no cut or paste.
    chain.cds.FieldByName("f_t_kg").Tag = 1000101;
    // Lets the cursor rest on the read-only column too, which the copy test needs; the assertion
    // on CurrentIdxNo checks that it got there.
    page->grdChildDetail()->SetVisitStrategi(vsAll);
    page->grdChildDetail()->ReInit();
    ShowOn(1, 2);
    ASSERT_EQ(page->grdChildDetail()->CurrentIdxNo(), 2);
    EXPECT_EQ(page->grdChildDetail()->CurrentEditor(), nullptr);
    EXPECT_TRUE(page->CanCopyField());
    EXPECT_FALSE(page->CanCutField());
    EXPECT_FALSE(page->CanPasteField());
    EXPECT_TRUE(Enabled("actMainRedKopierFelt"));
    EXPECT_FALSE(Enabled("actMainRedKlipFelt"));
    EXPECT_FALSE(Enabled("actMainRedIndsaetFelt"));
    clip->clear();
    main->Action("actMainRedKopierFelt")->Click();
    // The copied text is the value as the cell shows it, with Danish separators, not the raw
    // 1250.5.
    EXPECT_EQ(clip->text().toStdString(), "1.250,5");
    clip->setText("5");
    page->PasteField();
    EXPECT_EQ(Rows(), "1:Vårbyg:1250.5:1;2:Hvede:80.0:2;3:Andet år:1.0:1");

    // An editable cell: the commands come on once its editor is open; a paste is the field's
    // new value, written into the record and stored with the row.
    chain.cds.FieldByName("f_t_kg").Tag = 101;
    chain.cds.FieldByName("f_t_kg").MaxValue = 100000;
    page->grdChildDetail()->ReInit();
    QCoreApplication::processEvents();
    page->grdChildDetail()->GotoRecord(2);
    page->grdChildDetail()->GotoColumn(1);
    QCoreApplication::processEvents();
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Enabled("actMainRedKlipFelt"));
    EXPECT_TRUE(Enabled("actMainRedIndsaetFelt"));
    // A menu that offers them brings them up to date as it opens.
    QMenu rediger;
    rediger.addAction(main->Action("actMainRedKlipFelt"));
    main->SetActiveDetailForm(page);
    // The state is spoiled by hand, so that a correct state after aboutToShow can only come from
    // the menu's own update.
    main->Action("actMainRedKlipFelt")->setEnabled(false);
    emit rediger.aboutToShow();
    EXPECT_TRUE(Enabled("actMainRedKlipFelt"));
    clip->setText("Rug");
    // With the whole text selected the paste replaces "Hvede"; otherwise "Rug" would be inserted
    // into it.
    Editor()->selectAll();
    main->Action("actMainRedIndsaetFelt")->Click();
    EXPECT_EQ(Editor()->text().toStdString(), "Rug");
    EXPECT_EQ(chain.cds.FieldByName("f_t_navn").AsString(), "Rug") << "the record has the value at once";
    // The paste has changed only the record being edited. The file gets the new name when the row
    // is posted.
    ASSERT_TRUE(page->PostRow());
    EXPECT_EQ(Rows(), "1:Vårbyg:1250.5:1;2:Rug:80.0:2;3:Andet år:1.0:1");

    // A cut empties the field and takes its text along.
    page->grdChildDetail()->GotoColumn(2);
    QCoreApplication::processEvents();
    ASSERT_NE(Editor(), nullptr);
    Editor()->selectAll();
    page->CutField();
    EXPECT_EQ(clip->text().toStdString(), "80,0");
    EXPECT_TRUE(chain.cds.FieldByName("f_t_kg").IsNull());
    // Takes back the cut before it is stored, which is why the file still reads 80.0 for row 2 at
    // the end.
    page->UndoCurrentRow();

    // A pasted value the field refuses changes nothing: the editor gets its text back.
    page->grdChildDetail()->GotoRecord(1);
    page->grdChildDetail()->GotoColumn(2);
    QCoreApplication::processEvents();
    ASSERT_NE(Editor(), nullptr);
    const QString before = Editor()->text();
    // Above the MaxValue of 100000 set earlier, so the field refuses it.
    clip->setText("200000");
    Editor()->selectAll();
    log.clear();
    page->PasteField();
    EXPECT_EQ(log, std::vector<std::string>{"fejl: Tallet er uden for det tilladte værdiområde"});
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), before);
    EXPECT_EQ(chain.cds.FieldByName("f_t_kg").AsFloat(), 1250.5);
    // After the refusal the row must still be postable, and posting it must leave the stored
    // values as they were.
    ASSERT_TRUE(page->PostRow());
    EXPECT_EQ(Rows(), "1:Vårbyg:1250.5:1;2:Rug:80.0:2;3:Andet år:1.0:1");
}

TEST_F(GridPageTest, AShownPageIsTheActiveOneAndItsGridWaitsForAPeriod) {
    // The page is made inactive first, so that the showing alone has to make it the active one.
    main->SetActiveDetailForm(nullptr);
    page->setParent(nullptr);
    page->show();
    EXPECT_EQ(main->ActiveDetailForm(), page);
    EXPECT_FALSE(page->grdChildDetail()->isEnabled()) << "no period chosen";
    // The grid's state is decided when the page is shown, so the page is hidden and shown again
    // after the period is chosen.
    page->hide();
    main->Session.CurrentPeriodId = 1;
    page->show();
    EXPECT_TRUE(page->grdChildDetail()->isEnabled());
}

TEST_F(GridPageTest, CopyRowsToCurrentPeriodReplacesThePeriodsRows) {
    TDAOQuery source("qryForrige"), target("qryAktuel");
    source.SetDatabase(&database);
    source.SetSQL("SELECT * FROM tbl_test WHERE f_t_per_id = 1");
    target.SetDatabase(&database);
    target.SetSQL("SELECT * FROM tbl_test WHERE f_t_per_id = 2");
    // A row that breaks the target's rule is skipped; the others are copied.
    database.Execute("CREATE TRIGGER nej BEFORE INSERT ON tbl_test WHEN NEW.f_t_navn = 'Hvede' BEGIN "
                     "SELECT RAISE(ABORT, 'afvist'); END");
    database.Execute(
        "INSERT INTO tbl_test (f_t_per_id, f_t_navn, f_t_kg, f_t_enh_id) VALUES (1, 'Ærter', 3, 1)");
    // Period 1 now has three rows. Hvede is refused by the trigger and skipped, and the other two
    // replace "Andet år" in period 2. The target has no period date fields, so the two dates leave
    // no trace here.
    CopyRowsToCurrentPeriod(source, target, "f_t_per_id", 2, EncodeDate(2004, 1, 1),
                            EncodeDate(2004, 12, 31));
    EXPECT_EQ(EvBaseFolder::Scalar(db,
                                   "SELECT group_concat(f_t_navn || ':' || f_t_kg, ';') FROM (SELECT * FROM "
                                   "tbl_test WHERE f_t_per_id = 2 ORDER BY f_t_id)"),
              "Vårbyg:1250.5;Ærter:3.0");
    EXPECT_EQ(CountRecords(source), 3);
}

TEST_F(GridPageTest, ACopyIntoAClientDatasetIsStoredWholeOrNotAtAll) {
    TDAOQuery source("qryForrige");
    source.SetDatabase(&database);
    source.SetSQL("SELECT * FROM tbl_test WHERE f_t_per_id = 1");
    // The current period is 2: its one row is replaced by the two of period 1.
    chain.cds.Close();
    // The query takes its period from this parameter, so it is changed while the dataset is closed
    // and holds for the next opening.
    chain.cds.Params.ParamByName("par_per_id").SetAsInteger(2);
    const auto period2 = [this] {
        return EvBaseFolder::Scalar(db, "SELECT group_concat(f_t_navn || ':' || f_t_kg, ';') FROM (SELECT * "
                                        "FROM tbl_test WHERE f_t_per_id = 2 ORDER BY f_t_id)");
    };
    database.Execute("CREATE TRIGGER nej BEFORE INSERT ON tbl_test WHEN NEW.f_t_navn = 'Hvede' BEGIN "
                     "SELECT RAISE(ABORT, 'afvist'); END");
    // A try block is used because the message is examined as well as the type.
    try {
        CopyRowsToCurrentPeriod(source, chain.cds, "f_t_per_id", 2, EncodeDate(2004, 1, 1),
                                EncodeDate(2004, 12, 31));
        ADD_FAILURE() << "a refused copy reports success";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Der blev ikke kopieret data: ", 0), 0u) << e.what();
    }
    // Same trigger as in the query test, but a different outcome: a client dataset sends the
    // deletion and the new rows in one apply, so one refused row keeps the old period intact
    // instead of being skipped.
    EXPECT_EQ(period2(), "Andet år:1.0");
    EXPECT_FALSE(chain.cds.Active());
    database.Execute("DROP TRIGGER nej");
    CopyRowsToCurrentPeriod(source, chain.cds, "f_t_per_id", 2, EncodeDate(2004, 1, 1),
                            EncodeDate(2004, 12, 31));
    EXPECT_EQ(period2(), "Vårbyg:1250.5;Hvede:80.0");
}

TEST_F(GridPageTest, RenderAKonsPageWithUnitsAndANormSymbol) {
    // setenv returns 0 on success. The variable is set while the program's statics are
    // initialised, ahead of main; without it the pictures could vary with the machine's own font
    // resolution.
    ASSERT_TRUE(fontDpiPinned);
    kvtest::AtEachScale([&](int percent) {
        // A new page is made for each scale, so no sizes or state carry over from the previous
        // picture.
        MakePage();
        page->setParent(nullptr);
        page->SetShowUnits(true);
        page->SetShowNormSymbols(true);
        page->show();
        // Handling layout and paint events can queue new ones, so several rounds are run before
        // the picture is taken.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        kvtest::SaveCheckedPicture(page, KV_EV_RENDER_DIR, kvtest::PictureAtScale("evledger_grid_page.png", percent),
                                   {}, 4);
    });
}

} // namespace
} // namespace kv
