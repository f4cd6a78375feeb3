/*
 * Runs the balance engine and the manure-applied area together in one application over the
 * fixture's databases, and checks the figure that passes between them. The factories are
 * registered first, CreateRest then makes the instances, and the area's update writes a result
 * that the test reads back with SQL. A second application, without the livestock norms, shows the
 * engine's slot staying empty.
 */
#include "evledger/balances/balance_factories.h"

#include <gtest/gtest.h>

#include "evledger/balances/balance_fixture_test_support.h"
#include "evledger/registration/area_factories.h"
#include "evledger/registration/dm_udbragt_husdyrgoedning.h"

namespace kv {
namespace {

using BalanceFactories = BalanceFixture;

TEST_F(BalanceFactories, TheManureAppliedAreaTakesItsExStorageFromTheEngine) {
    WorkedExample(period1);
    TEvApplication app;
    const auto property = FixturePropertyDb();
    const auto norm = FixtureNormDb();
    const auto ses = FixtureSession();
    SetNormFactories(app, norm, ses);
    SetAreaFactories(app, property, ses);
    SetBalanceFactories(app, property, norm, ses);
    app.CreateRest();
    auto* e = app.As<TdmUdskrifterStaldOgMark>(EvSlot::dmUdskrifterStaldOgMark);
    ASSERT_NE(e, nullptr);
    auto* applied = app.As<TdmUdbragtHusdyrgoedning>(EvSlot::dmUdbragtHusdyrgoedning);
    ASSERT_NE(applied, nullptr);
    // K is selected before the update to show that the nitrogen column does not follow the
    // engine's current selection.
    e->SetNaeringsstof(2);
    applied->actUpdateKons();
    // Ex storage 9420 + bought 1000 + start store 500 - sold 2000 - end store 600: the engine's
    // own manure applied.
    EXPECT_EQ(
        Scalar(dbEvEjendom, "SELECT f_uhk_kg_n_udbr_hsdg_regnsk FROM tbl_udbr_husdyrgoedn_kons").AsInt(),
        8320);
    EXPECT_EQ(
        Scalar(dbEvEjendom, "SELECT f_uhk_kg_p_udbr_hsdg_regnsk FROM tbl_udbr_husdyrgoedn_kons").AsInt(), 0);
    e->OpenDataSets();
    EXPECT_EQ(e->HusdyrgoedningUdbragt(1), MissingInt) << "K still selected";
    e->SetNaeringsstof(0);
    EXPECT_EQ(e->HusdyrgoedningUdbragt(1), 8320);

    // Without the livestock norms there is no engine, and the area counts 0 ex storage.
    TEvApplication bare;
    // Only this factory is registered, so the norms lookup gives null and no engine is made.
    SetBalanceFactories(bare, property, norm, ses);
    bare.CreateRest();
    EXPECT_EQ(bare.Get(EvSlot::dmUdskrifterStaldOgMark), nullptr);
}

} // namespace
} // namespace kv
