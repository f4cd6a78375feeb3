/*
 * Builds whole applications from the norm and area factories on the fixture's databases and checks
 * that the areas are there and linked. Figures go in through a hook, a dataset or plain SQL in one
 * area and are read back from the stored row of reference totals, so each check covers the full
 * path between modules. In each test both sets of factories are registered before CreateRest makes
 * the instances, except where missing norms are the point. Many checks print the last message
 * shown, which tells why a figure was not stored.
 */
#include "evledger/registration/area_factories.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/registration/dm_energi_el.h"
#include "evledger/registration/dm_energi_fossil.h"
#include "evledger/registration/dm_koeb_organisk_goedning.h"
#include "evledger/registration/dm_referencetal.h"
#include "evledger/registration/dm_salg_beholdning_organisk_goedning.h"
#include "evledger/registration/dm_salg_maelk.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "evledger/shell/grundoplysninger.h"

namespace kv {
namespace {

class AreaFactories : public RegistrationFixture {
protected:
    // A figure of the reference totals stored for the first period.
    Variant Stored(const std::string& column) {
        // The column name is joined into the text because SQL cannot bind an identifier; the
        // period is bound as a parameter.
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM tbl_reftal_kons WHERE f_rek_per_id = :p1",
                      {Variant::Int(period1)});
    }
};

// Checks three things in turn: that the listed slots hold area modules, that deleting a period
// empties their tables, and what is left when the norm factories were never registered.
TEST_F(AreaFactories, TheAreasJoinTheProgramsSlotsAndThePeriodDeletionReachesThem) {
    TEvApplication app;
    SetNormFactories(app, FixtureNormDb(), FixtureSession());
    SetAreaFactories(app, FixturePropertyDb(), FixtureSession());
    // Makes the instances, so both sets of factories must be registered by now.
    app.CreateRest();
    for (EvSlot slot : {EvSlot::dmEnergiEl, EvSlot::dmEnergiFossil, EvSlot::dmEnergiHalmTrae, EvSlot::dmSalgMaelk,
                        EvSlot::dmSalgAeg, EvSlot::dmDatagrundlagRegnskabspraksis, EvSlot::dmAffald,
                        EvSlot::dmTekniskeAnlaeg, EvSlot::dmBesaetning,
                        EvSlot::dmSalgBeholdningOrganinskGoedning, EvSlot::dmKoebOrganiskGoedning,
                        EvSlot::dmUdbragtHusdyrgoedning, EvSlot::dmReferencetal}) {
        // Slots are checked in a loop, so the slot's name is printed to tell which one failed.
        EXPECT_NE(app.As<TEvAreaModule>(slot), nullptr) << EvSlotName(slot);
    }
    EXPECT_TRUE(app.As<TEvAreaModule>(EvSlot::dmEnergiFossil)->KeepsStocks());
    EXPECT_TRUE(app.As<TEvAreaModule>(EvSlot::dmBesaetning)->KeepsStocks());
    // Every area's rows of a deleted period go with it, through the period module's order.
    for (const char* sql : {"INSERT INTO tbl_forbrug_el_detail (f_eed_per_id) VALUES (:p1)",
                            "INSERT INTO tbl_salg_maelk_kons (f_smk_per_id) VALUES (:p1)",
                            "INSERT INTO tbl_affald (f_aff_per_id) VALUES (:p1)",
                            "INSERT INTO tbl_staldanlaeg (f_sal_per_id) VALUES (:p1)",
                            "INSERT INTO tbl_datagrundlag_vand (f_dva_per_id) VALUES (:p1)",
                            "INSERT INTO tbl_besaetning_detail (f_bed_per_id) VALUES (:p1)",
                            "INSERT INTO tbl_besaetning_kons (f_bek_per_id) VALUES (:p1)",
                            "INSERT INTO tbl_salg_beh_org_goedn_sum (f_sos_per_id) VALUES (:p1)",
                            "INSERT INTO tbl_udbr_husdyrgoedn_sum (f_uhs_per_id) VALUES (:p1)",
                            "INSERT INTO tbl_reftal_n_overskud_detail (f_rnd_per_id) VALUES (:p1)",
                            "INSERT INTO tbl_reftal_oevrige_ns_detail (f_rod_per_id) VALUES (:p1)"}) {
        // Only the period column is filled: the deletion goes by period, and the rest of the row
        // does not matter to it.
        Exec(dbEvEjendom, sql, {Variant::Int(period1)});
    }
    for (EvSlot slot : TdmGrundoplysninger::DeletionOrder()) {
        // The order may name slots that hold no area module in this application; those are passed
        // over.
        if (TEvAreaModule* area = app.As<TEvAreaModule>(slot)) {
            area->SletPeriode(period1);
        }
    }
    // The list also holds tbl_reftal_kons, into which no row was put above, so a row of totals
    // created along the way has to be gone as well. The counts cover the whole table, not just the
    // period.
    for (const char* table : {"tbl_forbrug_el_detail", "tbl_salg_maelk_kons", "tbl_affald", "tbl_staldanlaeg",
                              "tbl_datagrundlag_vand", "tbl_besaetning_detail", "tbl_besaetning_kons",
                              "tbl_salg_beh_org_goedn_sum", "tbl_udbr_husdyrgoedn_sum",
                              "tbl_reftal_n_overskud_detail", "tbl_reftal_oevrige_ns_detail", "tbl_reftal_kons"}) {
        EXPECT_EQ(Scalar(dbEvEjendom, std::string("SELECT COUNT(*) FROM ") + table).AsInt(), 0) << table;
    }
    // Without the norm modules only electricity can be made.
    TEvApplication bare;
    // The norm factories are left out on purpose, so the wrappers find empty norm slots and answer
    // null.
    SetAreaFactories(bare, FixturePropertyDb(), FixtureSession());
    bare.CreateRest();
    EXPECT_NE(bare.As<TdmEnergiEl>(EvSlot::dmEnergiEl), nullptr);
    // Get shows that the slot itself is empty, where As could also answer null for an instance of
    // another type.
    EXPECT_EQ(bare.Get(EvSlot::dmSalgMaelk), nullptr);
}

// Follows two links into the reference figures: the herd's losses through its hook, and the
// cultivated area through the hand-over made with the water module.
TEST_F(AreaFactories, TheHerdAndTheCultivatedAreaReachTheReferenceFigures) {
    TEvApplication app;
    SetNormFactories(app, FixtureNormDb(), FixtureSession());
    SetAreaFactories(app, FixturePropertyDb(), FixtureSession());
    app.CreateRest();
    auto* herd = app.As<TdmBesaetning>(EvSlot::dmBesaetning);
    auto* area = app.As<TdmArealOgProduktion>(EvSlot::dmArealOgProduktion);
    ASSERT_NE(herd, nullptr);
    ASSERT_NE(area, nullptr);
    // A filled hook proves that the reference figures' factory found the herd; calling an empty
    // one would throw.
    ASSERT_TRUE(herd->Neighbours.SaetStaldLagertab);
    // The arguments are loss, DE and field loss: 500 must arrive as the stable and storage loss
    // and 120 as the field loss.
    herd->Neighbours.SaetStaldLagertab(500, 50, 120);
    ASSERT_FALSE(Stored("f_rek_staldlagertab").IsNull()) << (messages.empty() ? "" : messages.back());
    EXPECT_DOUBLE_EQ(Stored("f_rek_staldlagertab").AsFloat(), 500);
    EXPECT_DOUBLE_EQ(Stored("f_rek_marktab_indk_husdyr").AsFloat(), 120);
    TClientDataSet& a = area->cdsAreal;
    a.Open();
    // The period may or may not have a row of areas yet, so one is added or the existing one is
    // edited.
    a.IsEmpty() ? a.Append() : a.Edit();
    a.FieldByName("f_are_dyrket_ha").SetAsFloat(100);
    a.Post();
    // The areas are handed on when their page closes them.
    area->AreaPageActive = [] { return true; };
    // Closing sets off the chain: the area module hands its areas on, and the CultivatedArea hook
    // passes 100 ha to SaetDyrketAreal.
    a.Close();
    ASSERT_FALSE(Stored("f_rek_areal_dyrket").IsNull()) << (messages.empty() ? "" : messages.back());
    EXPECT_DOUBLE_EQ(Stored("f_rek_areal_dyrket").AsFloat(), 100);
    // No crop lines: the losses alone, (500 + 120) / 100 on the farm and 120 / 100 on the fields.
    EXPECT_EQ(Stored("f_rek_n_oversk_bedr_kg_pr_ha").AsInt(), 6);
    // The quotients are 6.2 and 1.2; they are compared as whole numbers, 6 and 1.
    EXPECT_EQ(Stored("f_rek_n_oversk_mark_kg_pr_ha").AsInt(), 1);
    // The manure areas hand over their lines' field losses as the lines close; without lines the
    // figure is empty until the totals read the area again.
    EXPECT_FALSE(Stored("f_ref_marktab_indk_org").IsNull());
    // Both manure figures must be filled at this point, or the empty values checked below would
    // prove nothing.
    EXPECT_FALSE(Stored("f_rek_marktab_solgt_husdyr").IsNull());
    TClientDataSet& bought =
        app.As<TdmKoebOrganiskGoedning>(EvSlot::dmKoebOrganiskGoedning)->cdsKoebBeholdningOrganiskGoedningDetail;
    // Opening and closing the dataset without any line is enough to make the area hand over its
    // field loss.
    bought.Open();
    bought.Close();
    EXPECT_TRUE(Stored("f_ref_marktab_indk_org").IsNull()) << (messages.empty() ? "" : messages.back());
    TClientDataSet& sold = app.As<TdmSalgBeholdningOrganinskGoedning>(EvSlot::dmSalgBeholdningOrganinskGoedning)
                               ->cdsSalgBeholdningOrganiskGoedningDetail;
    sold.Open();
    sold.Close();
    EXPECT_TRUE(Stored("f_rek_marktab_solgt_husdyr").IsNull());
}

// The manure lines are written by SQL before the application exists, so the reference figures can
// only get them by asking the manure areas through the Neighbours hooks.
TEST_F(AreaFactories, TheReferenceFiguresReadTheManureLinesOfThePeriodThoughNoPageOpenedThem) {
    AddNorm("tbl_norm_organisk_goedntype", "org", 100000001,
            {{"f_org_goedning", Variant::Text("Svinegylle")},
             {"f_org_gdg_id", Variant::Int(1)},
             {"f_org_kg_n_pr_ton_ab_lager", Variant::Float(5)},
             {"f_org_n_virkning_aar1_pct", Variant::Int(50)},
             {"f_org_n_virkning_aar2_pct", Variant::Int(10)}});
    // Bought: 10 t at 5 kg N per t, which is 50 kg N.
    Exec(dbEvEjendom,
         "INSERT INTO tbl_koeb_organisk_goedning_detail (f_kod_per_id, f_kod_org_id, f_kod_indkoebt_maengde_ton,"
         " f_kod_kg_n_pr_ton, f_kod_goedningsgruppe, f_kod_niveau) VALUES (:p1, 100000001, 10, 5, 1, 1)",
         {Variant::Int(period1)});
    // Sold: 4 t at 5 kg N per t, which is 20 kg N.
    Exec(dbEvEjendom,
         "INSERT INTO tbl_salg_beh_org_goedn_detail (f_sod_per_id, f_sod_org_id, f_sod_solgt_mgd_ton,"
         " f_sod_kg_n_pr_ton, f_sod_goedningsgruppe, f_sod_niveau, f_sod_opr_id) VALUES (:p1, 100000001, 4, 5, 1,"
         " 1, 0)",
         {Variant::Int(period1)});
    TEvApplication app;
    SetNormFactories(app, FixtureNormDb(), FixtureSession());
    SetAreaFactories(app, FixturePropertyDb(), FixtureSession());
    app.CreateRest();
    auto* ref = app.As<TdmReferencetal>(EvSlot::dmReferencetal);
    ASSERT_NE(ref, nullptr);
    // Taking a new cultivated area makes the totals compute, and that is when the neighbours are
    // read.
    ref->SaetDyrketAreal(10);
    // 10 t x 5 kg N x 40 % bought, 4 t x 5 kg N x 40 % sold.
    ASSERT_FALSE(Stored("f_ref_marktab_indk_org").IsNull()) << (messages.empty() ? "" : messages.back());
    // The 40 % is what the norm's 50 % and 10 % leave of 100: 50 kg x 0.4 = 20 and 20 kg x 0.4 =
    // 8.
    EXPECT_DOUBLE_EQ(Stored("f_ref_marktab_indk_org").AsFloat(), 20);
    EXPECT_DOUBLE_EQ(Stored("f_rek_marktab_solgt_husdyr").AsFloat(), 8);
    // Bought less sold over the area: (20 - 8) / 10 ha = 1.2, compared as the whole number 1.
    EXPECT_EQ(Stored("f_rek_n_oversk_mark_kg_pr_ha").AsInt(), 1);
    // Read without a trace: the lines are closed again and handed nothing on.
    EXPECT_FALSE(app.As<TdmKoebOrganiskGoedning>(EvSlot::dmKoebOrganiskGoedning)
                     ->cdsKoebBeholdningOrganiskGoedningDetail.Active());
    EXPECT_FALSE(app.As<TdmSalgBeholdningOrganinskGoedning>(EvSlot::dmSalgBeholdningOrganinskGoedning)
                     ->cdsSalgBeholdningOrganiskGoedningDetail.Active());
}

} // namespace
} // namespace kv
