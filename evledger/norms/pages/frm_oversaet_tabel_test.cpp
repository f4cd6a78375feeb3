// The translation tables' page in the generic grid page, on real norm databases of both
// programs: a row needs both codes, the field program's lists, leaving and coming back, the
// right to the page, and a picture of it.
#include "evledger/norms/pages/frm_oversaet_tabel.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "evledger/norms/dm_oversaettelse.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "evledger/shell/qv_mem.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/test_application.h"
#include "framework/core/suite_config.h"
#include "framework/testing/layout_check.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Initialised before main runs, so Qt finds the variable when the application object is created.
// It is true only if setenv succeeded, and the picture test asserts it because another font DPI
// would change the size of the text.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

// Each test gets its own folder with the norm databases of both programs, and a page with the
// administrator's right. The helpers call the page's grid handlers directly, without mouse or
// keyboard, and read the outcome back from the dataset, the message log and the database.
class TranslationPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { log.push_back("fejl: " + text); };
        InitProgramSwitches({"-C"});
        SetUpSuiteConfig(SuiteProgram{"EvLedger", {"-C"}, false, std::string("tester")});
        std::string error;
        fs::create_directories(base / "normer" / "Zuzi");
        for (const char* name : {"lnorm.MDB", "M_norm.MDB"}) {
            ASSERT_TRUE(CreateSchemaDatabase(*FindDatabaseKind("m_norm"), TSchemaGeneration::Gen6,
                                             base / "normer" / "Zuzi" / name, error))
                << error;
        }
        // Both databases are filled through temporary connections that end with their statement,
        // before Start opens the files through the data module. Only lnorm.MDB gets rows;
        // M_norm.MDB keeps just what its creation put there.
        SqliteDatabase(base / "normer" / "Zuzi" / "lnorm.MDB", SqliteOpenMode::ExistingOnly, 1000)
            .Exec("INSERT INTO M_ENHEDER (ENH_ID, ENH_BETEGNELSE) VALUES (1, 'kg'), (2, 'hkg'), (3, 'tons');"
                  "INSERT INTO M_HUSDYRTYPE (HDT_NORMNR, HDT_BESKRIVELSE, HDT_KATEGORI, HDT_PRODTYPE, "
                  "HDT_OPTID, HDT_NORMTID, HDT_SLUTTID) VALUES (1101, 'Malkeko', 1, 9, "
                  "'2003-02-01 10:00:00', '2003-08-01', '2099-12-31'), (1201, 'Slagtesvin', 2, 4, "
                  "'2003-02-01 10:00:00', '2003-08-01', '2099-12-31');");
        // Units 1 and 2 are stored as pairs, while unit 3 exists in both programs without one.
        // That leaves exactly one pair for the storing test to add.
        SqliteDatabase(folder.NormDb(), SqliteOpenMode::ExistingOnly, 1000)
            .Exec("INSERT INTO tbl_norm_enheder (f_enh_id, f_enh_niv_id, f_enh_enhed, f_enh_startdato) VALUES"
                  " (1, 1, 'kg', '2000-01-01 00:00:00'), (2, 1, 'hkg', '2000-01-01 00:00:00'),"
                  " (3, 1, 'ton', '2000-01-01 00:00:00');"
                  "INSERT INTO tbl_norm_husdyrart (f_hsa_id, f_hsa_niv_id, f_hsa_husdyrart, f_hsa_startdato) "
                  "VALUES (1, 1, 'Malkekøer, tung race', '2000-01-01 00:00:00');"
                  "INSERT INTO tbl_xferev_norm_enhed (f_xferevneh_markid, f_xferevneh_evid) VALUES (1, 1), "
                  "(2, 2);");
        Start(true);
    }
    // Can be called again within a test to change the right. The page goes first, then the
    // translations, then the main data module, because each was built on the one after it.
    void Start(bool translationAdministrator) {
        page.reset();
        translations.reset();
        evMain.reset();
        EvMainSettings s;
        s.arbejdDir = (base / "arbejd").string();
        s.normerDir = (base / "normer").string();
        s.ejendomDir = (base / "ejendom").string();
        s.intervalDir = (base / "interval").string();
        s.moduleDir = folder.ModuleDir().string();
        s.memberNumber = "4711";
        s.copyBackDelay = std::chrono::milliseconds(0);
        s.translationAdministrator = translationAdministrator;
        evMain = std::make_unique<TdmEvMain>(s);
        ASSERT_TRUE(evMain->Ready()) << evMain->CreateError();
        translations = std::make_unique<TdmOversaettelse>(*evMain);
        // The application and its main form are made on the first call only and serve later pages
        // too. The application owns the form, so main is a plain pointer taken before ownership
        // moves.
        if (!app) {
            app = std::make_unique<TEvApplication>();
            auto owned = std::make_unique<TfrmEvMain>(*app, TEvRegistries{});
            main = owned.get();
            app->Adopt(EvSlot::frmEvMain, std::move(owned));
            main->Session.Dialogs.Error = [this](const std::string& t) { log.push_back("fejl: " + t); };
        }
        page = std::make_unique<TfrmOversaetTabel>(*main, *translations, main, main);
        page->resize(640, 300);
    }
    // The page goes before the application, whose main form it was given as owner and parent
    // window. The configuration, switches and hooks are process-wide; a hook left behind would
    // still point to this destroyed fixture.
    void TearDown() override {
        page.reset();
        translations.reset();
        evMain.reset();
        app.reset();
        ResetSuiteConfig();
        ResetProgramSwitches();
        ResetMessageHooks();
    }
    // Gives the first column of the first row as text. No row and a NULL value both come back as
    // "<null>".
    std::string Scalar(const std::string& sql) {
        SqliteStatement st(evMain->dbEvNormer.Connection(), sql);
        return st.Step() && !st.ColumnIsNull(0) ? std::string(st.ColumnText(0)) : "<null>";
    }
    // The row record of a data number with an integer written into one field.
    std::vector<uint8_t> WithInteger(int dataNo, const std::string& field, int value) {
        // Works on a copy, so the page's own record is unchanged until the copy is handed to
        // grdChildDetailNewValue. The field's index in the dataset is used as its index in the row
        // layout, so both must list the fields in the same order.
        const TFieldList& l = page->RowLayout();
        TQVMem m(std::size_t(l.RecordSize));
        std::memcpy(m.GetData(), page->RowRecord(dataNo), std::size_t(l.RecordSize));
        const int index = page->DetailCDS()->FieldByName(field).Index();
        m.SetInt(value, std::size_t(l.Items[std::size_t(index)].Offset));
        return std::vector<uint8_t>(m.GetData(), m.GetData() + l.RecordSize);
    }
    // Gives each offered entry as text=key, in the order of the list, for example "kg=1".
    std::vector<std::string> DropDown(int column) {
        TKvDropDownList list;
        page->grdChildDetail()->OnGetDropDownData(nullptr, 1, column, list);
        std::vector<std::string> texts;
        for (const auto& item : list) {
            texts.push_back(item.first.toStdString() + "=" + std::to_string(item.second));
        }
        return texts;
    }

    // Declared before base, which is initialised from it, and so also destroyed after the members
    // below.
    kvtest::EvBaseFolder folder;
    fs::path base = folder.Base();
    std::unique_ptr<TdmEvMain> evMain;
    std::unique_ptr<TdmOversaettelse> translations;
    std::unique_ptr<TEvApplication> app;
    TfrmEvMain* main = nullptr;
    std::unique_ptr<TfrmOversaetTabel> page;
    std::vector<std::string> log;
};

TEST_F(TranslationPageTest, AUnitRowWithOnlyEvledgersUnitIsRefusedAndAFullOneStored) {
    page->Activated(true, false);
    ASSERT_TRUE(page->FieldNormsOpen());
    ASSERT_EQ(page->DetailCDS(), &translations->XferevEnhed.cds);
    ASSERT_EQ(page->RowRecordCount(), 2);
    page->grdChildDetailEnterEmptyLine();
    ASSERT_EQ(page->RowRecordCount(), 3);
    bool accept = true;
    // Column 1 holds Evledger's unit and column 2 the field program's. With only code 3 for
    // Evledger the row is half a pair, so it is refused and the table stays at two rows.
    const auto evOnly = WithInteger(3, "f_xferevneh_evid", 3);
    page->grdChildDetailNewValue(evOnly.data(), 3, 1, accept);
    page->grdChildDetailEntityValue(3, accept);
    EXPECT_FALSE(accept);
    EXPECT_EQ(log, std::vector<std::string>{"fejl: Der skal vælges normer fra både Evledger og Zuzi"});
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM tbl_xferev_norm_enhed"), "2");

    // The refusal set accept to false, so it must be reset before the next try. The new record
    // starts from the page's current row and adds the field program's code 3 to the Evledger code
    // already entered.
    accept = true;
    const auto both = WithInteger(3, "f_xferevneh_markid", 3);
    page->grdChildDetailNewValue(both.data(), 3, 2, accept);
    page->grdChildDetailEntityValue(3, accept);
    EXPECT_TRUE(accept);
    // The inner query sorts the pairs before they are joined, so the expected text doesn't depend
    // on the order of storage.
    EXPECT_EQ(Scalar("SELECT group_concat(f_xferevneh_markid || '>' || f_xferevneh_evid) FROM "
                     "(SELECT * FROM tbl_xferev_norm_enhed ORDER BY f_xferevneh_markid)"),
              "1>1,2>2,3>3");
    page->Activated(false, false);
}

TEST_F(TranslationPageTest, TheLivestockListsShowEveryPartAndTheUnitListsTheirNames) {
    page->Activated(true, false);
    // Evledger's units first, then the field program's.
    EXPECT_EQ(DropDown(1), (std::vector<std::string>{"hkg=2", "kg=1", "ton=3"}));
    // The lists are sorted by text and not by id: "hkg" with id 2 comes before "kg" with id 1. The
    // third unit shows which program a list comes from, "ton" in Evledger and "tons" in the field
    // program.
    EXPECT_EQ(DropDown(2), (std::vector<std::string>{"hkg=2", "kg=1", "tons=3"}));
    page->cbxOversaettelsestabel->SetItemIndex(1);
    // The switch must close the unit table as well as open the livestock table, which the next two
    // checks cover.
    page->actAabnCds();
    ASSERT_EQ(page->DetailCDS(), &translations->XferevHusdyrart.cds);
    EXPECT_FALSE(translations->XferevEnhed.cds.Active());
    // The parts are separated by tabs and the key follows the equals sign. Here 2003-02-01
    // 10:00:00 becomes 01-02-03 without its time, and 2099-12-31 becomes 31-12-99. In this table
    // column 1 is the field program's and column 2 Evledger's, the reverse of the unit table.
    EXPECT_EQ(DropDown(1),
              (std::vector<std::string>{"Malkeko\t1101\t01-02-03\t01-08-03\t31-12-99\t1\t9=1101",
                                        "Slagtesvin\t1201\t01-02-03\t01-08-03\t31-12-99\t2\t4=1201"}));
    const auto ev = DropDown(2);
    ASSERT_EQ(ev.size(), 1u);
    // The last part is empty but keeps its tab, so the entry still has three parts.
    EXPECT_EQ(ev[0], "Malkekøer, tung race\t01-01-2000\t=1");
    page->Activated(false, false);
}

TEST_F(TranslationPageTest, LeavingClosesBothFieldProgramDatabasesAndReturningReopensThem) {
    page->Activated(true, false);
    EXPECT_TRUE(evMain->dbMarkLNormer.Connected());
    EXPECT_TRUE(evMain->dbMarkMNormer.Connected());
    page->Activated(false, false);
    EXPECT_FALSE(evMain->dbMarkLNormer.Connected());
    EXPECT_FALSE(evMain->dbMarkMNormer.Connected());
    EXPECT_FALSE(translations->XferevEnhed.cds.Active());
    // With no table open, the handler must give an empty list.
    EXPECT_TRUE(DropDown(1).empty());
    page->Activated(true, false);
    EXPECT_TRUE(evMain->dbMarkLNormer.Connected());
    EXPECT_TRUE(evMain->dbMarkMNormer.Connected());
    EXPECT_EQ(page->RowRecordCount(), 2);
    page->Activated(false, false);
    EXPECT_FALSE(evMain->dbMarkLNormer.Connected());
}

TEST_F(TranslationPageTest, OnlyTheTranslationAdministratorOpensTheFieldProgramsDatabases) {
    // Replaces the page that SetUp made with one lacking the right; the main form is reused.
    Start(false);
    page->Activated(true, false);
    EXPECT_FALSE(page->FieldNormsOpen());
    EXPECT_FALSE(evMain->dbMarkLNormer.Connected());
    EXPECT_FALSE(evMain->dbMarkMNormer.Connected());
    EXPECT_FALSE(translations->XferevEnhed.cds.Active());
    EXPECT_EQ(page->RowRecordCount(), 0);
    // Choosing another table must not get round the missing right, so the pesticide table stays
    // closed as well.
    page->cbxOversaettelsestabel->SetItemIndex(2);
    page->actAabnCds();
    EXPECT_FALSE(translations->XferevSproejteMidler.cds.Active());
}

TEST_F(TranslationPageTest, ThePageAsAUserSeesIt) {
    ASSERT_TRUE(fontDpiPinned);
    // The modules and the page are built anew for each scale, so nothing laid out at one scale
    // carries over to the next.
    kvtest::AtEachScale([&](int percent) {
        Start(true);
        // Without a parent the page becomes a window of its own. Qt hides a widget when its parent
        // changes, so show has to come afterwards.
        page->setParent(nullptr);
        page->resize(640, 300);
        page->show();
        page->Activated(true, false);
        // Handling events can post new ones for layout and painting, hence several rounds before
        // the picture is taken.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        kvtest::SaveCheckedPicture(page.get(), KV_EV_RENDER_DIR,
                                   kvtest::PictureAtScale("evledger_oversaettelse.png", percent), {}, 4);
        page->Activated(false, false);
    });
}

} // namespace
} // namespace kv
