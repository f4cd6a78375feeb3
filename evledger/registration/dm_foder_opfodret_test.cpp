/*
 * Checks the feed-fed area through its datasets and through the rows and figures it leaves in the
 * database. The tests write to the open Detail and Sum datasets, let the field handlers and the
 * Post do the calculating, and then compare the other fields and the Kons figures. The first two
 * type lines by hand; the third starts from the purchase area, whose lines must be posted before
 * the take-over runs. Expected amounts are worked from kg product times content per kg product,
 * with protein divided by 6.25 to give N.
 */
#include "evledger/registration/dm_foder_opfodret.h"

#include <gtest/gtest.h>

#include "evledger/registration/feed_fixture_test_support.h"
#include "platform/dataset/database_error.h"

namespace kv {
namespace {

// Short names for the feed-fed datasets, so that the tests read as field writes followed by
// expected figures.
class FeedAreasFeedFed : public FeedAreas {
protected:
    TClientDataSet& D() { return feedFed->cdsFoderOpfodretDetail; }
    TClientDataSet& S() { return feedFed->cdsFoderOpfodretSum; }
    // Opens Kons together with Detail and Sum, as the tests expect its figures to follow each Post
    // and Delete.
    void Open() { OpenAll(D(), S(), feedFed->cdsFoderOpfodretKons); }
    Variant Kons(const std::string& column) {
        return KonsOf("tbl_foder_opfodret_kons", "f_fok_per_id", column);
    }
    double F(const std::string& f) { return D().FieldByName(f).AsFloat(); }
    // Counts the rows in the table itself, in whatever period, so a test can tell a stored line
    // from one that is only in the dataset.
    int Lines() { return int(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_foder_opfodret_detail").AsInt()); }
    // Posts one barley line through the purchase area and closes that dataset again before the
    // take-over is called.
    void Bought(Variant bought, Variant start, Variant end) {
        TClientDataSet& b = feedBought->cdsKoebBeholdningFoderHalmDetail;
        b.Open();
        b.Append();
        b.FieldByName("f_kfd_fdm_id").SetAsInteger(Barley);
        b.FieldByName("f_kfd_indkoebt_maengde_kg").SetValue(bought);
        b.FieldByName("f_kfd_beholdning_start_kg").SetValue(start);
        b.FieldByName("f_kfd_beholdning_slut_kg").SetValue(end);
        b.Post();
        b.Close();
    }
};

// 1000 kg at 176 g per kg is 176 kg protein, and 176 / 6.25 = 28.16 gives 28 kg N. The 4.5 kg P
// must come out as 4, not 5.
TEST_F(FeedAreasFeedFed, NutrientsFedComeFromTheContentsPerKgProduct) {
    Open();
    D().Append();
    D().FieldByName("f_fod_fdm_id").SetAsInteger(Typed);
    D().FieldByName("f_fod_ukendt_foderblanding").SetAsString("Egen blanding");
    D().FieldByName("f_fod_toerstofprocent").SetAsFloat(88);
    D().FieldByName("f_fod_gr_n_pr_kg_vare").SetAsFloat(176);
    D().FieldByName("f_fod_gr_p_pr_kg_vare").SetAsFloat(4.5);
    D().FieldByName("f_fod_mg_cu_pr_kg_vare").SetAsFloat(30);
    // 30 mg in a kg is 0.03 g in 1000 g, which is 0.003 %.
    EXPECT_NEAR(F("f_fod_procent_af_vare_cu"), 0.003, 1e-12);
    D().FieldByName("cf_fod_opfodret_maengde_ton").SetAsInteger(1000);
    EXPECT_EQ(D().FieldByName("f_fod_opfodret_maengde_kg").AsInteger(), 1000);
    D().Post();
    EXPECT_EQ(Kons("f_fok_kg_n").AsInt(), 28); // 176 kg protein
    EXPECT_EQ(Kons("f_fok_kg_p").AsInt(), 4);
    EXPECT_EQ(Kons("f_fok_kg_cu").AsInt(), 0); // 0.03 kg
    S().Append();
    S().FieldByName("f_fos_var_id").SetAsInteger(Concentrate);
    S().FieldByName("f_fos_kg_n").SetAsInteger(10);
    S().Post();
    // The typed 10 kg of the Sum is added to the Detail's 28, and deleting the Sum line must take
    // it out again.
    EXPECT_EQ(Kons("f_fok_kg_n").AsInt(), 38);
    S().Delete();
    EXPECT_EQ(Kons("f_fok_kg_n").AsInt(), 28);
}

// Follows one protein figure through its three forms. At 88 % dry matter, 200 g per kg DM is 200 ×
// 0.88 = 176 g per kg product, or 17.6 %.
TEST_F(FeedAreasFeedFed, ContentsFollowInTheirThreeFormsAndANoughtDryMatterIsRefused) {
    Open();
    D().Append();
    D().FieldByName("f_fod_fdm_id").SetAsInteger(Typed);
    D().FieldByName("f_fod_toerstofprocent").SetAsFloat(88);
    D().FieldByName("f_fod_g_protein_pr_kg_ts").SetAsFloat(200);
    EXPECT_NEAR(F("f_fod_gr_n_pr_kg_vare"), 176, 1e-9);
    EXPECT_NEAR(F("f_fod_procent_af_vare_n"), 17.6, 1e-9);
    // A new dry matter percentage keeps the two figures per product and moves the one per kg DM:
    // 176 / 0.85 = 207.06.
    D().FieldByName("f_fod_toerstofprocent").SetAsFloat(85);
    EXPECT_NEAR(F("f_fod_procent_af_vare_n"), 17.6, 1e-9);
    EXPECT_NEAR(F("f_fod_g_protein_pr_kg_ts"), 207.0588, 1e-4);
    D().FieldByName("f_fod_toerstofprocent").SetAsFloat(88);
    // Typed from the percentage side: 20 % is 200 g per kg product, and 200 / 0.88 = 227.27 g per
    // kg DM.
    D().FieldByName("f_fod_procent_af_vare_n").SetAsFloat(20);
    EXPECT_NEAR(F("f_fod_g_protein_pr_kg_ts"), 227.2727, 1e-4);
    EXPECT_NEAR(F("f_fod_gr_n_pr_kg_vare"), 200, 1e-9);
    // Percentages cannot be read per kg DM at a DM of 0: the change is refused with the reason.
    EXPECT_THROW(D().FieldByName("f_fod_toerstofprocent").SetAsFloat(0), EDatabaseError);
    EXPECT_THROW(D().FieldByName("f_fod_procent_af_vare_p").SetAsFloat(1), EDatabaseError);
    D().FieldByName("f_fod_opfodret_maengde_kg").SetAsInteger(100);
    EXPECT_THROW(D().Post(), EDatabaseError);
    // A refused Post leaves the new line in the insert state, so it has to be cancelled before the
    // table is counted.
    EXPECT_EQ(D().State(), TDataSetState::dsInsert);
    D().Cancel();
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_foder_opfodret_detail").AsInt(), 0);
}

TEST_F(FeedAreasFeedFed, TheTakeOverReplacesTheLinesWithBoughtPlusStartMinusEnd) {
    Bought(Variant::Int(5000), Variant::Int(1000), Variant::Int(2000));
    TClientDataSet& bs = feedBought->cdsKoebBeholdningFoderHalmSum;
    bs.Open();
    bs.Append();
    bs.FieldByName("f_kfs_var_id").SetAsInteger(Concentrate);
    bs.FieldByName("f_kfs_indkoebt_maengde_kg").SetAsInteger(700);
    bs.FieldByName("f_kfs_kg_n_ialt").SetAsInteger(9);
    bs.Post();
    bs.Close();
    Open();
    D().Append();
    D().FieldByName("f_fod_fdm_id").SetAsInteger(Soya);
    D().FieldByName("f_fod_opfodret_maengde_kg").SetAsInteger(10);
    D().Post();
    // Answering no must leave the typed soya line where it is and make the call return false.
    session.Dialogs.Question = [this](const std::string& q) {
        messages.push_back("spørgsmål: " + q);
        return false;
    };
    EXPECT_FALSE(feedFed->HentFraKoebAfFoder());
    EXPECT_EQ(Lines(), 1);
    session.Dialogs.Question = [](const std::string&) { return true; };
    // The second run finds the lines of the first and must still end with one line of 5000 + 1000
    // − 2000 = 4000 kg; a take-over that only added would give two.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(feedFed->HentFraKoebAfFoder());
        ASSERT_EQ(Lines(), 1);
        ASSERT_EQ(D().RecordCount(), 1);
        EXPECT_EQ(D().FieldByName("f_fod_opfodret_maengde_kg").AsInteger(), 4000);
        EXPECT_EQ(D().FieldByName("lf_fod_fodermiddel").AsString(), "Byg");
        EXPECT_NEAR(F("f_fod_gr_n_pr_kg_vare"), 174, 1e-9);
        EXPECT_EQ(S().RecordCount(), 1);
        // 4000 × 174 / 1000 = 696 kg protein → 111 N, + 9 from the Sum.
        EXPECT_EQ(Kons("f_fok_kg_n").AsInt(), 120);
    }
    // A failure keeps the earlier lines and totals and says so.
    Exec(dbEvEjendom, "CREATE TRIGGER refuse BEFORE INSERT ON tbl_foder_opfodret_sum BEGIN SELECT "
                      "RAISE(ABORT, 'nej'); END");
    // Drops the question recorded earlier, so that the one message counted below is the one about
    // the failure. The trigger stops the Sum insert alone, yet the Detail line has to survive as
    // well.
    messages.clear();
    EXPECT_FALSE(feedFed->HentFraKoebAfFoder());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "info: Der blev ikke overført data");
    EXPECT_EQ(Lines(), 1);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_foder_opfodret_sum").AsInt(), 1);
    EXPECT_EQ(Kons("f_fok_kg_n").AsInt(), 120);
    // The Detail has to be open and showing its line after the failure, not just intact in the
    // table.
    EXPECT_TRUE(D().Active());
    EXPECT_EQ(D().RecordCount(), 1);
}

} // namespace
} // namespace kv
