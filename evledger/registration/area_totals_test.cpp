/*
 * Runs the import against areas that are already open and checks what RecomputeAreaTotals makes of
 * the stored totals. SetUp builds the application, puts one seed line into the import table and
 * opens the seed area; each test then calls Transfer before it recomputes. One test compares the
 * result with what each area computes by itself, the other makes the recomputation throw. Message
 * lists are checked along the way, since failures are reported there.
 */
#include "evledger/registration/area_totals.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "evledger/import/xferev_transfer.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/area_factories.h"
#include "evledger/registration/dm_koeb_beholdning_udsaed.h"
#include "evledger/registration/feed_area_factories.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {
namespace {

// The areas the import writes lines into, with their row of totals.
const struct {
    EvSlot slot;
    // Table and period column are joined into SQL text by KonsRow, so they have to be plain
    // identifiers.
    const char* table;
    const char* period;
} kTouched[] = {
    {EvSlot::dmBesaetning, "tbl_besaetning_kons", "f_bek_per_id"},
    {EvSlot::dmKoebBeholdningUdSaed, "tbl_koeb_beh_udsaed_kons", "f_kuk_per_id"},
    {EvSlot::dmKoebKvaelstoffiksering, "tbl_kvaelsstoffiksering_kons", "f_kvk_per_id"},
};

class AreaTotals : public RegistrationFixture {
protected:
    void SetUp() override {
        // The base comes first: the factories and statements below use the databases and the
        // period it prepares.
        RegistrationFixture::SetUp();
        SetNormFactories(app, FixtureNormDb(), FixtureSession());
        SetAreaFactories(app, FixturePropertyDb(), FixtureSession());
        SetFeedAreaFactories(app, FixturePropertyDb(), FixtureSession());
        app.CreateRest();
        // 1000 kg of seed with 20 g N per kg dry matter at 100 % dry matter: 20 kg N.
        AddNorm("tbl_norm_udsaed", "uds", 100000001,
                {{"f_uds_prodgrennr", Variant::Int(1)},
                 {"f_uds_udsaed", Variant::Text("Vårbyg")},
                 {"f_uds_toerstof_pct", Variant::Float(100)},
                 {"f_uds_gr_n_pr_kg_ts", Variant::Float(20)}});
        // A table of an area still to come; the import writes it all the same.
        Exec(dbEvEjendom,
             "CREATE TABLE IF NOT EXISTS tbl_reftal_n_overskud_detail (f_rnd_id INTEGER PRIMARY KEY "
             "AUTOINCREMENT, f_rnd_per_id, f_rnd_gna_id, f_rnd_areal_ha, f_rnd_afgroede_2_termin, f_rnd_gdn_id, "
             "f_rnd_halm_top_fjernet)");
        Exec(dbEvEjendom, "INSERT INTO tbl_xferev_koeb_og_beh_udsaed (f_xferevkbu_udsaed_art, "
                          "f_xferevkbu_reg_udsaed_mgd_kg) VALUES (1, 1000)");
        seed = app.As<TdmKoebBeholdningUdSaed>(EvSlot::dmKoebBeholdningUdSaed);
        // A fatal check, because the next lines go through the pointer.
        ASSERT_NE(seed, nullptr);
        // The area is on screen before the import: its datasets hold the period as it was.
        seed->Detail.cds.Open();
        seed->Kons.cds.Open();
        ASSERT_TRUE(messages.empty()) << messages.front();
    }

    // Each call builds a new transfer for the fixture's period and answers whether it succeeded.
    bool Transfer() {
        return TXferevTransfer(dbEvEjendom, dbEvNormer,
                               {period1, session.CurrentPeriodStart, session.CurrentPeriodEnd})
            .TransferToRegistration();
    }
    // Every column of the period's rows of totals.
    std::string KonsRow(const char* table, const char* period) {
        // The row is read on a statement of its own, past the areas' datasets, so it shows what is
        // stored and not what is on screen.
        SqliteStatement st(dbEvEjendom.Connection(),
                           std::string("SELECT * FROM ") + table + " WHERE " + period + " = ?1");
        st.BindInt64(1, period1);
        std::string text;
        // Each row is put in brackets; an empty result means that the period has no row.
        while (st.Step()) {
            text += "[";
            for (int i = 0; i < st.ColumnCount(); ++i) {
                // NULL is written out so that it differs from an empty text when two rows are
                // compared.
                text += st.ColumnName(i) + "=" + (st.ColumnIsNull(i) ? "NULL" : std::string(st.ColumnText(i))) + " ";
            }
            text += "]";
        }
        return text;
    }
    // No period is named, so this relies on the table holding a single row.
    double SeedN() { return Scalar(dbEvEjendom, "SELECT f_kuk_kg_n FROM tbl_koeb_beh_udsaed_kons").AsFloat(); }

    TEvApplication app;
    // Borrowed from app, which owns the module.
    TdmKoebBeholdningUdSaed* seed = nullptr;
};

// Shows first that the import leaves the totals at 0, then that the recomputation brings them to
// 20 both in the table and in the open dataset.
TEST_F(AreaTotals, AnImportLeavesEachAreasTotalsAsTheAreaComputesThem) {
    ASSERT_TRUE(Transfer());
    EXPECT_EQ(SeedN(), 0) << "the import alone leaves the old totals";
    ASSERT_TRUE(RecomputeAreaTotals(app, session.Dialogs));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(SeedN(), 20);
    EXPECT_EQ(seed->Kons.cds.FieldByName("f_kuk_kg_n").AsFloat(), 20) << "the shown totals follow";
    EXPECT_EQ(seed->Detail.cds.RecordCount(), 1);
    for (const auto& t : kTouched) {
        const std::string stored = KonsRow(t.table, t.period);
        EXPECT_NE(stored, "") << t.table;
        // Detail, Kons and actUpdateKons are reached through TRegistrationArea, while the slot
        // answers with the more general area module.
        auto* area = dynamic_cast<TRegistrationArea*>(app.As<TEvAreaModule>(t.slot));
        ASSERT_NE(area, nullptr) << t.table;
        // Opened afresh and recomputed, the area comes to the same totals.
        area->Detail.cds.Close();
        area->Kons.cds.Close();
        // Both datasets are closed first, so the area starts again from what is stored and not
        // from rows it still holds.
        area->Kons.cds.Open();
        area->actUpdateKons();
        EXPECT_EQ(KonsRow(t.table, t.period), stored) << t.table;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(AreaTotals, ARecomputationThatFailsIsShownAndNotTakenForSuccess) {
    ASSERT_TRUE(Transfer());
    // The hook is called during the computation, so the exception strikes while the seed totals
    // are being made.
    seed->OnKonsFigure = [](const std::string&) { throw std::runtime_error("Ingen plads på disken"); };
    EXPECT_FALSE(RecomputeAreaTotals(app, session.Dialogs));
    // Exactly one message: the run stops at the first failure.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "fejl: Periodens totaler kunne ikke beregnes efter overførslen: Ingen plads på disken");
    EXPECT_EQ(SeedN(), 0) << "nothing of the broken recomputation is stored";
    // A transaction left open would block the second run, so the failed one must have ended its
    // own.
    EXPECT_FALSE(dbEvEjendom.InTransaction());
    // Mended, a second run stores the totals.
    seed->OnKonsFigure = nullptr;
    // Cleared so that old messages do not mix with those of the second run.
    messages.clear();
    EXPECT_TRUE(RecomputeAreaTotals(app, session.Dialogs));
    EXPECT_EQ(SeedN(), 20);
}

} // namespace
} // namespace kv
