/*
 * Opens the herd's page on test databases holding one animal type, one stable system and one herd
 * line, and checks the totals and the notice. The norms are written first, then the modules are
 * built on them, then the line is inserted and the page opened. Questions are answered by a
 * handler that records them, so the test can count how often the notice came up.
 */
#include "evledger/registration/pages/livestock_page.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/registration/pages/pages_fixture_test_support.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"

namespace kv {
namespace {

// The two ids may be equal because they belong to different norm tables.
constexpr int Cow = 100000001;
constexpr int Slats = 100000001;

class LivestockPage : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        // Only the text up to the first carriage return is kept. The handler reads answer at each
        // question, so a test can change its reply between two showings.
        session.Dialogs.Question = [this](const std::string& text) {
            messages.push_back("spørgsmål: " + text.substr(0, text.find('\r')));
            return answer;
        };
        // Assigned once the handler is in place, as the modules below are built from
        // main->Session.
        main->Session = session;
        AddNorm("tbl_norm_husdyrart", "hsa", Cow,
                {{"f_hsa_husdyrart", Variant::Text("Malkeko, stor race")},
                 {"f_hsa_tek_kategori_id", Variant::Int(257)},
                 {"f_hsa_tek_type_id", Variant::Int(268)},
                 {"f_hsa_antal_de_pr_dyr", Variant::Float(1)},
                 {"f_hsa_n_pct", Variant::Float(2.5)},
                 {"f_hsa_kg_n_pr_de_ab_dyr", Variant::Float(100)}});
        AddNorm("tbl_norm_staldsystem", "sta", Slats,
                {{"f_sta_staldsystem", Variant::Text("Sengestald, spalter")},
                 {"f_sta_stald_lager_tab_pct", Variant::Float(18)}});
        // Links the stable system to the animal type, the pair that the page's drop-down filter
        // looks at.
        AddNorm("tbl_norm_husdyrart_tbl_norm_staldsystem", "hsasta", 100000001,
                {{"f_hsasta_hsa_id", Variant::Int(Cow)}, {"f_hsasta_sta_id", Variant::Int(Slats)}});
        // The norms come first because the herd module takes one of them; TearDown releases them
        // in the opposite order.
        norms = std::make_unique<TEvNormModules>(dbEvNormer, main->Session);
        herd = std::make_unique<TdmBesaetning>(dbEvEjendom, main->Session, norms->dmNormerHusdyr);
    }
    void TearDown() override {
        herd.reset();
        norms.reset();
        PagesFixture::TearDown();
    }
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmBesaetning> herd;
    bool answer = false;
};

TEST_F(LivestockPage, OpensWithItsTotalsRecomputedAndAsksTheNoticeUntilSilenced) {
    // The line goes in by SQL before the page opens, so the totals checked below can only come
    // from the recomputation.
    Exec(dbEvEjendom,
         "INSERT INTO tbl_besaetning_detail (f_bed_per_id, f_bed_hsa_id, f_bed_sta_id, "
         "f_bed_ant_aarsdyr_el_dyr_prod, "
         "f_bed_antal_de, f_bed_andel_aar_paa_graes_pct) VALUES (:p1, :p2, :p3, 120, 120, 25)",
         {Variant::Int(period1), Variant::Int(Cow), Variant::Int(Slats)});
    auto* page = new TfrmRegistreringBesaetning(*main, main, main, *herd, norms->dmNormerHusdyr, 6);
    EXPECT_EQ(page->objectName().toStdString(), "frmRegistreringBesaetning");
    EXPECT_EQ(page->HelpContext(), 11200600u);
    page->actAabnCDS();
    EXPECT_DOUBLE_EQ(Scalar(dbEvEjendom, "SELECT f_bek_antal_de_kvaeg FROM tbl_besaetning_kons").AsFloat(),
                     120);
    // The figure agrees with 120 units at 100 kg each, of which 25 percent is 3000.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT f_bek_husdg_afsat_kg_n FROM tbl_besaetning_kons").AsInt(), 3000);
    // The count alone gives the units: the weights are not asked for.
    EXPECT_FALSE(herd->cdsBesaetningDetail.FieldByName("f_bed_indgangsvaegt_kg").Required);
    page->grdChildDetail()->ReInit();
    page->KvConsequenceTable1()->RefreshData();
    Render(page, "evreg_besaetning.png", 900);
    // Up to here the notice was answered No, so it came once and left the flag null.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "spørgsmål: Dyreenheder og afvigende vægtgrænser:");
    EXPECT_TRUE(Scalar(dbEvEjendom, "SELECT f_bek_vis_ikke_dialog FROM tbl_besaetning_kons").IsNull());
    // Shown again it asks again; Yes silences it for the period.
    page->hide();
    answer = true;
    page->show();
    QCoreApplication::processEvents();
    // Hidden first, since a page already visible gets no new show event. The first showing asks
    // and gets Yes, the second stays silent, hence two messages in all.
    page->hide();
    page->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT f_bek_vis_ikke_dialog FROM tbl_besaetning_kons").AsInt(), 1);
    // Silencing the notice has not added a second totals row.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_besaetning_kons").AsInt(), 1);
    page->actLukCDS();
    EXPECT_FALSE(herd->cdsBesaetningDetail.Active());
    // The page refers to the herd module, so it is deleted before TearDown releases that.
    delete page;
}

} // namespace
} // namespace kv
