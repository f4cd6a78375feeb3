// The "Tabeller" banner page on a real norm database: its pages, the translation page's right,
// the session while it shows, switching tables, and a picture of it.
#include "evledger/norms/pages/frm_normer.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "evledger/norms/pages/norm_grid_page.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/detail_columns.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "evledger/shell/ev_template_databases_test_support.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/test_application.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/core/suite_config.h"
#include "framework/testing/layout_check.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Set while the program's globals are initialized, so the variable is in place before a test
// builds a widget; the 1 replaces a value the environment already holds. The result is kept for
// the picture test, which asserts it.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

// Each test gets its own database folder, session and host. The host starts without GridPage, so
// the pages show their chooser alone unless a test sets one. Both the message hooks and the
// session's dialogs write to log, which lets a test read what the user would have been told.
class NormerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageHooks().error = [this](const std::string& text) { log.push_back("fejl: " + text); };
        // A fatal failure inside the helper only leaves the helper; the wrapper makes SetUp stop
        // too, before dm is used.
        ASSERT_NO_FATAL_FAILURE(OpenOnTemplateDatabases(base, dm));
        // The row ended in 1990 and the session's period is 2004, so it can only show when the
        // norm datasets read every validity.
        dm->dbEvNormer.Execute(
            "INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_slutdato, "
            "f_afg_niv_id, f_afg_afgroede) VALUES (1, '1990-01-01 00:00:00', '1990-12-31 00:00:00', "
            "1, 'Gammel hvede')");
        session.CurrentPeriodStart = EncodeDate(2004, 1, 1);
        session.CurrentPeriodEnd = EncodeDate(2004, 12, 31);
        session.Dialogs.Error = [this](const std::string& t) { log.push_back("fejl: " + t); };
        session.Dialogs.Information = [this](const std::string& t) { log.push_back("info: " + t); };
        norms = std::make_unique<TEvNormModules>(dm->dbEvNormer, session);
        host.SetPeriodControlsEnabled = [this](bool on) { periodControls = on; };
        host.SetSetupChooserEnabled = [this](bool on) { setupChooser = on; };
    }
    // The order is the reverse of the building: the page refers to dm and was given the norm
    // modules, and those were built on dm's norm database. The hooks go last because the error
    // hook captures this fixture, which is about to be destroyed.
    void TearDown() override {
        page.reset();
        norms.reset();
        dm.reset();
        ResetMessageHooks();
    }
    // Rights must be set in the session before this call: the form's constructor reads
    // NormAdministrator, and FormShow reads LayoutAdministrator when the page is shown.
    void Show() {
        page = std::make_unique<TfrmNormer>(nullptr, nullptr, session, norms->Set(), *dm, host);
        page->resize(640, 360);
        page->show();
        // Several rounds, because handling one event can post others.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // Looks the page up by its KvIndex, 4 for the translation tables, as a slot number need not
    // equal that index. The answer is also false when no page has it.
    bool nbNormerTranslationEnabled() const {
        for (int slot = 0; slot < page->nbNormer->PageCount(); ++slot) {
            if (page->nbNormer->Page(slot)->KvIndex() == 4) {
                return page->nbNormer->Page(slot)->KvPageEnabled();
            }
        }
        return false;
    }

    kvtest::TempFolder base{"kv_normer_"};
    std::unique_ptr<TdmEvMain> dm;
    TEvSession session;
    std::unique_ptr<TEvNormModules> norms;
    TNormerHost host;
    std::unique_ptr<TfrmNormer> page;
    std::vector<std::string> log;
    // Both flags start as true, so a false in a test proves that FormShow called the host.
    bool periodControls = true;
    bool setupChooser = true;
};

TEST_F(NormerTest, WhileShownThePeriodControlsAreOffAndTheNormsReadEveryValidity) {
    Show();
    EXPECT_TRUE(session.TablesPageShown);
    EXPECT_FALSE(periodControls);
    EXPECT_FALSE(setupChooser);
    TfrmNormerSide* crops = page->CropPage();
    // The pointer stays null until the note book has created the crop page through OnNbkCreate.
    ASSERT_NE(crops, nullptr);
    EXPECT_EQ(crops->cbxNormer->itemText(0), QStringLiteral("Afgrøder"));
    // A row valid only in 1990 shows on the norm page.
    EXPECT_EQ(crops->Page().Shown()->cds.RecordCount(), 1);
    EXPECT_FALSE(nbNormerTranslationEnabled());
    page->hide();
    EXPECT_FALSE(session.TablesPageShown);
}

TEST_F(NormerTest, TheAdministratorGetsTheTranslationPageAndTheLayoutAdministratorTheSetups) {
    session.NormAdministrator = true;
    session.LayoutAdministrator = true;
    Show();
    EXPECT_TRUE(nbNormerTranslationEnabled());
    EXPECT_TRUE(setupChooser);
}

TEST_F(NormerTest, TheChooserSwitchesTablesAndARefusedSwitchPutsItBack) {
    Show();
    TfrmNormerSide* crops = page->CropPage();
    crops->cbxNormer->SetItemIndex(8);
    // Calling this directly does no harm if setting the index already ran it: it returns at once
    // when the chooser and the page agree.
    crops->ChooserChanged();
    EXPECT_EQ(crops->Page().Shown()->cds.Name, "cdsNormSproejtemiddel");
    TClientDataSet& spr = crops->Page().Shown()->cds;
    spr.Append();
    spr.FieldByName("f_spr_id").SetAsInteger(1);
    spr.FieldByName("f_spr_handelsnavn").SetAsString("Første");
    spr.FieldByName("f_spr_enh_id").SetAsInteger(1);
    spr.FieldByName("f_spr_tek_sproejtemtype_id").SetAsInteger(60);
    spr.Post();
    spr.Append();
    spr.FieldByName("f_spr_id").SetAsInteger(1); // the same id: it cannot be stored
    spr.FieldByName("f_spr_handelsnavn").SetAsString("Anden");
    spr.FieldByName("f_spr_enh_id").SetAsInteger(1);
    spr.FieldByName("f_spr_tek_sproejtemtype_id").SetAsInteger(60);
    spr.Post();
    // Leaving the table makes the page try to store both rows, and the duplicate id makes Choose
    // return false. ChooserChanged then sets the combo box back to ChosenIndex, so it goes from 0
    // to 8 again.
    crops->cbxNormer->SetItemIndex(0);
    crops->ChooserChanged();
    EXPECT_EQ(crops->cbxNormer->ItemIndex(), 8);
    EXPECT_EQ(log.back(), "fejl: Programmet fejlede. Data blev ikke gemt.");
}

// The page with the program's own grid page on its norm tables, as the main form gives it.
TEST_F(NormerTest, ThePageAsAUserSeesIt) {
    ASSERT_TRUE(fontDpiPinned);
    dm->dbEvNormer.Execute(
        "INSERT INTO tbl_norm_afgroeder (f_afg_id, f_afg_startdato, f_afg_niv_id, f_afg_afgroede, "
        "f_afg_referencetal, f_afg_maaltal_ukrudt) VALUES "
        "(2, '2000-01-01 00:00:00', 1, 'Vinterhvede', 1.25, 0.5),"
        "(3, '2000-01-01 00:00:00', 1, 'Vårbyg', 0.9, 0.35),"
        "(4, '2000-01-01 00:00:00', 1, 'Kløvergræs til slæt, fabriksgræs', 0, 0)");
    // The main form finds the suite in a base folder of its own.
    kvtest::EvBaseFolder suite;
    InitProgramSwitches({"-C"});
    SetUpSuiteConfig(SuiteProgram{"EvLedger", {"-C"}, false, std::string("tester")});
    TEvApplication app;
    auto owned = std::make_unique<TfrmEvMain>(app, TEvRegistries{});
    // The reference is taken before the pointer is moved into app; the form itself stays where it
    // is, while owned becomes null.
    TfrmEvMain& main = *owned;
    app.Adopt(EvSlot::frmEvMain, std::move(owned));
    main.Session.UserLevel = "V";
    // Must be set before Show, since each page asks the host for its grid in its constructor.
    host.GridPage = [&main](TNormPage& shown, QWidget* parent) -> QWidget* {
        return MakeNormGridPage(main, shown, parent);
    };
    host.TableChanged = ShowNormTable;
    // The page's grid pages belong to the main form: the page goes first.
    struct PageGone {
        // Declared after app, so it is destroyed before app and the main form, also when an
        // assertion ends the test early. If the page is already gone, the reset does nothing.
        std::unique_ptr<TfrmNormer>& page;
        ~PageGone() { page.reset(); }
    } gone{page};
    // The page is built anew for each scale. An ASSERT in here leaves only this call of the
    // lambda, not the test.
    kvtest::AtEachScale([&](int percent) {
        Show();
        auto* grid = qobject_cast<TKvChildDetailForm*>(page->CropPage()->Grid());
        ASSERT_NE(grid, nullptr);
        // The row from SetUp with id 1 and the three inserted above.
        EXPECT_EQ(grid->RowRecordCount(), 4);
        // Each row shows its level as the grid draws it: the national norms' L.
        const int level = ColumnOfField(page->CropPage()->Page().Shown()->cds,
                                        *page->CropPage()->Page().Shown()->LevelLookupField());
        // The column number counts from 1 here, as level - 1 is what ColOfIdx gets below.
        ASSERT_GT(level, 0);
        TKvTableGrid& table = *grid->grdChildDetail();
        for (int row = 0; row < grid->RowRecordCount(); ++row) {
            bool symbolFont = false;
            EXPECT_EQ(table.CellText(table.DataToRow(row), table.ColOfIdx(level - 1), symbolFont), "L");
        }
        const std::string picture = kvtest::PictureAtScale("evledger_tabeller.png", percent);
        kvtest::SaveCheckedPicture(page.get(), KV_EV_RENDER_DIR, picture, {}, 4);
        // The page must not outlive its scale: the next one starts without a form laid out for
        // this one.
        page.reset();
    });
    // The suite setup and the switches belong to the whole process, so they are undone for the
    // tests that follow.
    ResetSuiteConfig();
    ResetProgramSwitches();
}

} // namespace
} // namespace kv
