// The last steps of the main road: on the demo base folder's property (member 1001, the demo
// farm with its periods 2003 and 2004) the main window's print command opens "Bestil udskrift";
// with every section and "PDF-fil" chosen, "&Udskriv" writes the whole accounts into one PDF in
// the build's evledger/reports/render/, whose text holds the worked example's figures of 2004.
// And the program ends cleanly, its work copied back, whichever area page is shown at the end.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "evledger/registration/pages/livestock_page.h"
#include "evledger/reports/main_road/evledger_main_road_fixture.h"
#include "evledger/reports/dialog/frm_udskrift_bestil_basis.h"
#include "evledger/reports/dm_udskrifter.h"
#include "evledger/reports/report_tree.h"
#include "evledger/reports/section_classes.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/test_application.h"
#include "framework/grids/grid_drop_down.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/testing/show_active.h"
#include "menu/demo_base_folder.h"
#include "platform/code_page.h"
#include "platform/dao/dao_query.h"
#include "platform/delphi_format.h"
#include "platform/report/golden/golden_pages.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

TEST_F(EvledgerMainRoad, DemoPropertyAccountsToPdf) {
    const fs::path render = KV_EV_REPORTS_RENDER;
    fs::create_directories(render);
    const fs::path pdf = render / "evledger_demo_regnskab.pdf";
    fs::remove(pdf);
    const int pages = PrintWholeAccountsToPdf(pdf);
    EXPECT_TRUE(log.empty()) << log.front();
    ASSERT_TRUE(fs::exists(pdf));
    ASSERT_GT(pages, 1);

    if (!report::PopplerAvailable()) {
        GTEST_SKIP() << "pdftotext (poppler-utils, tools/setup.sh) is not installed";
    }
    std::string all;
    for (int page = 1; page <= pages; ++page) {
        all += report::PdfPageText(pdf, page);
    }
    EXPECT_NE(all.find("EVLEDGER"), std::string::npos) << all;
    EXPECT_NE(all.find("Demogården"), std::string::npos) << all;
    // The farm-gate nitrogen account, once its section has joined the job.
    if (RegisteredSectionClasses().Find("TqrEvKvaelstofregnskab")) {
        EXPECT_NE(all.find("Kvælstofregnskab - bedriften, kg N"), std::string::npos) << all;
    }
    // The demo farm's 2004 beside its 2003: the stable and field balance of N and the farm gate.
    using Figures = std::vector<std::string>;
    const std::string field = "Kvælstofregnskab - marken, kg N";
    auto has = [](const Figures& figures, const std::string& figure) {
        return std::find(figures.begin(), figures.end(), figure) != figures.end();
    };
    const Figures supplied = FiguresOf(all, field, "Tilført til marken i alt");
    EXPECT_TRUE(has(supplied, "23.810")) << ::testing::PrintToString(supplied);
    EXPECT_EQ(supplied.size(), 2u) << "two periods";
    EXPECT_TRUE(has(FiguresOf(all, field, "Kvælstofoverskud, kg N i alt"), "7.510"));
    EXPECT_TRUE(has(FiguresOf(all, field, "Kvælstofoverskud, kg N pr. ha"), "75"));
    EXPECT_TRUE(has(FiguresOf(all, field, "N-effektivitet i planteproduktion, %"), "68"));
    EXPECT_TRUE(has(FiguresOf(all, field, "N-effektivitet i planteproduktion (korr.), %"), "79"));
    const Figures gate = FiguresOf(all, "Kvælstofregnskab - bedriften, kg N", "Kvælstofoverskud, kg N i alt");
    EXPECT_TRUE(has(gate, "10.550")) << ::testing::PrintToString(gate);
    // A crop's yield is kept in kg (or FE) per ha and printed with the crop's unit.
    EXPECT_NE(all.find("7.500 kg"), std::string::npos) << all;
    EXPECT_EQ(all.find("7.500 hkg"), std::string::npos);
    // pdftotext gives one blank where the page number pads with two.
    const std::string last = report::PdfPageText(pdf, pages);
    EXPECT_NE(last.find(Format("Side %d af %d", {pages, pages})), std::string::npos) << last;
    EXPECT_EQ(report::PdfPageText(pdf, pages + 1).find("Side"), std::string::npos);
}

// On the demo farm's herd page the user adds 142 dairy cows: the animal type and the stable from
// their lists, the count typed. The demo norms give 0,85 animals to one DE: 167,06 DE, which the
// period's cattle units take up beside the 100 DE there were.
TEST_F(EvledgerMainRoad, AHerdTypedOnTheDemoFarmGetsItsAnimalUnits) {
    ASSERT_NO_FATAL_FAILURE(TypeDairyCowsOf2004("142"));
    TDAOQuery q;
    q.SetDatabase(&form->dmEvMain()->dbEvEjendom);
    q.SetSQL("SELECT d.f_bed_antal_de, d.f_bed_hsa_id, d.f_bed_sta_id, k.f_bek_antal_de_kvaeg "
             "FROM tbl_besaetning_detail d JOIN tbl_besaetning_kons k ON k.f_bek_per_id = d.f_bed_per_id "
             "WHERE d.f_bed_per_id = :p AND d.f_bed_ant_aarsdyr_el_dyr_prod = 142");
    q.ParamByName("p").SetAsInteger(form->Session.CurrentPeriodId);
    q.Open();
    ASSERT_FALSE(q.IsEmpty()) << "the typed line is stored";
    EXPECT_NEAR(q.FieldByName("f_bed_antal_de").AsFloat(), 167.06, 0.005);
    EXPECT_EQ(q.FieldByName("f_bed_hsa_id").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("f_bed_sta_id").AsInteger(), 1);
    EXPECT_NEAR(q.FieldByName("f_bek_antal_de_kvaeg").AsFloat(), 100 + 142 / 0.85, 1e-6);
    // The page's notice about animal units is all it said.
    ASSERT_EQ(log.size(), 1u) << log.back();
    EXPECT_EQ(log[0].rfind("spørgsmål: Dyreenheder og afvigende vægtgrænser:", 0), 0u) << log[0];
}

// Ending while an area's page is shown once freed that page's data module before the page, whose
// close then read a freed dataset: a crash, and the work copy never went back.
TEST_F(EvledgerMainRoad, TheProgramEndsCleanlyOnEveryAreaPageAndCopiesTheWorkBack) {
    const fs::path store = base / "ejendom" / DemoMemberNumber / "EvLedger" / "Ev.MDB";
    for (int node = 0; node < AreaNodeCount; ++node) {
        if (AreaNodes()[static_cast<std::size_t>(node)].PageKind < 0) {
            continue; // a group opens no page
        }
        SCOPED_TRACE(AreaNodes()[static_cast<std::size_t>(node)].Text);
        if (form == nullptr) {
            ASSERT_NO_FATAL_FAILURE(StartEvledger());
        }
        // The registration page opens once the member has a municipality.
        TdmEvMain* dm = app->As<TdmEvMain>(EvSlot::dmEvMain);
        dm->dbEvNormer.Execute(
            "INSERT OR IGNORE INTO tbl_norm_kommune (f_kom_id, f_kom_startdato, f_kom_slutdato, "
            "f_kom_niv_id, f_kom_kommune) VALUES (1, '2000-01-01 00:00:00', NULL, 1, 'Viborg')");
        dm->dbEvEjendom.Execute("UPDATE tbl_medlem SET f_med_kom_id = 1");
        app->As<TdmGrundoplysninger>(EvSlot::dmGrundoplysninger)->Medlem.cds.Close(); // read again
        form->ShowStartPage(0);
        QCoreApplication::processEvents();
        auto* registrering = qobject_cast<TfrmRegistrering*>(form->PageForm(0));
        ASSERT_NE(registrering, nullptr) << "the registration page";
        TfrmRegistreringData* data = registrering->DataPage();
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(data->SelectNode(node));
        QCoreApplication::processEvents();
        const fs::path work = dm->WorkPropertyDbName;
        ASSERT_NO_FATAL_FAILURE(ExitEvledger());
        EXPECT_FALSE(fs::exists(work)) << "the work copy went back";
        EXPECT_TRUE(fs::exists(store));
    }
}

} // namespace
} // namespace kv
