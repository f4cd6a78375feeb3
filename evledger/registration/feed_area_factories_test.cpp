/*
 * Checks that the area factories fill their slots and that deleting a period reaches the tables of
 * those areas. One application gets norm and area factories, has its modules created, and then
 * runs the deletion over rows planted in eleven tables. A second application without norm
 * factories shows that areas depending on them stay unmade.
 */
#include "evledger/registration/feed_area_factories.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "evledger/shell/grundoplysninger.h"

namespace kv {
namespace {

using FeedAreaFactories = RegistrationFixture;

TEST_F(FeedAreaFactories, TheAreasJoinTheProgramsSlotsAndThePeriodDeletionReachesThem) {
    TEvApplication app;
    SetNormFactories(app, FixtureNormDb(), FixtureSession());
    SetFeedAreaFactories(app, FixturePropertyDb(), FixtureSession());
    app.CreateRest();
    // The four buying and selling areas here must report that they keep stocks, the six in the
    // next loop that they do not.
    for (EvSlot slot : {EvSlot::dmKoebBeholdningFoderHalm, EvSlot::dmKoebAfGrovfoder,
                        EvSlot::dmSalgBeholdningAfgroeder, EvSlot::dmSalgBeholdningGrovfoder}) {
        // ASSERT ends the test on a null module, so the next line can use the pointer.
        ASSERT_NE(app.As<TEvAreaModule>(slot), nullptr) << EvSlotName(slot);
        EXPECT_TRUE(app.As<TEvAreaModule>(slot)->KeepsStocks()) << EvSlotName(slot);
    }
    for (EvSlot slot : {EvSlot::dmFoderOpfodret, EvSlot::dmGrovfoderOpfodret, EvSlot::dmKoebAfDyr,
                        EvSlot::dmSalgDyr, EvSlot::dmStroeelse, EvSlot::dmAmmoniakTilHalm}) {
        ASSERT_NE(app.As<TEvAreaModule>(slot), nullptr) << EvSlotName(slot);
        EXPECT_FALSE(app.As<TEvAreaModule>(slot)->KeepsStocks()) << EvSlotName(slot);
    }
    const char* const tables[][2] = {
        {"tbl_koeb_beh_foder_halm_sum", "f_kfs_per_id"}, {"tbl_koeb_beh_grovfoder_kons", "f_kgk_periode_id"},
        {"tbl_foder_opfodret_detail", "f_fod_per_id"},   {"tbl_grovfoder_opfodret_sum", "f_gos_per_id"},
        {"tbl_salg_beh_afgroede_sum", "f_sas_per_id"},   {"tbl_salg_beh_grovfoder_detail", "f_sgd_per_id"},
        {"tbl_ammoniak_halm", "f_amh_per_id"},           {"tbl_ammoniak_halm_kons", "f_akh_per_id"},
        {"tbl_stroelse_kons", "f_stk_per_id"},           {"tbl_koeb_af_dyr_sum", "f_kds_per_id"},
        {"tbl_salg_dyr_detail", "f_sdd_per_id"}};
    // Only the period column is given a value; the tables must accept a row with everything else
    // left out.
    for (const auto& t : tables) {
        Exec(dbEvEjendom, std::string("INSERT INTO ") + t[0] + " (" + t[1] + ") VALUES (:p1)",
             {Variant::Int(period1)});
    }
    // Follows the program's own deletion order, so an area left out of that list would leave its
    // rows and fail the counts below. Slots without an area module are passed over.
    for (EvSlot slot : TdmGrundoplysninger::DeletionOrder()) {
        if (TEvAreaModule* area = app.As<TEvAreaModule>(slot)) {
            area->SletPeriode(period1);
        }
    }
    for (const auto& t : tables) {
        EXPECT_EQ(Scalar(dbEvEjendom, std::string("SELECT COUNT(*) FROM ") + t[0]).AsInt(), 0) << t[0];
    }
    // Without the norm modules none of them is made.
    TEvApplication bare;
    SetFeedAreaFactories(bare, FixturePropertyDb(), FixtureSession());
    bare.CreateRest();
    // One slot from the feed helper and the one with its own lookup stand for the two ways a
    // missing norm module is handled.
    EXPECT_EQ(bare.Get(EvSlot::dmKoebBeholdningFoderHalm), nullptr);
    EXPECT_EQ(bare.Get(EvSlot::dmSalgBeholdningAfgroeder), nullptr);
}

} // namespace
} // namespace kv
