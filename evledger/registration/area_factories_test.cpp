#include "evledger/registration/area_factories.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_energi_el.h"
#include "evledger/registration/dm_energi_fossil.h"
#include "evledger/registration/dm_salg_maelk.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "evledger/shell/grundoplysninger.h"

namespace kv {
namespace {

using AreaFactories = RegistrationFixture;

TEST_F(AreaFactories, TheAreasJoinTheProgramsSlotsAndThePeriodDeletionReachesThem) {
    TEvApplication app;
    SetNormFactories(
        app, [this](TEvApplication&) -> TDAODatabase& { return dbEvNormer; },
        [this](TEvApplication&) -> TEvSession& { return session; });
    SetAreaFactories(
        app, [this](TEvApplication&) -> TDAODatabase& { return dbEvEjendom; },
        [this](TEvApplication&) -> TEvSession& { return session; });
    app.CreateRest();
    for (EvSlot slot : {EvSlot::dmEnergiEl, EvSlot::dmEnergiFossil, EvSlot::dmEnergiHalmTrae, EvSlot::dmSalgMaelk,
                        EvSlot::dmSalgAeg, EvSlot::dmDatagrundlagRegnskabspraksis, EvSlot::dmAffald,
                        EvSlot::dmTekniskeAnlaeg, EvSlot::dmBesaetning,
                        EvSlot::dmSalgBeholdningOrganinskGoedning, EvSlot::dmKoebOrganiskGoedning,
                        EvSlot::dmUdbragtHusdyrgoedning}) {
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
                            "INSERT INTO tbl_udbr_husdyrgoedn_sum (f_uhs_per_id) VALUES (:p1)"}) {
        Exec(dbEvEjendom, sql, {Variant::Int(period1)});
    }
    for (EvSlot slot : TdmGrundoplysninger::DeletionOrder()) {
        if (TEvAreaModule* area = app.As<TEvAreaModule>(slot)) {
            area->SletPeriode(period1);
        }
    }
    for (const char* table : {"tbl_forbrug_el_detail", "tbl_salg_maelk_kons", "tbl_affald", "tbl_staldanlaeg",
                              "tbl_datagrundlag_vand", "tbl_besaetning_detail", "tbl_besaetning_kons",
                              "tbl_salg_beh_org_goedn_sum", "tbl_udbr_husdyrgoedn_sum"}) {
        EXPECT_EQ(Scalar(dbEvEjendom, std::string("SELECT COUNT(*) FROM ") + table).AsInt(), 0) << table;
    }
    // Without the norm modules only electricity can be made.
    TEvApplication bare;
    SetAreaFactories(
        bare, [this](TEvApplication&) -> TDAODatabase& { return dbEvEjendom; },
        [this](TEvApplication&) -> TEvSession& { return session; });
    bare.CreateRest();
    EXPECT_NE(bare.As<TdmEnergiEl>(EvSlot::dmEnergiEl), nullptr);
    EXPECT_EQ(bare.Get(EvSlot::dmSalgMaelk), nullptr);
}

} // namespace
} // namespace kv
