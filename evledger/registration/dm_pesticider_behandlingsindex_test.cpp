#include "evledger/registration/dm_pesticider_behandlingsindex.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/dataset/database_error.h"
#include "platform/date_time.h"

namespace kv {
namespace {

constexpr int Wheat = 100000001;
constexpr int Beet = 100000002;
constexpr int Forest = 100000003; // takes no part in the index

class PesticideAreas : public RegistrationFixture {
protected:
    void SetUp() override {
        RegistrationFixture::SetUp();
        AddNorm("tbl_norm_afgroeder", "afg", Wheat,
                {{"f_afg_afgroede", Variant::Text("Vinterhvede")}, {"f_afg_BI_afgr", Variant::Int(1)},
                 {"f_afg_referencetal", Variant::Float(2.2)}, {"f_afg_maaltal_ukrudt", Variant::Float(1.2)},
                 {"f_afg_maaltal_sygdomme", Variant::Float(0.6)}, {"f_afg_maaltal_skadedyr", Variant::Float(0.2)},
                 {"f_afg_maaltal_vaekstreg", Variant::Float(0.2)}});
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
    }
    void Glyphosate(double target, TDateTime start) {
        Exec(dbEvNormer, "INSERT INTO tbl_norm_maaltal_glyphosatmidler (f_mgm_startdato, f_mgm_maaltal) VALUES (:p1, :p2)",
             {Variant::Date(start), Variant::Float(target)});
    }
    TClientDataSet& d() { return bi->cdsPesticiderBehandlingsindexDetail; }
    void Line(int crop, double ha, double weeds, double diseases) {
        d().Append();
        d().FieldByName("f_pbd_afg_id").SetAsInteger(crop);
        d().FieldByName("f_pbd_areal_ha").SetAsFloat(ha);
        d().FieldByName("f_pbd_behindex_udkrudt").SetAsFloat(weeds);
        d().FieldByName("f_pbd_behindex_sygdom").SetAsFloat(diseases);
        d().Post();
    }
    double Stored(const std::string& column) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM tbl_pesticider_beh_index_kons").AsFloat();
    }
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmPesticiderBehandlingsindex> bi;
};

TEST_F(PesticideAreas, WithoutLinesTheGlyphosateIndexAloneMakesTheTotals) {
    ASSERT_TRUE(bi->StoreFarmBI(0, 0.2));
    EXPECT_DOUBLE_EQ(Stored("f_pbk_samlet_areal_bedrift_ha"), 0);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_BI_ialt_Bedrift"), 0);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_ukrudt"), 0);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_incl_Kvik"), 0.2);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumMaal_incl_Kvik"), 0.3);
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
    Line(Beet, 30, 1.0, 0);
    ASSERT_TRUE(bi->StoreFarmBI(0, 0.2));
    EXPECT_DOUBLE_EQ(Stored("f_pbk_samlet_areal_bedrift_ha"), 40);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_BI_ialt_Bedrift"), 1.25);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_Maal_ialt_Bedrift"), 1.675);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_incl_Kvik"), 1.45);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumMaal_incl_Kvik"), 1.975);
    EXPECT_NEAR(Stored("f_pbk_BI_forhold_Maal"), 0.734177, 5e-7);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_ukrudt"), (15.0 + 30.0) / 40);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumMaal_ukrudt"), (12.0 + 45.0) / 40);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumMaal_vaekstreg"), 2.0 / 40);
    // The wild-oat index is stored and changes no total.
    ASSERT_TRUE(bi->StoreFarmBI(1, 0.7));
    EXPECT_DOUBLE_EQ(
        Scalar(dbEvEjendom, "SELECT f_pbd_flyvehavremidler_BI FROM tbl_pesticider_beh_index_maaltal").AsFloat(), 0.7);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumBI_incl_Kvik"), 1.45);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_pesticider_beh_index_maaltal").AsInt(), 1);
}

TEST_F(PesticideAreas, ALineNeedsACropAnAreaAndOneIndexAndATypedTargetIsOwn) {
    d().Append();
    d().FieldByName("f_pbd_afg_id").SetAsInteger(Wheat);
    d().FieldByName("f_pbd_areal_ha").SetAsFloat(5);
    EXPECT_TRUE(d().FieldByName("f_pbd_behindex_udkrudt").Required);
    try {
        d().Post();
        FAIL() << "stored";
    } catch (const EDatabaseError&) {
    }
    d().FieldByName("f_pbd_behindex_skadedyr").SetAsFloat(0.4);
    EXPECT_FALSE(d().FieldByName("f_pbd_behindex_udkrudt").Required);
    d().FieldByName("f_pbd_referencetal_afgroede").SetAsFloat(3);
    EXPECT_EQ(d().FieldByName("f_pbd_niveau").AsInteger(), 3);
    d().Post();
    bi->actBasisVaerdi();
    EXPECT_DOUBLE_EQ(d().FieldByName("f_pbd_referencetal_afgroede").AsFloat(), 2.2);
    EXPECT_EQ(d().FieldByName("f_pbd_niveau").AsInteger(), 1);
    d().Post();
    // Another crop takes its targets; the index typed stays.
    d().Edit();
    d().FieldByName("f_pbd_afg_id").SetAsInteger(Beet);
    EXPECT_DOUBLE_EQ(d().FieldByName("f_pbd_referencetal_afgroede").AsFloat(), 1.5);
    EXPECT_TRUE(d().FieldByName("f_pbd_Maal_sygdomme").IsNull());
    EXPECT_DOUBLE_EQ(d().FieldByName("f_pbd_behindex_skadedyr").AsFloat(), 0.4);
    d().Post();
    // Only the crops of the index are offered.
    EXPECT_FALSE(norms->dmNormerAfgroeder.NormAfgroeder.cds.Locate("f_afg_id", {Variant::Int(Forest)}));
    d().Append();
    d().FieldByName("f_pbd_areal_ha").SetAsFloat(1);
    d().FieldByName("f_pbd_behindex_udkrudt").SetAsFloat(1);
    EXPECT_THROW(d().Post(), EDatabaseError);
    d().Cancel();
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_pesticider_beh_index_detail").AsInt(), 1);
}

TEST_F(PesticideAreas, TheGlyphosateTargetIsTheFarmRowsNormElseTheLastValidElseNone) {
    // A later norm row valid in the period, and the farm row pointing at the first.
    Glyphosate(0.5, EncodeDate(2004, 6, 1));
    ASSERT_TRUE(bi->StoreFarmBI(0, 0.2));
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
    norms->dmNormerAfgroeder.NormMaaltalGlyphosatmidler.cds.Close();
    bi->cdsPesticiderBehandlingsindexMaalTal.Close();
    bi->actUpdateKons();
    EXPECT_DOUBLE_EQ(Stored("f_pbk_sumMaal_incl_Kvik"), 0);
    EXPECT_DOUBLE_EQ(Stored("f_pbk_BI_forhold_Maal"), 0);
}

TEST_F(PesticideAreas, DeletingAPeriodTakesItsLinesTotalsAndFarmRow) {
    Line(Wheat, 10, 1, 1);
    ASSERT_TRUE(bi->StoreFarmBI(0, 0.2));
    const int p2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31));
    bi->cdsPesticiderBehandlingsindexDetail.Close();
    bi->cdsPesticiderBehandlingsindexKons.Close();
    UsePeriod(p2);
    bi->cdsPesticiderBehandlingsindexDetail.Open();
    Line(Beet, 5, 1, 0);
    bi->SletPeriode(period1);
    for (const char* t : {"tbl_pesticider_beh_index_detail", "tbl_pesticider_beh_index_kons"}) {
        EXPECT_EQ(Scalar(dbEvEjendom, std::string("SELECT COUNT(*) FROM ") + t).AsInt(), 1) << t;
    }
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_pesticider_beh_index_maaltal").AsInt(), 0);
}

} // namespace
} // namespace kv
