/*
 * Drives the field areas' pages the way a user does and checks what reaches the database. The
 * fixture sets up norms, the modules and the page factories; a page test then makes its page by
 * number, opens the datasets, types into edits and leaves them. Results are mostly read back with
 * SQL instead of from the page, so a value that only stayed in an edit or a dataset would fail.
 * Pages are closed or deactivated before they are destroyed. The last test uses the area modules
 * alone.
 */
#include "evledger/registration/pages/field_pages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QImage>

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/dm_deposition_vanding.h"
#include "evledger/registration/dm_koeb_kvaelstoffiksering.h"
#include "evledger/registration/dm_pesticider_aktivstof.h"
#include "evledger/registration/dm_pesticider_behandlingsindex.h"
#include "evledger/registration/dm_vand_stald_mark.h"
#include "evledger/registration/pages/area_page_registry.h"
#include "evledger/registration/pages/areal_page.h"
#include "evledger/registration/pages/pages_fixture_test_support.h"
#include "evledger/shell/forms/control_hints.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/controls/kv_real.h"
#include "framework/controls/scaling.h"
#include "framework/forms/form_setup.h"
#include "framework/testing/layout_check.h"
#include "platform/date_time.h"

namespace kv {
namespace {

constexpr int Municipality = DepositionMunicipality;
// The norm row SetUp adds under this id fixes 100 kg N per hectare, which is what the fixation
// test reckons with.
constexpr int CloverSeed = 100000001;

// The field areas' pages as the registration tree makes them, on every area module of the program.
class FieldAreaPages : public PagesFixture {
protected:
    // Norms go in before the remaining modules are created and the pages registered. The order has
    // to stay so that modules and pages find the norms whenever they first read them.
    void SetUp() override {
        PagesFixture::SetUp();
        AddWaterAndDepositionNorms();
        Exec(dbEvNormer, "INSERT INTO tbl_norm_maaltal_glyphosatmidler (f_mgm_startdato, f_mgm_maaltal) VALUES (:p1, 0.3)",
             {Variant::Date(EncodeDate(1996, 9, 1))});
        // Two texts in different groups: the list of designated areas filters on group 89 and must
        // find the first and leave out the second.
        for (const auto& [id, group, text] : {std::tuple{100000001, 89, "Habitatområde"}, {100000002, 86, "Gårdbutik"}}) {
            AddNorm("tbl_norm_tekster", "tek", id,
                    {{"f_tek_teg_id", Variant::Int(group)}, {"f_tek_tekst", Variant::Text(text)}});
        }
        AddNorm("tbl_norm_kvaelstoffiks_afgr", "kva", CloverSeed,
                {{"f_kva_afgroede", Variant::Text("Hvidkløver til frø")},
                 {"f_kva_tek_afgroedetype_id", Variant::Int(66)},
                 {"f_kva_kg_n_fikseret", Variant::Int(100)}});
        // The pages read period and dialogs from the main form's session, not from the fixture's.
        // Without this copy they would see no current period, and their messages would not arrive
        // in the list the tests inspect.
        main->Session.Dialogs = session.Dialogs;
        main->Session.CurrentPeriodId = session.CurrentPeriodId;
        main->Session.CurrentPeriodStart = session.CurrentPeriodStart;
        main->Session.CurrentPeriodEnd = session.CurrentPeriodEnd;
        // This source is static and outlives the test, so TearDown takes it away again. Otherwise
        // the next test would start with these empty names.
        TKvChildDetailForm::UnitNamesSource() = [] { return std::vector<std::string>(1001); };
        UseFixtureFactories();
        app->CreateRest();
        // Fills the host's list of page factories, which Make picks from by number.
        RegisterAreaPages(host, *main);
    }
    void TearDown() override {
        TKvChildDetailForm::UnitNamesSource() = nullptr;
        PagesFixture::TearDown();
    }
    // A page of another class gives null and a recorded failure, but the test runs on, so callers
    // assert on the result before using it. The caller also has to hand the page to Destroy.
    template <class Page> Page* Make(int kind) {
        TRegistrationPage page = host.Pages[std::size_t(kind)](main);
        auto* form = qobject_cast<Page*>(page.Form);
        EXPECT_NE(form, nullptr) << kind;
        return form;
    }
    // What the user types; the edit stores it as the text changes.
    static void Type(TKvEdit* edit, const char* text) { edit->setText(QString::fromUtf8(text)); }
    // Leaving the edit for another control; false: the focus stays.
    static bool Leave(TKvEdit* edit, QWidget* to) { return !edit->KvIgnoreKillFocus(to); }
    // Asks the database itself, past the datasets, so the answer shows what was really written for
    // the current period. Names are joined into the text because SQL parameters can stand for
    // values only.
    Variant Stored(const std::string& column, const std::string& table, const std::string& period) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM " + table + " WHERE " + period + " = :p1",
                      {Variant::Int(session.CurrentPeriodId)});
    }
    // BeforeDestruction runs while the object is still whole. Once delete has reached the base
    // class destructor, virtual calls no longer get to the page's own overrides. A null page
    // passes through harmlessly.
    static void Destroy(QWidget* page) {
        if (auto* form = qobject_cast<TKvBasisForm*>(page)) {
            form->BeforeDestruction();
        }
        delete page;
    }
    // Tells whether the setup actions are on. A mixture is recorded as a failure and returned as
    // false, so a caller that expects false still sees the test fail.
    bool SetupActionsEnabled() {
        bool all = true, none = true;
        for (const char* a :
             {"actMainOpsVaelg", "actMainOpsRediger", "actMainOpsGem", "actMainOpsGemSom", "actMainOpsSlet"}) {
            const bool on = main->Action(a)->isEnabled();
            all = all && on;
            none = none && !on;
        }
        EXPECT_TRUE(all || none) << "the five setup actions go together";
        return all;
    }
    TRegistreringHost host;
};

// Follows one area page through a whole visit: no period, first activation, typing, refused
// values, and the same figures seen again at the next activation and at a larger scale.
TEST_F(FieldAreaPages, TheAreaBalanceIsStoredAsItIsTypedAndTheTotalFollowsItsParts) {
    auto* page = Make<TfrmArealOgProduktion>(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName().toStdString(), "frmArealOgProduktion");
    EXPECT_EQ(page->HelpContext(), 11200200u);
    // Before a period is chosen there is nothing to type in.
    main->Session.CurrentPeriodId = 0;
    page->actAabnCDS();
    EXPECT_FALSE(page->Edit(TArealBalance::DyrketAreal)->isEnabled());
    page->actLukCDS();
    main->Session.CurrentPeriodId = session.CurrentPeriodId;
    // Drops whatever was said while opening without a period, so the counts below concern the
    // activations alone.
    messages.clear();
    page->Activated(true, true);
    EXPECT_TRUE(page->Edit(TArealBalance::DyrketAreal)->isEnabled());
    // The total is worked out from its parts and never typed, so its edit stays disabled even with
    // a period.
    EXPECT_FALSE(page->Edit(TArealBalance::SamletAreal)->isEnabled());
    // Without a cultivated area the information box shows, at every activation.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string("info: ") + TArealBalance::InformationText);
    page->Activated(false, false);
    page->Activated(true, false);
    EXPECT_EQ(messages.size(), 2u);
    using E = TArealBalance;
    Type(page->Edit(E::DyrketAreal), "100");
    Type(page->Edit(E::Skov), "5");
    Type(page->Edit(E::IkkeDyrket), "2");
    // 100 + 5 + 2 = 107, and with the forest raised to 10 below, 112. Edit and stored row are both
    // checked, since either could lag behind the other.
    EXPECT_EQ(page->Edit(E::SamletAreal)->Text().toStdString(), "107,0");
    EXPECT_DOUBLE_EQ(Stored("f_are_samlet_ha", "tbl_areal", "f_are_per_id").AsFloat(), 107);
    Type(page->Edit(E::Skov), "10");
    EXPECT_EQ(page->Edit(E::SamletAreal)->Text().toStdString(), "112,0");
    EXPECT_DOUBLE_EQ(Stored("f_are_samlet_ha", "tbl_areal", "f_are_per_id").AsFloat(), 112);
    EXPECT_FALSE(page->Edit(E::SamletAreal)->isEnabled());
    // Harmony 120 on 100 ha is refused on leaving: the focus stays, the stored value goes back.
    QWidget* other = page->Edit(E::Forpagtet);
    Type(page->Edit(E::Harmoni), "120");
    EXPECT_FALSE(Leave(page->Edit(E::Harmoni), other));
    EXPECT_EQ(messages.back(), std::string("fejl: ") + TArealBalance::HarmoniMessage);
    // No harmony area had been accepted before, so the value to go back to is none. The edit keeps
    // 120,0 for the user to correct, which is why it and the row differ here.
    EXPECT_TRUE(Stored("f_are_harmoniareal", "tbl_areal", "f_are_per_id").IsNull());
    EXPECT_EQ(page->Edit(E::Harmoni)->Text().toStdString(), "120,0");
    Type(page->Edit(E::Harmoni), "90");
    EXPECT_TRUE(Leave(page->Edit(E::Harmoni), other));
    EXPECT_DOUBLE_EQ(Stored("f_are_harmoniareal", "tbl_areal", "f_are_per_id").AsFloat(), 90);
    // Leased equal to the total passes, a tenth more does not.
    Type(page->Edit(E::Forpagtet), "112");
    EXPECT_TRUE(Leave(page->Edit(E::Forpagtet), page->Edit(E::Harmoni)));
    // The total is 112,0, so 112 was the largest lease that passes. After the refusal the row
    // holds that 112 again, the last value the edit was left with.
    Type(page->Edit(E::Forpagtet), "112,1");
    EXPECT_FALSE(Leave(page->Edit(E::Forpagtet), page->Edit(E::Harmoni)));
    EXPECT_EQ(messages.back(), std::string("fejl: ") + TArealBalance::ForpagtetMessage);
    EXPECT_DOUBLE_EQ(Stored("f_are_forpagtet_ha", "tbl_areal", "f_are_per_id").AsFloat(), 112);
    // The production figures: the feed use in hundredths, the milk yield whole.
    Type(page->Edit(E::FoderUdnyttelse), "2,85");
    Type(page->Edit(E::Maelkeydelse), "9500");
    Type(page->Edit(E::Vanding), "40");
    // The column holds whole hundredths: 2,85 typed becomes 285 stored. Reading it back further
    // down must give 2,85 again.
    EXPECT_EQ(Stored("f_hus_fdrud_slsv_fe_pr_kg_tilv", "tbl_husdyr", "f_hus_per_id").AsInt(), 285);
    EXPECT_EQ(Stored("f_hus_maelkeudn_kg_pr_aarsso", "tbl_husdyr", "f_hus_per_id").AsInt(), 9500);
    EXPECT_DOUBLE_EQ(Stored("f_vaa_areal_vandet_ha", "tbl_vandet_areal", "f_vaa_per_id").AsFloat(), 40);
    // With a cultivated area the next activation has nothing to say; the edits show the period.
    page->Activated(false, false);
    // The count is taken after deactivation, so only a message from the activation itself can
    // change it.
    const std::size_t said = messages.size();
    page->Activated(true, false);
    EXPECT_EQ(messages.size(), said);
    EXPECT_EQ(page->Edit(E::FoderUdnyttelse)->Text().toStdString(), "2,85");
    EXPECT_EQ(page->Edit(E::Harmoni)->Text().toStdString(), "90,0");
    page->ChooseSubject(1);
    Render(page, "evreg_areal_og_produktion.png", 900, 360);
    page->Activated(false, false);
    Destroy(page);
    // What was typed, on the page a user at 125 % opens.
    kvtest::AtScale(125, [&] {
        // The first page is gone by now, so the scaled one can show 90,0 only by reading it from
        // the database. It is made inside the scaled call so that its layout is built at that
        // scale.
        auto* scaled = Make<TfrmArealOgProduktion>(1);
        ASSERT_NE(scaled, nullptr);
        scaled->Activated(true, false);
        EXPECT_EQ(scaled->Edit(E::Harmoni)->Text().toStdString(), "90,0");
        scaled->ChooseSubject(1);
        Render(scaled, "evreg_areal_og_produktion_125.png", ScaleSize(900), ScaleSize(360));
        scaled->Activated(false, false);
        Destroy(scaled);
    });
}

// Checks that choosing a list swaps dataset, help and setup actions, and that a new cultivated
// area reaches the other areas' totals when the page is left, but not when the area row is merely
// closed.
TEST_F(FieldAreaPages, TheAreaPageSwitchesItsListsAndClosingItHandsTheAreasOn) {
    // Other water on the fields, stored before the farm had a cultivated area.
    auto* water = app->As<TdmVandStaldMark>(EvSlot::dmVandStaldMark);
    ASSERT_NE(water, nullptr);
    // Stores 1234 m3 while there is no area to divide by. The quantity per hectare must then be 0,
    // which gives the starting point for the recalculation below.
    water->cdsVandOevrigtDetail.Open();
    water->cdsVandOevrigtKons.Open();
    water->cdsVandOevrigtDetail.Append();
    water->cdsVandOevrigtDetail.FieldByName("f_vod_vandforbrug_mark_m3").SetAsInteger(1234);
    water->cdsVandOevrigtDetail.Post();
    water->cdsVandOevrigtDetail.Close();
    water->cdsVandOevrigtKons.Close();
    EXPECT_DOUBLE_EQ(Stored("f_vok_vandforb_mark_m3_pr_ha", "tbl_vand_oevrigt_kons", "f_vok_per_id").AsFloat(), 0);

    auto* page = Make<TfrmArealOgProduktion>(1);
    ASSERT_NE(page, nullptr);
    auto* area = app->As<TdmArealOgProduktion>(EvSlot::dmArealOgProduktion);
    page->Activated(true, true);
    EXPECT_EQ(page->DetailCDS(), &area->cdsAfgroeder);
    EXPECT_EQ(page->grdChildDetail()->HelpContext(), 13u);
    EXPECT_TRUE(SetupActionsEnabled());
    page->ChooseSubject(TfrmArealOgProduktion::DesignatedAreas);
    EXPECT_EQ(page->DetailCDS(), &area->cdsOmraadeudpegning);
    EXPECT_EQ(page->grdChildDetail()->HelpContext(), 15u);
    EXPECT_FALSE(SetupActionsEnabled());
    auto* andet = app->As<TdmNormerAndet>(EvSlot::dmNormerAndet);
    // Showing the designated areas narrows the shared norm texts to group 89. One of the two texts
    // from SetUp is left.
    EXPECT_EQ(andet->cdsNormTekster.Filter(), "f_tek_teg_id = 89");
    EXPECT_TRUE(andet->cdsNormTekster.Filtered());
    EXPECT_EQ(andet->cdsNormTekster.RecordCount(), 1);
    page->ChooseSubject(0);
    EXPECT_TRUE(SetupActionsEnabled());
    // Going back to the first list closes the dataset of the list that was left.
    EXPECT_FALSE(area->cdsOmraadeudpegning.Active());

    Type(page->Edit(TArealBalance::DyrketAreal), "100");
    // Closing the area row elsewhere hands nothing on.
    main->SetActiveDetailForm(nullptr);
    area->cdsAreal.Close();
    EXPECT_DOUBLE_EQ(Stored("f_vok_vandforb_mark_m3_pr_ha", "tbl_vand_oevrigt_kons", "f_vok_per_id").AsFloat(), 0);
    // Opened again because the page is still in use and must have its row open when it is
    // deactivated below.
    area->cdsAreal.Open();
    // Leaving the page does: the field water per hectare of the new cultivated area.
    page->Activated(false, false);
    EXPECT_FALSE(area->cdsAreal.Active());
    // 1234 m3 over 100 ha is 12.34, kept with one decimal as 12.3. The same hand-over puts the 100
    // ha into the reference figures.
    EXPECT_DOUBLE_EQ(Stored("f_vok_vandforb_mark_m3_pr_ha", "tbl_vand_oevrigt_kons", "f_vok_per_id").AsFloat(), 12.3);
    EXPECT_DOUBLE_EQ(Stored("f_rek_areal_dyrket", "tbl_reftal_kons", "f_rek_per_id").AsFloat(), 100);
    Destroy(page);
}

// Replaces the setup factory with one that notes the id each time a setup is asked for, so the ids
// show which list the page believes it is showing.
TEST_F(FieldAreaPages, EachListOfTheAreaPageHasItsOwnSetup) {
    // The setups the page asks for, by the list they are for.
    struct TRecordedSetup : TKvFormSetup {
        // Left empty so that no stored setup is looked for or applied to the page.
        void LoadStartSetup(QWidget*) override {}
    };
    std::vector<int> made;
    SetFormSetupFactory([&made](TKvBasisForm& form) -> std::unique_ptr<TKvFormSetup> {
        made.push_back(form.SetupId());
        return std::make_unique<TRecordedSetup>();
    });
    // Removes the factory on every way out, including the return a failed ASSERT makes. The
    // factory refers to the local vector, and this guard, declared later, is destroyed before it.
    struct TUninstall {
        ~TUninstall() { SetFormSetupFactory(nullptr); }
    } uninstall;
    auto* page = Make<TfrmArealOgProduktion>(1);
    ASSERT_NE(page, nullptr);
    page->Activated(true, true);
    // Reading the last element of an empty vector is undefined, so the test must stop here if no
    // setup was asked for.
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back(), 0);
    EXPECT_NE(page->Setup(), nullptr);
    page->ChooseSubject(1);
    EXPECT_EQ(made.back(), 1);
    page->ChooseSubject(TfrmArealOgProduktion::DesignatedAreas);
    EXPECT_EQ(made.back(), 2);
    EXPECT_FALSE(SetupActionsEnabled());
    page->Activated(false, false);
    // Deactivating the page gives up its setup, so the next activation has to ask for a new one.
    EXPECT_EQ(page->Setup(), nullptr);
    Destroy(page);
}

// Takes the rates from the municipality's norm through typing, emptying and restoring, and checks
// at each step that the totals per farm follow the rates per hectare.
TEST_F(FieldAreaPages, DepositionRatesAreTypedBesideTheIrrigationLinesAndBasisValueRestoresThem) {
    // The member's municipality must be set before the page is opened, because the period's
    // missing row of rates is made from it then.
    Exec(dbEvEjendom, "UPDATE tbl_medlem SET f_med_kom_id = :p1", {Variant::Int(Municipality)});
    Exec(dbEvEjendom, "INSERT INTO tbl_areal (f_are_per_id, f_are_dyrket_ha) VALUES (:p1, 123.4)",
         {Variant::Int(session.CurrentPeriodId)});
    auto* page = Make<TfrmRegistreringDepositionVanding>(13);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->HelpContext(), 11201600u);
    auto* dm = app->As<TdmDepositionVanding>(EvSlot::dmDepositionVanding);
    page->actAabnCDS();
    // The period's row comes from the member's municipality.
    EXPECT_EQ(page->Rate(0)->Text().toStdString(), "15");
    EXPECT_EQ(page->Rate(4)->Text().toStdString(), "9");
    // 15 kg on 123.4 ha is 1851 kg N. For S, 9 kg gives 1110.6, stored as 1111, so the odd area
    // also checks the rounding to whole kilos.
    EXPECT_EQ(Stored("f_vak_deposition_n", "tbl_vanding_kons", "f_vak_per_id").AsInt(), 1851);
    EXPECT_EQ(Stored("f_vak_deposition_s", "tbl_vanding_kons", "f_vak_per_id").AsInt(), 1111);
    Type(page->Rate(0), "20");
    EXPECT_EQ(Stored("f_ded_kg_n_pr_ha", "tbl_deposition", "f_ded_per_id").AsInt(), 20);
    // 20 x 123.4 = 2468. The open totals dataset is checked beside the table, since the page shows
    // the dataset and would otherwise display the old total.
    EXPECT_EQ(Stored("f_vak_deposition_n", "tbl_vanding_kons", "f_vak_per_id").AsInt(), 2468);
    EXPECT_EQ(dm->cdsVandingKons.FieldByName("f_vak_deposition_n").AsInteger(), 2468);
    // An emptied rate counts 0 while typing and is stored as none when the edit is left.
    Type(page->Rate(4), "");
    EXPECT_EQ(Stored("f_ded_kg_s_pr_ha", "tbl_deposition", "f_ded_per_id").AsInt(), 0);
    EXPECT_TRUE(Leave(page->Rate(4), page->Rate(0)));
    EXPECT_TRUE(Stored("f_ded_kg_s_pr_ha", "tbl_deposition", "f_ded_per_id").IsNull());
    EXPECT_EQ(Stored("f_vak_deposition_s", "tbl_vanding_kons", "f_vak_per_id").AsInt(), 0);
    Type(page->Rate(3), "2");
    EXPECT_DOUBLE_EQ(Stored("f_ded_kg_mg_pr_ha", "tbl_deposition", "f_ded_per_id").AsFloat(), 2);
    // "Basisværdi" (Ctrl+B) in the page's popup menu puts the municipality's rates back.
    ASSERT_NE(page->actBasisVaerdiDeposition, nullptr);
    EXPECT_EQ(page->actBasisVaerdiDeposition->text().toStdString(), "Basisværdi");
    EXPECT_EQ(page->actBasisVaerdiDeposition->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_EQ(page->grdChildDetail()->PopupMenu(), page->pumEjendom2);
    page->actBasisVaerdiDeposition->Click();
    EXPECT_EQ(Stored("f_ded_kg_n_pr_ha", "tbl_deposition", "f_ded_per_id").AsInt(), 15);
    EXPECT_EQ(Stored("f_ded_kg_s_pr_ha", "tbl_deposition", "f_ded_per_id").AsInt(), 9);
    // The municipality's norm has 0 for Mg, so the typed 2 must go as well. Restoring covers all
    // five rates, not just those that have a norm above 0.
    EXPECT_DOUBLE_EQ(Stored("f_ded_kg_mg_pr_ha", "tbl_deposition", "f_ded_per_id").AsFloat(), 0);
    EXPECT_EQ(page->Rate(0)->Text().toStdString(), "15");
    EXPECT_EQ(page->Rate(4)->Text().toStdString(), "9");
    EXPECT_EQ(Stored("f_vak_deposition_n", "tbl_vanding_kons", "f_vak_per_id").AsInt(), 1851);
    // An irrigation line with the water norm's contents; only a line with its water offers them again.
    EXPECT_FALSE(page->OffersBasisValue());
    // The three checks follow one line: no line at all, a line just appended without water, and
    // the same line with 20000 m3. The last is offered basis values before it is posted.
    dm->cdsVandingDetail.Append();
    EXPECT_FALSE(page->OffersBasisValue());
    dm->cdsVandingDetail.FieldByName("f_vad_vandmaengde_m3").SetAsInteger(20000);
    EXPECT_TRUE(page->OffersBasisValue());
    dm->cdsVandingDetail.Post();
    EXPECT_EQ(Stored("f_vak_vanding_kg_n", "tbl_vanding_kons", "f_vak_per_id").AsInt(), 216);
    // The line was added through the dataset and not through the page, so grid and totals are
    // brought up to date before the picture is taken.
    page->grdChildDetail()->ReInit();
    page->KvConsequenceTable1()->RefreshData();
    Render(page, "evreg_deposition_vanding.png", 760, 340);
    page->actLukCDS();
    // The page itself closes the rates; the base class knows nothing of this dataset.
    EXPECT_FALSE(dm->cdsDeposition.Active());
    Destroy(page);
    kvtest::AtScale(125, [&] {
        auto* scaled = Make<TfrmRegistreringDepositionVanding>(13);
        ASSERT_NE(scaled, nullptr);
        scaled->actAabnCDS();
        EXPECT_EQ(scaled->Rate(0)->Text().toStdString(), "15");
        scaled->grdChildDetail()->ReInit();
        scaled->KvConsequenceTable1()->RefreshData();
        Render(scaled, "evreg_deposition_vanding_125.png", ScaleSize(760), ScaleSize(340));
        scaled->actLukCDS();
        Destroy(scaled);
    });
}

// Makes the database refuse an update and checks three things: the user is told, the stored rate
// and total stand, and the same page can store again once the obstacle is gone.
TEST_F(FieldAreaPages, ARateTheDatabaseRefusesIsSaidAndLeavesTheStoredRowAndItsTotals) {
    Exec(dbEvEjendom, "UPDATE tbl_medlem SET f_med_kom_id = :p1", {Variant::Int(Municipality)});
    Exec(dbEvEjendom, "INSERT INTO tbl_areal (f_are_per_id, f_are_dyrket_ha) VALUES (:p1, 100)",
         {Variant::Int(session.CurrentPeriodId)});
    auto* page = Make<TfrmRegistreringDepositionVanding>(13);
    ASSERT_NE(page, nullptr);
    page->actAabnCDS();
    EXPECT_EQ(Stored("f_vak_deposition_n", "tbl_vanding_kons", "f_vak_per_id").AsInt(), 1500);
    // The row already exists after opening, so storing a rate is an UPDATE, which this trigger
    // aborts. The total of 1500 is 15 kg on 100 ha.
    Exec(dbEvEjendom, "CREATE TRIGGER no_rates BEFORE UPDATE ON tbl_deposition BEGIN SELECT RAISE(ABORT, 'låst'); END");
    messages.clear();
    Type(page->Rate(0), "40");
    ASSERT_FALSE(messages.empty());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix of
    // an error message. The rest of the text is left open.
    EXPECT_EQ(messages.back().rfind("fejl: ", 0), 0u) << messages.back();
    EXPECT_EQ(Stored("f_ded_kg_n_pr_ha", "tbl_deposition", "f_ded_per_id").AsInt(), 15);
    EXPECT_EQ(Stored("f_vak_deposition_n", "tbl_vanding_kons", "f_vak_per_id").AsInt(), 1500);
    Exec(dbEvEjendom, "DROP TRIGGER no_rates");
    // Another number than the refused 40 is needed: the edit still shows 40, and setting the same
    // text again sends no textChanged. The new total is 41 x 100 = 4100.
    Type(page->Rate(0), "41");
    EXPECT_EQ(Stored("f_ded_kg_n_pr_ha", "tbl_deposition", "f_ded_per_id").AsInt(), 41);
    EXPECT_EQ(Stored("f_vak_deposition_n", "tbl_vanding_kons", "f_vak_per_id").AsInt(), 4100);
    page->actLukCDS();
    Destroy(page);
}

// Covers the farm's two indexes: what is stored while typing, which of them counts in the totals,
// what a reopened page shows, and the hint that follows the focus.
TEST_F(FieldAreaPages, TheFarmsGlyphosateAndWildOatIndexAreTypedOverTheCropLines) {
    auto* page = Make<TfrmRegistreringPesticiderBehandlingsindex>(25);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->HelpContext(), 11203100u);
    page->actAabnCDS();
    EXPECT_EQ(page->edtKvikMaal->Text().toStdString(), "0,30");
    EXPECT_FALSE(page->edtKvikMaal->isEnabled());
    EXPECT_EQ(page->edtKvikBI->toolTip().toStdString(), "Bedriftens samlede BI for glyphosatmidler");
    Type(page->edtKvikBI, "0,2");
    EXPECT_DOUBLE_EQ(Stored("f_pbd_kvik_BI", "tbl_pesticider_beh_index_maaltal", "f_pbd_per_id").AsFloat(), 0.2);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_incl_Kvik", "tbl_pesticider_beh_index_kons", "f_pbk_per_id").AsFloat(), 0.2);
    // The glyphosate index against its target: 0.2 / 0.3 = 0.666667. The tolerance allows for a
    // value stored with six decimals.
    EXPECT_NEAR(Stored("f_pbk_BI_forhold_Maal", "tbl_pesticider_beh_index_kons", "f_pbk_per_id").AsFloat(), 0.666667,
                1e-6);
    // The wild-oat index is stored and counts in no total.
    Type(page->edtFlyvehavremidlerBI, "1,5");
    EXPECT_TRUE(Leave(page->edtFlyvehavremidlerBI, page->edtKvikBI));
    EXPECT_DOUBLE_EQ(
        Stored("f_pbd_flyvehavremidler_BI", "tbl_pesticider_beh_index_maaltal", "f_pbd_per_id").AsFloat(), 1.5);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_incl_Kvik", "tbl_pesticider_beh_index_kons", "f_pbk_per_id").AsFloat(), 0.2);
    // Reopened, the page shows the period's figures.
    page->actLukCDS();
    page->actAabnCDS();
    EXPECT_EQ(page->edtKvikBI->Text().toStdString(), "0,20");
    EXPECT_EQ(page->edtFlyvehavremidlerBI->Text().toStdString(), "1,50");
    // A cleared glyphosate index is stored as none and counts 0.
    Type(page->edtKvikBI, "");
    // Unlike the deposition rates, this figure becomes none while it is still being typed over,
    // without waiting for the edit to be left.
    EXPECT_TRUE(Stored("f_pbd_kvik_BI", "tbl_pesticider_beh_index_maaltal", "f_pbd_per_id").IsNull());
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_incl_Kvik", "tbl_pesticider_beh_index_kons", "f_pbk_per_id").AsFloat(), 0);
    // Puts a figure back for the picture, and for the scaled page below, which reads 0,20 from the
    // database.
    Type(page->edtKvikBI, "0,2");
    page->grdChildDetail()->ReInit();
    page->KvConsequenceTable1()->RefreshData();
    Render(page, "evreg_behandlingsindeks.png", 900, 320);
    // An index edit shows its hint beside it while it has the focus.
    auto hints = [](QWidget* edit) { return edit->findChildren<TControlHintWindow*>(Qt::FindDirectChildrenOnly); };
    // The event is sent straight to the edit, so the check does not depend on a window having the
    // real keyboard focus.
    auto focus = [](QWidget* edit, QEvent::Type type) {
        QFocusEvent e(type, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit, &e);
    };
    focus(page->edtFlyvehavremidlerBI, QEvent::FocusIn);
    ASSERT_EQ(hints(page->edtFlyvehavremidlerBI).size(), 1);
    EXPECT_EQ(hints(page->edtFlyvehavremidlerBI)[0]->text().toStdString(), "Bedriftens samlede BI for flyvehavremidler");
    focus(page->edtFlyvehavremidlerBI, QEvent::FocusOut);
    EXPECT_TRUE(hints(page->edtFlyvehavremidlerBI).empty());
    focus(page->edtKvikBI, QEvent::FocusIn);
    EXPECT_EQ(hints(page->edtKvikBI).size(), 1);
    // No focus-out is sent this time. Deactivating the page alone must remove the hint.
    page->Activated(false, false);
    EXPECT_TRUE(hints(page->edtKvikBI).empty());
    Destroy(page);
    kvtest::AtScale(125, [&] {
        auto* scaled = Make<TfrmRegistreringPesticiderBehandlingsindex>(25);
        ASSERT_NE(scaled, nullptr);
        scaled->actAabnCDS();
        EXPECT_EQ(scaled->edtKvikBI->Text().toStdString(), "0,20");
        scaled->grdChildDetail()->ReInit();
        scaled->KvConsequenceTable1()->RefreshData();
        Render(scaled, "evreg_behandlingsindeks_125.png", ScaleSize(900), ScaleSize(320));
        scaled->actLukCDS();
        Destroy(scaled);
    });
}

// The counterpart to the pages that store while typing: here the row stays untouched until the
// edit is left, both for a new figure and for a cleared one.
TEST_F(FieldAreaPages, TheActiveSubstanceReferenceFigureIsStoredAsItsEditIsLeft) {
    auto* page = Make<TfrmRegistreringPesticiderAktivstof>(26);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->HelpContext(), 11203200u);
    page->actAabnCDS();
    EXPECT_TRUE(page->edtReferencetalAktivstof->Text().isEmpty());
    Type(page->edtReferencetalAktivstof, "1,25");
    EXPECT_TRUE(Stored("f_pas_referencetal_aktivstof", "tbl_pesticider_aktivstof_sum", "f_pas_per_id").IsNull())
        << "typing alone stores nothing";
    EXPECT_TRUE(Leave(page->edtReferencetalAktivstof, page));
    EXPECT_DOUBLE_EQ(
        Stored("f_pas_referencetal_aktivstof", "tbl_pesticider_aktivstof_sum", "f_pas_per_id").AsFloat(), 1.25);
    page->actLukCDS();
    page->actAabnCDS();
    EXPECT_EQ(page->edtReferencetalAktivstof->Text().toStdString(), "1,25");
    Type(page->edtReferencetalAktivstof, "");
    EXPECT_TRUE(Leave(page->edtReferencetalAktivstof, page));
    EXPECT_TRUE(Stored("f_pas_referencetal_aktivstof", "tbl_pesticider_aktivstof_sum", "f_pas_per_id").IsNull());
    // Clearing the figure must empty the column of the row that is there, neither deleting it nor
    // appending a second one.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_pesticider_aktivstof_sum").AsInt(), 1);
    page->actLukCDS();
    Destroy(page);
}

// Fixation has no figures beside its lines, so the general page class is enough to drive it. Lines
// are added through the module's dataset.
TEST_F(FieldAreaPages, TheNitrogenFixationPageShowsItsLinesAndTheKgFixed) {
    TRegistrationPage made = host.Pages[12](main);
    auto* page = qobject_cast<TAreaKonsPage*>(made.Form);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->HelpContext(), 11201500u);
    EXPECT_TRUE(page->OffersBasisValue());
    auto* dm = app->As<TdmKoebKvaelstoffiksering>(EvSlot::dmKoebKvaelstoffiksering);
    page->actAabnCDS();
    TClientDataSet& d = dm->Detail.cds;
    d.Append();
    d.FieldByName("f_kvd_kva_id").SetAsInteger(CloverSeed);
    d.FieldByName("f_kvd_antal_ha").SetAsFloat(2.5);
    d.Post();
    // 2.5 ha at the norm's 100 kg per hectare gives 250 kg.
    EXPECT_EQ(Stored("f_kvk_kg_n_fikseret", "tbl_kvaelsstoffiksering_kons", "f_kvk_per_id").AsInt(), 250);
    page->grdChildDetail()->ReInit();
    page->KvConsequenceTable1()->RefreshData();
    Render(page, "evreg_kvaelstoffiksering.png", 900, 320);
    page->actLukCDS();
    Destroy(page);
}

// Gives every listed table one row in each of two periods, deletes the first period through the
// area modules, and expects the second period's rows to be untouched.
TEST_F(FieldAreaPages, DeletingAPeriodTakesEveryFieldAreasRowsOfThatPeriodOnly) {
    const int p2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    // Each table is paired with its own period column, since the prefixes follow no rule a query
    // could use: two of the treatment index tables share f_pbd. A table added to a field area
    // needs a line here to be covered.
    const std::pair<const char*, const char*> tables[] = {
        {"tbl_areal", "f_are_per_id"},
        {"tbl_vandet_areal", "f_vaa_per_id"},
        {"tbl_afgroeder", "f_agr_per_id"},
        {"tbl_husdyr", "f_hus_per_id"},
        {"tbl_omraadeudpegning", "f_udp_per_id"},
        {"tbl_jordtype", "f_jrt_per_id"},
        {"tbl_vand_oevrigt_detail", "f_vod_per_id"},
        {"tbl_vand_oevrigt_kons", "f_vok_per_id"},
        {"tbl_vand_markvanding_detail", "f_vmd_per_id"},
        {"tbl_vand_kons", "f_vnk_per_id"},
        {"tbl_deposition", "f_ded_per_id"},
        {"tbl_vanding_detail", "f_vad_per_id"},
        {"tbl_vanding_kons", "f_vak_per_id"},
        {"tbl_koeb_beh_handelsg_detail", "f_khd_per_id"},
        {"tbl_koeb_beh_handelsg_sum", "f_khs_per_id"},
        {"tbl_koeb_beh_handelsg_kons", "f_khk_per_id"},
        {"tbl_koeb_beh_udsaed_detail", "f_kud_per_id"},
        {"tbl_koeb_beh_udsaed_sum", "f_kus_per_id"},
        {"tbl_koeb_beh_udsaed_kons", "f_kuk_per_id"},
        {"tbl_kvaelstoffiksering_detail", "f_kvd_per_id"},
        {"tbl_kvaelsstoffiksering_kons", "f_kvk_per_id"},
        {"tbl_pesticider_beh_index_detail", "f_pbd_per_id"},
        {"tbl_pesticider_beh_index_kons", "f_pbk_per_id"},
        {"tbl_pesticider_beh_index_maaltal", "f_pbd_per_id"},
        {"tbl_pesticider_aktivstof_detail", "f_pad_per_id"},
        {"tbl_pesticider_aktivstof_sum", "f_pas_per_id"},
        {"tbl_pesticider_aktivstof_kons", "f_pak_per_id"},
    };
    for (const auto& [table, period] : tables) {
        for (int p : {period1, p2}) {
            Exec(dbEvEjendom, std::string("INSERT INTO ") + table + " (" + period + ") VALUES (:p1)", {Variant::Int(p)});
        }
    }
    // Walks the same order of modules that the program's deletion uses. Slots that hold no area
    // module are passed over, as the cast gives null for them.
    for (EvSlot slot : TdmGrundoplysninger::DeletionOrder()) {
        if (auto* area = app->As<TEvAreaModule>(slot)) {
            area->SletPeriode(period1);
        }
    }
    for (const auto& [table, period] : tables) {
        const std::string sql = std::string("SELECT COUNT(*) FROM ") + table + " WHERE " + period + " = :p1";
        // Both counts are needed: a deletion that missed a table leaves 1 here, and one that
        // forgot the period condition leaves 0 in the check below. The table name tells which one
        // failed.
        EXPECT_EQ(Scalar(dbEvEjendom, sql, {Variant::Int(period1)}).AsInt(), 0) << table;
        EXPECT_EQ(Scalar(dbEvEjendom, sql, {Variant::Int(p2)}).AsInt(), 1) << table;
    }
}

} // namespace
} // namespace kv
