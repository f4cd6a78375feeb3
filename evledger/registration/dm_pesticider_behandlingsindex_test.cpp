/*
 * Tests the treatment index and the active substance area together against real norm and farm
 * tables. Crop lines and the farm-level figures are entered through the datasets, and the expected
 * totals are mostly read back by SQL, so saving and calculation are checked in one go. The active
 * substance area takes its hectares from the index area when its lines open, so index lines must
 * be entered before that. Opening also fixes the period and the norm rows, and tests that change
 * either close the datasets first.
 */
#include "evledger/registration/dm_pesticider_behandlingsindex.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_pesticider_aktivstof.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/dataset/database_error.h"
#include "platform/date_time.h"

namespace kv {
namespace {

constexpr int Wheat = 100000001;
constexpr int Beet = 100000002;
constexpr int Forest = 100000003; // takes no part in the index
// The same number as Wheat does not clash, as crops and spray products lie in separate norm
// tables.
constexpr int Roundup = 100000001;
constexpr int Empty = 100000002;

class PesticideAreas : public RegistrationFixture {
protected:
    // The order counts: crops and the glyphosate target are in the norm tables before the index
    // lines open, because opening loads them. The products are added before the active substance
    // area is built; its lines stay closed, and each test that needs them opens them.
    void SetUp() override {
        RegistrationFixture::SetUp();
        AddNorm("tbl_norm_afgroeder", "afg", Wheat,
                {{"f_afg_afgroede", Variant::Text("Vinterhvede")}, {"f_afg_BI_afgr", Variant::Int(1)},
                 {"f_afg_referencetal", Variant::Float(2.2)}, {"f_afg_maaltal_ukrudt", Variant::Float(1.2)},
                 {"f_afg_maaltal_sygdomme", Variant::Float(0.6)}, {"f_afg_maaltal_skadedyr", Variant::Float(0.2)},
                 {"f_afg_maaltal_vaekstreg", Variant::Float(0.2)}});
        // Only the weed target is given besides the total, so the other three stay empty and show
        // how a missing target is treated.
        AddNorm("tbl_norm_afgroeder", "afg", Beet,
                {{"f_afg_afgroede", Variant::Text("Sukkerroer")}, {"f_afg_BI_afgr", Variant::Int(1)},
                 {"f_afg_referencetal", Variant::Float(1.5)}, {"f_afg_maaltal_ukrudt", Variant::Float(1.5)}});
        AddNorm("tbl_norm_afgroeder", "afg", Forest,
                {{"f_afg_afgroede", Variant::Text("Skov")}, {"f_afg_BI_afgr", Variant::Int(0)}});
        Glyphosate(0.3, EncodeDate(1996, 9, 1));
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        bi = std::make_unique<TdmPesticiderBehandlingsindex>(dbEvEjendom, session, norms->dmNormerAfgroeder);
        bi->cdsPesticiderBehandlingsindexDetail.Open();
        bi->cdsPesticiderBehandlingsindexKons.Open();
        // The contents add up to 150 g per unit, the figure behind the expected kilograms.
        AddNorm("tbl_norm_sproejtemiddel", "spr", Roundup,
                {{"f_spr_handelsnavn", Variant::Text("Roundup \"Bio\"")},
                 {"f_spr_enh_id", Variant::Int(3)},
                 {"f_spr_aktivstof_indhold_1", Variant::Float(100)},
                 {"f_spr_aktivstof_indhold_2", Variant::Float(50)}});
        AddNorm("tbl_norm_sproejtemiddel", "spr", Empty, {{"f_spr_handelsnavn", Variant::Text("Uden indhold")}});
        substances = std::make_unique<TdmPesticiderAktivstof>(dbEvEjendom, session, norms->dmNormerAfgroeder, *bi);
    }
    // Needs the product lines open. Post also stores the totals, so Substance can be read straight
    // after.
    void Product(int id, std::vector<std::pair<std::string, Variant>> values) {
        TClientDataSet& a = substances->cdsPesticiderAktivstofDetail;
        a.Append();
        a.FieldByName("f_pad_spr_id").SetAsInteger(id);
        for (const auto& [name, value] : values) {
            a.FieldByName(name).SetValue(value);
        }
        a.Post();
    }
    // Reads the stored total of the session's current period from the database and not from the
    // dataset.
    double Substance(const std::string& column) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM tbl_pesticider_aktivstof_kons WHERE f_pak_per_id = :p1",
                      {Variant::Int(session.CurrentPeriodId)})
            .AsFloat();
    }
    std::unique_ptr<TdmPesticiderAktivstof> substances;
    void Glyphosate(double target, TDateTime start) {
        Exec(dbEvNormer, "INSERT INTO tbl_norm_maaltal_glyphosatmidler (f_mgm_startdato, f_mgm_maaltal) VALUES (:p1, :p2)",
             {Variant::Date(start), Variant::Float(target)});
    }
    TClientDataSet& d() { return bi->cdsPesticiderBehandlingsindexDetail; }
    // The crop is set first, which copies its targets. A disease index of 0 is a filled value,
    // while pests and growth regulation are left empty.
    void Line(int crop, double ha, double weeds, double diseases) {
        d().Append();
        d().FieldByName("f_pbd_afg_id").SetAsInteger(crop);
        d().FieldByName("f_pbd_areal_ha").SetAsFloat(ha);
        d().FieldByName("f_pbd_behindex_udkrudt").SetAsFloat(weeds);
        d().FieldByName("f_pbd_behindex_sygdom").SetAsFloat(diseases);
        d().Post();
    }
    // There is no condition on the period, so it suits tests where one period has totals.
    double Stored(const std::string& column) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM tbl_pesticider_beh_index_kons").AsFloat();
    }
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmPesticiderBehandlingsindex> bi;
};

TEST_F(PesticideAreas, WithoutLinesTheGlyphosateIndexAloneMakesTheTotals) {
    // Storing the figure is enough to write the totals; no separate update is called.
    ASSERT_TRUE(bi->StoreFarmBI(0, 0.2));
    EXPECT_DOUBLE_EQ(Stored("f_pbk_samlet_areal_bedrift_ha"), 0);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_BI_ialt_Bedrift"), 0);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_ukrudt"), 0);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_incl_Kvik"), 0.2);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumMaal_incl_Kvik"), 0.3);
    // 0.2 / 0.3, compared to six decimals.
    EXPECT_NEAR(Stored("f_pbk_BI_forhold_Maal"), 0.666667, 5e-7);
    // Cleared, it counts 0.
    ASSERT_TRUE(bi->StoreFarmBI(0, std::nullopt));
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_incl_Kvik"), 0);
}

TEST_F(PesticideAreas, TheFarmIndexIsTheAreaWeightedMeanOfTheCropLines) {
    Line(Wheat, 10, 1.5, 0.5);
    EXPECT_DOUBLE_EQ(d().FieldByName("f_pbd_behindex_afgroede").AsFloat(), 2.0);
    EXPECT_DOUBLE_EQ(d().FieldByName("f_pbd_referencetal_afgroede").AsFloat(), 2.2);
    EXPECT_EQ(d().FieldByName("f_pbd_niveau").AsInteger(), 1);
    // The disease index of 0 leaves the crop index at 1.0, against a target of 1.5.
    Line(Beet, 30, 1.0, 0);
    ASSERT_TRUE(bi->StoreFarmBI(0, 0.2));
    EXPECT_DOUBLE_EQ(Stored("f_pbk_samlet_areal_bedrift_ha"), 40);
    // (10 × 2.0 + 30 × 1.0) / 40 for the index, and (10 × 2.2 + 30 × 1.5) / 40 = 67 / 40 for the
    // target.
    EXPECT_DOUBLE_EQ(Stored("f_pbk_BI_ialt_Bedrift"), 1.25);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_Maal_ialt_Bedrift"), 1.675);
    // The glyphosate index 0.2 and target 0.3 are added unweighted: 1.25 + 0.2 and 1.675 + 0.3.
    // Their ratio is 1.45 / 1.975.
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_incl_Kvik"), 1.45);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumMaal_incl_Kvik"), 1.975);
    EXPECT_NEAR(Stored("f_pbk_BI_forhold_Maal"), 0.734177, 5e-7);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_ukrudt"), (15.0 + 30.0) / 40);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumMaal_ukrudt"), (12.0 + 45.0) / 40);
    // Beet has no growth regulation target and adds nothing, yet its 30 ha still count in the
    // divisor: 10 × 0.2 / 40.
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumMaal_vaekstreg"), 2.0 / 40);
    // The wild-oat index is stored and changes no total.
    ASSERT_TRUE(bi->StoreFarmBI(1, 0.7));
    EXPECT_DOUBLE_EQ(
        Scalar(dbEvEjendom, "SELECT f_pbd_flyvehavremidler_BI FROM tbl_pesticider_beh_index_maaltal").AsFloat(), 0.7);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_incl_Kvik"), 1.45);
    // The second figure went into the row the first one made.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_pesticider_beh_index_maaltal").AsInt(), 1);
}

TEST_F(PesticideAreas, ALineNeedsACropAnAreaAndOneIndexAndATypedTargetIsOwn) {
    d().Append();
    d().FieldByName("f_pbd_afg_id").SetAsInteger(Wheat);
    d().FieldByName("f_pbd_areal_ha").SetAsFloat(5);
    // All four categories are empty, so each is required and the Post below must fail.
    EXPECT_TRUE(d().FieldByName("f_pbd_behindex_udkrudt").Required);
    try {
        d().Post();
        FAIL() << "stored";
    } catch (const EDatabaseError&) {
    }
    // The refused line is still being inserted, so the test goes on filling it. One index, here
    // pests, lifts the demand from the others.
    d().FieldByName("f_pbd_behindex_skadedyr").SetAsFloat(0.4);
    EXPECT_FALSE(d().FieldByName("f_pbd_behindex_udkrudt").Required);
    // Typing a target sets level 3, which the norm's values replace further down.
    d().FieldByName("f_pbd_referencetal_afgroede").SetAsFloat(3);
    EXPECT_EQ(d().FieldByName("f_pbd_niveau").AsInteger(), 3);
    d().Post();
    // The line has been posted, so this call puts it back in edit state; that is why another Post
    // follows the checks.
    bi->actBasisVaerdi();
    EXPECT_DOUBLE_EQ(d().FieldByName("f_pbd_referencetal_afgroede").AsFloat(), 2.2);
    EXPECT_EQ(d().FieldByName("f_pbd_niveau").AsInteger(), 1);
    d().Post();
    // Another crop takes its targets; the index typed stays.
    d().Edit();
    d().FieldByName("f_pbd_afg_id").SetAsInteger(Beet);
    EXPECT_DOUBLE_EQ(d().FieldByName("f_pbd_referencetal_afgroede").AsFloat(), 1.5);
    // Beet's norm has no disease target, so the 0.6 copied from Wheat must be gone.
    EXPECT_TRUE(d().FieldByName("f_pbd_Maal_sygdomme").IsNull());
    EXPECT_DOUBLE_EQ(d().FieldByName("f_pbd_behindex_skadedyr").AsFloat(), 0.4);
    d().Post();
    // Only the crops of the index are offered.
    EXPECT_FALSE(norms->dmNormerAfgroeder.NormAfgroeder.cds.Locate("f_afg_id", {Variant::Int(Forest)}));
    d().Append();
    d().FieldByName("f_pbd_areal_ha").SetAsFloat(1);
    d().FieldByName("f_pbd_behindex_udkrudt").SetAsFloat(1);
    // Area and index are filled, so the missing crop alone is the reason for the refusal.
    EXPECT_THROW(d().Post(), EDatabaseError);
    d().Cancel();
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_pesticider_beh_index_detail").AsInt(), 1);
}

TEST_F(PesticideAreas, TheGlyphosateTargetIsTheFarmRowsNormElseTheLastValidElseNone) {
    // A later norm row valid in the period, and the farm row pointing at the first.
    Glyphosate(0.5, EncodeDate(2004, 6, 1));
    ASSERT_TRUE(bi->StoreFarmBI(0, 0.2));
    // The new farm row took the norm's first row, so adding the later 0.5 does not change its
    // target of 0.3.
    const int64_t first = Scalar(dbEvEjendom, "SELECT f_pbd_kvik_Maal_id FROM tbl_pesticider_beh_index_maaltal").AsInt();
    EXPECT_EQ(first, 1);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumMaal_incl_Kvik"), 0.3);
    // An id no norm row has: the last valid row.
    Exec(dbEvEjendom, "UPDATE tbl_pesticider_beh_index_maaltal SET f_pbd_kvik_Maal_id = 99");
    bi->cdsPesticiderBehandlingsindexMaalTal.Close();
    bi->actUpdateKons();
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumMaal_incl_Kvik"), 0.5);
    // No norm row at all: 0, never a negative target.
    Exec(dbEvNormer, "DELETE FROM tbl_norm_maaltal_glyphosatmidler");
    // The norm is closed too, so that the deleted rows are not served from memory.
    norms->dmNormerAfgroeder.NormMaaltalGlyphosatmidler.cds.Close();
    bi->cdsPesticiderBehandlingsindexMaalTal.Close();
    bi->actUpdateKons();
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumMaal_incl_Kvik"), 0);
    // The glyphosate index of 0.2 is still stored, so this shows that a target of 0 gives ratio 0
    // and no division.
    EXPECT_DOUBLE_EQ(Stored("f_pbk_BI_forhold_Maal"), 0);
}

TEST_F(PesticideAreas, DeletingAPeriodTakesItsLinesTotalsAndFarmRow) {
    Line(Wheat, 10, 1, 1);
    ASSERT_TRUE(bi->StoreFarmBI(0, 0.2));
    const int p2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31));
    // The period is read when the datasets open, so they are closed before it is switched.
    bi->cdsPesticiderBehandlingsindexDetail.Close();
    bi->cdsPesticiderBehandlingsindexKons.Close();
    UsePeriod(p2);
    bi->cdsPesticiderBehandlingsindexDetail.Open();
    Line(Beet, 5, 1, 0);
    // The deleted period is not the current one. One line and one totals row, those of the second
    // period, must remain.
    bi->SletPeriode(period1);
    for (const char* t : {"tbl_pesticider_beh_index_detail", "tbl_pesticider_beh_index_kons"}) {
        EXPECT_EQ(Scalar(dbEvEjendom, std::string("SELECT COUNT(*) FROM ") + t).AsInt(), 1) << t;
    }
    // The second period never got a farm row, so none is left.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_pesticider_beh_index_maaltal").AsInt(), 0);
}

TEST_F(PesticideAreas, ActiveSubstanceUsedInTotalAndPerHectareOfTheIndexArea) {
    Line(Wheat, 10, 1, 0);
    Line(Beet, 30, 1, 0);
    TClientDataSet& a = substances->cdsPesticiderAktivstofDetail;
    a.Open();
    substances->cdsPesticiderAktivstofKons.Open();
    // 10 + 30 ha, read as the product lines opened; the index lines had to be there first.
    EXPECT_DOUBLE_EQ(substances->FarmArea(), 40);
    Product(Roundup, {{"f_pad_maengde", Variant::Float(20)},
                      {"f_pad_start_beholdning", Variant::Float(5)},
                      {"f_pad_slut_beheholdning", Variant::Float(3)}});
    // Used is bought plus start stock less end stock: 20 + 5 - 3.
    EXPECT_DOUBLE_EQ(a.FieldByName("f_pad_forbrugt_paa_bedrift").AsFloat(), 22);
    EXPECT_EQ(a.FieldByName("f_pad_enhed").AsInteger(), 3);
    EXPECT_EQ(a.FieldByName("lf_pad_sproejtemiddel").AsString(), "Roundup \"Bio\"");
    // 22 units of 150 g are 3300 g, or 3.3 kg; spread over 40 ha that is 0.0825.
    EXPECT_DOUBLE_EQ(Substance("f_pak_kg_aktivstof_ialt"), 3.3);
    EXPECT_DOUBLE_EQ(Substance("f_pak_kg_aktivstof_gns_pr_ha"), 0.0825);
    // A product without contents counts 0 kg.
    Product(Empty, {{"f_pad_maengde", Variant::Float(1000)}});
    EXPECT_DOUBLE_EQ(Substance("f_pak_kg_aktivstof_ialt"), 3.3);
    // A line with no quantity and no stock is refused.
    a.Append();
    a.FieldByName("f_pad_spr_id").SetAsInteger(Roundup);
    EXPECT_THROW(a.Post(), EDatabaseError);
    a.Cancel();
    // Without index lines there is no area: 0 per hectare.
    a.Close();
    bi->cdsPesticiderBehandlingsindexDetail.First();
    while (!bi->cdsPesticiderBehandlingsindexDetail.IsEmpty()) {
        bi->cdsPesticiderBehandlingsindexDetail.Delete();
    }
    // Opening the lines again is what renews the area, now 0; the update then stores the totals
    // with it.
    a.Open();
    substances->actUpdateKons();
    EXPECT_DOUBLE_EQ(Substance("f_pak_kg_aktivstof_ialt"), 3.3);
    EXPECT_DOUBLE_EQ(Substance("f_pak_kg_aktivstof_gns_pr_ha"), 0);
}

TEST_F(PesticideAreas, EndStocksAreCarriedAsTheyStand) {
    TClientDataSet& a = substances->cdsPesticiderAktivstofDetail;
    a.Open();
    Product(Roundup, {{"f_pad_maengde", Variant::Float(10)}, {"f_pad_slut_beheholdning", Variant::Float(2.6)}});
    Product(Empty, {{"f_pad_maengde", Variant::Float(1)}, {"f_pad_slut_beheholdning", Variant::Float(0.4)}});
    // This line has no end stock, so it must not be carried; two lines are expected in the next
    // period.
    Product(Roundup, {{"f_pad_maengde", Variant::Float(4)}});
    a.Close();
    const int p2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    substances->HentBeholdninger(p2, period1);
    auto carried = [&](const std::string& what) {
        return Scalar(dbEvEjendom, "SELECT group_concat(x, ' ') FROM (SELECT " + what +
                                       " AS x FROM tbl_pesticider_aktivstof_detail WHERE f_pad_per_id = :p1 "
                                       "ORDER BY f_pad_id)",
                      {Variant::Int(p2)})
            .AsString();
    };
    // The start stock is the old end stock, unrounded. With no end stock entered yet, all of it
    // counts as used, and the product without a unit keeps an empty one.
    EXPECT_EQ(carried("f_pad_start_beholdning || '/' || f_pad_start_jordbeholdning || '/' || "
                      "f_pad_forbrugt_paa_bedrift || '/' || IFNULL(f_pad_enhed, '-')"),
              "2.6/0.0/2.6/3 0.4/0.0/0.4/-");
    // The source line sold out: the carried line loses its start stocks and its link.
    Exec(dbEvEjendom, "UPDATE tbl_pesticider_aktivstof_detail SET f_pad_slut_beheholdning = 0 WHERE f_pad_per_id = :p1",
         {Variant::Int(period1)});
    // Fetching again updates the lines carried before instead of adding new ones.
    substances->HentBeholdninger(p2, period1);
    EXPECT_EQ(carried("IFNULL(f_pad_start_beholdning, '-') || '/' || f_pad_opr_id"), "-/0 -/0");
    // Deleting the period takes its lines, reference figure and totals.
    UsePeriod(p2);
    substances->cdsPesticiderAktivstofSum.Open();
    substances->cdsPesticiderAktivstofSum.Append();
    substances->cdsPesticiderAktivstofSum.FieldByName("f_pas_referencetal_aktivstof").SetAsFloat(0.5);
    substances->cdsPesticiderAktivstofSum.Post();
    substances->cdsPesticiderAktivstofSum.Close();
    substances->SletPeriode(p2);
    // The three lines of the first period are untouched.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_pesticider_aktivstof_detail").AsInt(), 3);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_pesticider_aktivstof_sum").AsInt(), 0);
}

} // namespace
} // namespace kv
