/*
 * Tests the feed and straw area from the datasets down to the stored rows. Lines are filled and
 * posted as a user would do it, and the totals are then read from the database. The first tests
 * check the arithmetic, the three content forms and the field rules, while the later ones make a
 * recomputation or a carry-over fail and check that nothing was stored. Line() covers the ordinary
 * case, and tests that look at a half-filled line set the fields themselves.
 */
#include "evledger/registration/dm_koeb_beholdning_foder_halm.h"

#include <gtest/gtest.h>

#include "evledger/registration/feed_fixture_test_support.h"
#include "evledger/shell/field_tags.h"
#include "platform/dataset/database_error.h"
#include "platform/date_time.h"

namespace kv {
namespace {

class FeedAreasFeedBought : public FeedAreas {
protected:
    TClientDataSet& D() { return feedBought->cdsKoebBeholdningFoderHalmDetail; }
    void Open() {
        OpenAll(D(), feedBought->cdsKoebBeholdningFoderHalmSum, feedBought->cdsKoebBeholdningFoderHalmKons);
    }
    // The feed is set before the quantities, so its norm values are in the line when Post triggers
    // the recomputation. Quantities left out are null, not 0, which leaves them unfilled for the
    // rule that one of the three is required.
    void Line(int feed, Variant bought, Variant start = {}, Variant end = {}) {
        D().Append();
        D().FieldByName("f_kfd_fdm_id").SetAsInteger(feed);
        D().FieldByName("f_kfd_indkoebt_maengde_kg").SetValue(bought);
        D().FieldByName("f_kfd_beholdning_start_kg").SetValue(start);
        D().FieldByName("f_kfd_beholdning_slut_kg").SetValue(end);
        D().Post();
    }
    Variant Kons(const std::string& column, int period = 0) {
        return KonsOf("tbl_koeb_beh_foder_halm_kons", "f_kfk_per_id", column, period);
    }
    double F(const std::string& field) { return D().FieldByName(field).AsFloat(); }
};

// 18 * 0.87 * 200 / 1000 is 3.132 kg protein. The roughage area rounds the protein first, and its
// own 18 FE case expects 0.
TEST_F(FeedAreasFeedBought, TheProteinSumBecomesNBeforeItIsRoundedToWholeKg) {
    Open();
    // 18 kg barley hold 3.132 kg protein, 0.501 kg N: 1 kg; 3 whole kg protein would give 0.
    Line(Barley, Variant::Int(18));
    EXPECT_EQ(Kons("f_kfk_kg_n").AsInt(), 1);
}

TEST_F(FeedAreasFeedBought, FeedBoughtGivesNutrientsFromProteinAndDryMatterAndTheFedTotals) {
    Open();
    Line(Barley, Variant::Int(10000));
    EXPECT_EQ(D().FieldByName("lf_kfd_fodermiddel").AsString(), "Byg");
    EXPECT_EQ(D().FieldByName("lf_kfd_kode_parti").AsString(), "101-1");
    EXPECT_DOUBLE_EQ(F("f_kfd_toerstof_pct"), 87);
    EXPECT_EQ(D().FieldByName("f_kfd_niveau").AsInteger(), 1);
    // The copied contents carry on into their other forms.
    EXPECT_NEAR(F("f_kfd_gr_n_pr_kg_vare"), 174, 1e-9);
    EXPECT_NEAR(F("f_kfd_procent_af_vare_n"), 17.4, 1e-9);
    EXPECT_EQ(Kons("f_kfk_kg_n").AsInt(), 278); // 1740 kg protein / 6.25
    // 8700 kg dry matter at 4 g P per kg.
    EXPECT_EQ(Kons("f_kfk_kg_p").AsInt(), 35);  // 34.8
    EXPECT_EQ(Kons("f_kfk_kg_k").AsInt(), 0);
    // Start 100 kg N and end 50 kg N: fed = bought + start − end.
    Line(Soya, Variant(), Variant::Int(5000), Variant::Int(2500));
    EXPECT_EQ(Kons("f_kfk_beholdn_start_kg_n").AsInt(), 100);
    EXPECT_EQ(Kons("f_kfk_beholdn_slut_kg_n").AsInt(), 50);
    // 278 bought + 100 at start - 50 at end. The soya line adds no phosphorus, so the figure below
    // stays at 35.
    EXPECT_EQ(Kons("f_kfk_opfodret_kg_n").AsInt(), 328);
    EXPECT_EQ(Kons("f_kfk_opfodret_kg_p").AsInt(), 35);

    // Sum lines count as bought and fed, never as stock; only the kinds of group 1 are offered.
    TClientDataSet& s = feedBought->cdsKoebBeholdningFoderHalmSum;
    EXPECT_EQ(norms->dmNormerAndet.cdsNormVaretype.RecordCount(), 1);
    s.Append();
    s.FieldByName("f_kfs_var_id").SetAsInteger(Concentrate);
    s.FieldByName("f_kfs_kg_n_ialt").SetAsInteger(40);
    s.Post();
    EXPECT_EQ(s.FieldByName("lf_kfs_varetype").AsString(), "Kraftfoder");
    // 278 from the detail line plus 40 from the sum line; the fed total rises by the same 40, from
    // 328 to 368.
    EXPECT_EQ(Kons("f_kfk_kg_n").AsInt(), 318);
    EXPECT_EQ(Kons("f_kfk_opfodret_kg_n").AsInt(), 368);
    EXPECT_EQ(Kons("f_kfk_beholdn_start_kg_n").AsInt(), 100);
    s.Delete();
    // Deleting a sum line recomputes as well, and the next check shows that the totals row is
    // updated in place and not added again.
    EXPECT_EQ(Kons("f_kfk_kg_n").AsInt(), 278);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_koeb_beh_foder_halm_kons").AsInt(), 1);
}

TEST_F(FeedAreasFeedBought, FeedContentsFollowInTheirThreeForms) {
    Open();
    D().Append();
    D().FieldByName("f_kfd_fdm_id").SetAsInteger(Typed);
    D().FieldByName("f_kfd_toerstof_pct").SetAsFloat(87);
    // 20 % of the product is 200 g per kg product, and 200 / 0.87 = 229.885 g per kg dry matter.
    D().FieldByName("f_kfd_procent_af_vare_n").SetAsFloat(20);
    EXPECT_NEAR(F("f_kfd_protein_g_pr_kg_ts"), 229.885, 1e-3); // shown 229,9
    EXPECT_NEAR(F("f_kfd_gr_n_pr_kg_vare"), 200, 1e-9);
    EXPECT_DOUBLE_EQ(F("f_kfd_procent_af_vare_n"), 20);
    // Put back to 1 so that the check further down proves the dry matter change itself sets level
    // 3.
    D().FieldByName("f_kfd_niveau").SetAsInteger(1);
    D().FieldByName("f_kfd_toerstof_pct").SetAsFloat(90);
    // The product form is held: 200 / 0.90 = 222.222, while the percentage of the product remains
    // 20.
    EXPECT_NEAR(F("f_kfd_protein_g_pr_kg_ts"), 222.222, 1e-3);
    EXPECT_NEAR(F("f_kfd_procent_af_vare_n"), 20, 1e-9);
    EXPECT_EQ(D().FieldByName("f_kfd_niveau").AsInteger(), 3);
    // Cu in mg per kg: 30 mg per kg product is 0.003 % of it, and back to mg per kg DM.
    D().FieldByName("f_kfd_gr_cu_pr_kg_vare").SetAsFloat(30);
    EXPECT_NEAR(F("f_kfd_procent_af_vare_cu"), 0.003, 1e-12);
    EXPECT_NEAR(F("f_kfd_mg_cu_pr_kg_ts"), 33.333, 1e-3);
    D().FieldByName("f_kfd_gr_cu_pr_kg_vare").SetAsFloat(30);
    // A DM of 0 gives 0 per kg DM instead of dividing by it.
    D().FieldByName("f_kfd_toerstof_pct").SetAsFloat(0);
    EXPECT_DOUBLE_EQ(F("f_kfd_protein_g_pr_kg_ts"), 0);
    D().FieldByName("f_kfd_toerstof_pct").SetAsFloat(90);
    // The percentage is typed again after the spell at 0 % dry matter, so the nitrogen total at
    // the end rests on a known value.
    D().FieldByName("f_kfd_procent_af_vare_n").SetAsFloat(20);
    D().FieldByName("f_kfd_ukendt_foderblanding").SetAsString("Egen blanding 'æø'");
    D().FieldByName("f_kfd_indkoebt_maengde_kg").SetAsInteger(10000);
    D().Post();
    // 10000 kg * 30 mg are 300000 mg, 0.3 kg, which rounds to 0.
    EXPECT_EQ(Kons("f_kfk_kg_cu").AsInt(), 0);  // 0.3 kg
    EXPECT_EQ(Kons("f_kfk_kg_n").AsInt(), 320); // 2000 kg protein
}

TEST_F(FeedAreasFeedBought, TheTypedFeedUnlocksAndRequiresItsName) {
    Open();
    D().Append();
    D().FieldByName("f_kfd_fdm_id").SetAsInteger(Typed);
    TField& name = D().FieldByName("f_kfd_ukendt_foderblanding");
    EXPECT_EQ(name.Tag, UnlockFieldTag(1000011));
    EXPECT_TRUE(name.Required);
    D().FieldByName("f_kfd_indkoebt_maengde_kg").SetAsInteger(100);
    D().FieldByName("f_kfd_toerstof_pct").SetAsFloat(85);
    // The quantity and dry matter are filled, so the empty name is what stops this post.
    EXPECT_THROW(D().Post(), EDatabaseError);
    name.SetAsString("Mineralblanding");
    // A listed feed clears the typed name, restores the field's former tag and lifts the
    // requirement.
    D().FieldByName("f_kfd_fdm_id").SetAsInteger(Barley);
    EXPECT_TRUE(name.IsNull());
    EXPECT_EQ(name.Tag, 1000011);
    EXPECT_FALSE(name.Required);
    D().Cancel();
}

TEST_F(FeedAreasFeedBought, QuantityTwinsHoldTheSameKilograms) {
    Open();
    D().Append();
    D().FieldByName("f_kfd_fdm_id").SetAsInteger(Barley);
    // The twin takes whole kg, not hkg: 12345 goes into the kg field unchanged, and the format
    // shows it as 123,45.
    D().FieldByName("cf_kfd_indkoebt_maengde_hkg").SetAsInteger(12345);
    EXPECT_EQ(D().FieldByName("f_kfd_indkoebt_maengde_kg").AsInteger(), 12345);
    D().FieldByName("f_kfd_beholdning_slut_kg").SetAsInteger(500);
    EXPECT_EQ(D().FieldByName("cf_kfd_beholdning_slut_ton").AsInteger(), 500);
    D().Post();
    EXPECT_EQ(D().FieldByName("cf_kfd_indkoebt_maengde_ton").AsInteger(), 12345);
    EXPECT_EQ(D().FieldByName("cf_kfd_indkoebt_maengde_hkg").DisplayFormat, "######,##");
    EXPECT_EQ(D().FieldByName("cf_kfd_indkoebt_maengde_ton").DisplayFormat, "#####,###");
    // Bought, start and end: one of them is required, and its message is the page's.
    D().Append();
    D().FieldByName("f_kfd_fdm_id").SetAsInteger(Barley);
    for (const char* f :
         {"f_kfd_indkoebt_maengde_kg", "f_kfd_beholdning_start_kg", "f_kfd_beholdning_slut_kg"}) {
        EXPECT_TRUE(D().FieldByName(f).Required) << f;
        EXPECT_EQ(D().FieldByName(f).ConstraintErrorMessage,
                  "Der er hverken indtastet mængde eller beholdning");
    }
    EXPECT_THROW(D().Post(), EDatabaseError);
    // Typing in a twin counts: it fills the start stock in kg, which meets the requirement and
    // frees the other two quantities.
    D().FieldByName("cf_kfd_beholdning_start_hkg").SetAsInteger(1);
    EXPECT_FALSE(D().FieldByName("f_kfd_indkoebt_maengde_kg").Required);
    D().Cancel();
}

TEST_F(FeedAreasFeedBought, AFailedRecomputationStoresNothingAndPutsTheLineBack) {
    Open();
    Line(Barley, Variant::Int(10000));
    // The hook throws at a fed figure, after the figures for purchase and stocks have been worked
    // out, so the failure comes late in the recomputation.
    feedBought->OnKonsFigure = [](const std::string& field) {
        if (field == "f_kfk_opfodret_kg_p") {
            throw EDatabaseError("brudt");
        }
    };
    try {
        Line(Barley, Variant::Int(5000));
        FAIL() << "stored";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("brudt"), std::string::npos);
    }
    EXPECT_EQ(Kons("f_kfk_kg_n").AsInt(), 278);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_koeb_beh_foder_halm_detail").AsInt(), 1);
    // The refused line is still being inserted with its values, so the same post succeeds once the
    // hook is removed.
    EXPECT_EQ(D().State(), TDataSetState::dsInsert);
    EXPECT_EQ(D().FieldByName("f_kfd_indkoebt_maengde_kg").AsInteger(), 5000);
    feedBought->OnKonsFigure = nullptr;
    D().Post();
    // 15000 kg * 0.87 * 200 / 1000 = 2610 kg protein, and 2610 / 6.25 = 417.6.
    EXPECT_EQ(Kons("f_kfk_kg_n").AsInt(), 418);
    // A total beyond 32 bits is refused the same way.
    Line(Soya, Variant::Int(2000000000));
    EXPECT_EQ(Kons("f_kfk_kg_n").AsInt(), 40000418);
    D().Edit();
    // 2000000000 kg at 3000 g per kg are 6000000000 kg before the dry matter share, and the total
    // passes the 32-bit limit of 2147483647. The error has to name the column concerned.
    D().FieldByName("f_kfd_gr_p_pr_kg_ts").SetAsFloat(3000);
    try {
        D().Post();
        FAIL() << "stored a total beyond 32 bits";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("f_kfk_kg_p"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Kons("f_kfk_kg_p").AsInt(), 52); // 15000 kg × 0.87 × 4 g
    // Soya's phosphorus is still null in the table: the norm copied it empty, and the refused edit
    // left no trace.
    EXPECT_TRUE(Scalar(dbEvEjendom,
                       "SELECT MAX(f_kfd_gr_p_pr_kg_ts) FROM tbl_koeb_beh_foder_halm_detail WHERE "
                       "f_kfd_fdm_id = :p1",
                       {Variant::Int(Soya)})
                    .IsNull());
}

TEST_F(FeedAreasFeedBought, EndStocksStartTheNextPeriodWithTheirFeedAndContents) {
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    Open();
    Line(Barley, Variant(), Variant(), Variant::Int(4000));
    D().Edit();
    // Differs from the norm's 4 g, so the check after the carry-over can tell copied contents from
    // freshly looked-up ones.
    D().FieldByName("f_kfd_gr_p_pr_kg_ts").SetAsFloat(4.5);
    D().Post();
    Line(Soya, Variant::Int(100), Variant(), Variant::Int(0));
    // The barley line was stored first, so the lowest id is the source the carried line must point
    // to.
    const int64_t source =
        Scalar(dbEvEjendom, "SELECT MIN(f_kfd_id) FROM tbl_koeb_beh_foder_halm_detail").AsInt();
    CloseAll(D(), feedBought->cdsKoebBeholdningFoderHalmSum, feedBought->cdsKoebBeholdningFoderHalmKons);
    UsePeriod(period2);
    feedBought->HentBeholdninger(period2, period1);
    auto lines = [&] {
        return Scalar(dbEvEjendom,
                      "SELECT COUNT(*) FROM tbl_koeb_beh_foder_halm_detail WHERE f_kfd_per_id = :p1",
                      {Variant::Int(period2)})
            .AsInt();
    };
    EXPECT_EQ(lines(), 1); // the end of 0 makes no line
    Open();
    ASSERT_EQ(D().RecordCount(), 1);
    EXPECT_EQ(D().FieldByName("f_kfd_beholdning_start_kg").AsInteger(), 4000);
    // The carried line remembers the id of the line it came from, which lets a second fetch find
    // and update it.
    EXPECT_EQ(D().FieldByName("f_kfd_opr_id").AsInteger(), source);
    EXPECT_EQ(D().FieldByName("f_kfd_fdm_id").AsInteger(), Barley);
    EXPECT_DOUBLE_EQ(F("f_kfd_gr_p_pr_kg_ts"), 4.5);
    // The level is carried as it stood; the typed phosphorus content had left it at 1.
    EXPECT_EQ(D().FieldByName("f_kfd_niveau").AsInteger(), 1);
    EXPECT_TRUE(D().FieldByName("f_kfd_indkoebt_maengde_kg").IsNull());
    // Opening recomputes the new period's totals: 4000 × 0.87 × 200 / 1000 / 6.25.
    EXPECT_EQ(Kons("f_kfk_beholdn_start_kg_n", period2).AsInt(), 111);
    EXPECT_EQ(Kons("f_kfk_opfodret_kg_n", period2).AsInt(), 111);
    CloseAll(D(), feedBought->cdsKoebBeholdningFoderHalmSum, feedBought->cdsKoebBeholdningFoderHalmKons);

    // The source's stock gone: the carried line keeps its feed and contents, not its start or link.
    Exec(dbEvEjendom,
         "UPDATE tbl_koeb_beh_foder_halm_detail SET f_kfd_beholdning_slut_kg = 0, "
         "f_kfd_toerstof_pct = 86 WHERE f_kfd_id = :p1",
         {Variant::Int(source)});
    // Fetching again updates the existing line and adds none. The start becomes null and the link
    // 0, yet the changed dry matter of 86 still comes across.
    feedBought->HentBeholdninger(period2, period1);
    EXPECT_EQ(lines(), 1);
    EXPECT_TRUE(Scalar(dbEvEjendom,
                       "SELECT f_kfd_beholdning_start_kg FROM tbl_koeb_beh_foder_halm_detail WHERE "
                       "f_kfd_per_id = :p1",
                       {Variant::Int(period2)})
                    .IsNull());
    EXPECT_EQ(Scalar(dbEvEjendom,
                     "SELECT f_kfd_opr_id FROM tbl_koeb_beh_foder_halm_detail WHERE f_kfd_per_id = :p1",
                     {Variant::Int(period2)})
                  .AsInt(),
              0);
    EXPECT_DOUBLE_EQ(Scalar(dbEvEjendom,
                            "SELECT f_kfd_toerstof_pct FROM tbl_koeb_beh_foder_halm_detail WHERE "
                            "f_kfd_per_id = :p1",
                            {Variant::Int(period2)})
                         .AsFloat(),
                     86);

    // Deleting the first period cuts the links; its own rows go, Detail, Sum and Kons.
    feedBought->SletBeholdningerPeriode(period2);
    // The remaining detail row is the one in period 2, which survives the deletion of the period
    // its stock came from.
    feedBought->SletPeriode(period1);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_koeb_beh_foder_halm_detail").AsInt(), 1);
    EXPECT_EQ(Scalar(dbEvEjendom,
                     "SELECT COUNT(*) FROM tbl_koeb_beh_foder_halm_kons WHERE f_kfk_per_id = :p1",
                     {Variant::Int(period1)})
                  .AsInt(),
              0);
}

TEST_F(FeedAreasFeedBought, ACarryOverThatFailsPartWayChangesNothing) {
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    // Two source lines, of which the trigger below refuses the one of 700. The line of 500 is
    // acceptable by itself, so a count of 0 shows that the fetch stores both or neither.
    for (int end : {500, 700}) {
        Exec(dbEvEjendom,
             "INSERT INTO tbl_koeb_beh_foder_halm_detail (f_kfd_per_id, f_kfd_fdm_id, "
             "f_kfd_beholdning_slut_kg, "
             "f_kfd_opr_id) VALUES (:p1, :p2, :p3, 0)",
             {Variant::Int(period1), Variant::Int(Barley), Variant::Int(end)});
    }
    Exec(dbEvEjendom, "CREATE TRIGGER refuse BEFORE INSERT ON tbl_koeb_beh_foder_halm_detail "
                      "WHEN NEW.f_kfd_beholdning_start_kg = 700 BEGIN SELECT RAISE(ABORT, 'nej'); END");
    UsePeriod(period2);
    EXPECT_ANY_THROW(feedBought->HentBeholdninger(period2, period1));
    EXPECT_EQ(Scalar(dbEvEjendom,
                     "SELECT COUNT(*) FROM tbl_koeb_beh_foder_halm_detail WHERE f_kfd_per_id = :p1",
                     {Variant::Int(period2)})
                  .AsInt(),
              0);
}

} // namespace
} // namespace kv
