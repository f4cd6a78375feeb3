/*
 * Runs the reference figures area against the fixture's databases, from typed crop lines and
 * handed-over losses to the stored row of totals. SetUp adds norm rows and builds the norm
 * modules, then the area that reads them. The tests post lines through the dataset with AddLine or
 * hand over figures with the Saet methods, and mostly read the result back by SQL, so they check
 * what was stored and not just what the dataset holds. The expected numbers build on a barley norm
 * of 61, or 45 with the straw removed, and a deposition of 15.
 */
#include "evledger/registration/dm_referencetal.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/dataset/database_error.h"

namespace kv {
namespace {

constexpr int Barley = ReferenceBarley;
constexpr int CatchCrop = 100000002;
constexpr int NoNormCrop = 100000003;
constexpr int Group = ReferenceNormGroup;
constexpr int Climate2 = ReferenceMunicipality;
// The same number as CatchCrop without a clash, since this one is a key in the municipality table
// and the other in the crop table.
constexpr int NoClimate = 100000002;

class ReferenceFigures : public RegistrationFixture {
protected:
    void SetUp() override {
        RegistrationFixture::SetUp();
        AddReferenceNorms();
        AddNorm("tbl_norm_goednnorm_afgroede", "gna", CatchCrop,
                {{"f_gna_afgroede", Variant::Text("Efterafgrøde \"rug\"")}});
        AddNorm("tbl_norm_goednnorm_afgroede", "gna", NoNormCrop,
                {{"f_gna_afgroede", Variant::Text("Æble")}});
        // Both straw columns hold 20, so the straw flag makes no difference for this crop.
        AddNorm("tbl_norm_kvaelstofoverskud", "kvo", 100000002,
                {{"f_kvo_gna_id", Variant::Int(CatchCrop)},
                 {"f_kvo_gdn_id", Variant::Int(Group)},
                 {"f_kvo_klimaomraade", Variant::Int(2)},
                 {"f_kvo_n_ovs_top_fj_kg_pr_ha", Variant::Int(20)},
                 {"f_kvo_n_ovs_top_ej_fj_kg_pr_ha", Variant::Int(20)}});
        // No climate area is given, so the lookup returns NULL and ClimateArea gives 0.
        AddNorm("tbl_norm_kommune", "kom", NoClimate, {{"f_kom_kommune", Variant::Text("Læsø")}});
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        ref = std::make_unique<TdmReferencetal>(dbEvEjendom, session, norms->dmNormerAfgroeder,
                                                norms->dmNormerAndet);
    }
    // The area goes while the norm modules it refers to still exist; its destructor also stores
    // the dataset of the other nutrients.
    void TearDown() override { ref.reset(); }

    // A crop line; returns its stored N surplus per ha.
    int64_t AddLine(int crop, double ha, bool second = false, bool strawRemoved = false) {
        TClientDataSet& d = ref->cdsReferencetalNOverskudDetail;
        if (!d.Active()) {
            d.Open();
        }
        d.Append();
        d.FieldByName("f_rnd_gna_id").SetAsInteger(crop);
        d.FieldByName("f_rnd_gdn_id").SetAsInteger(Group);
        d.FieldByName("f_rnd_areal_ha").SetAsFloat(ha);
        d.FieldByName("f_rnd_afgroede_2_termin").SetAsBoolean(second);
        d.FieldByName("f_rnd_halm_top_fjernet").SetAsBoolean(strawRemoved);
        d.Post();
        return Scalar(dbEvEjendom,
                      "SELECT f_rnd_afgr_kvaelsstofbalance FROM tbl_reftal_n_overskud_detail WHERE f_rnd_id = :p1",
                      {d.FieldByName("f_rnd_id").Value()})
            .AsInt();
    }
    // The column name is joined into the SQL because a parameter can only stand for a value.
    Variant Stored(const std::string& column) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM tbl_reftal_kons WHERE f_rek_per_id = :p1",
                      {Variant::Int(period1)});
    }
    Variant Farm() { return Stored("f_rek_n_oversk_bedr_kg_pr_ha"); }
    Variant Field() { return Stored("f_rek_n_oversk_mark_kg_pr_ha"); }

    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmReferencetal> ref;
};

TEST_F(ReferenceFigures, AMainCropGivesItsNormAndTheDepositionAndASecondCropAddsItsSurplusButNoArea) {
    EXPECT_EQ(AddLine(Barley, 10), 76);
    // Without a cultivated area there is nothing to divide by.
    EXPECT_TRUE(Farm().IsNull());
    EXPECT_TRUE(Field().IsNull());
    ref->SaetDyrketAreal(10);
    EXPECT_EQ(Farm().AsInt(), 76);
    EXPECT_EQ(Field().AsInt(), 76);
    EXPECT_DOUBLE_EQ(Stored("f_rek_sum_dyrket_areal_ha").AsFloat(), 10);

    // As a second crop it gets its norm of 20 without the deposition. The totals become (10 * 76 +
    // 10 * 20) / 10 = 96, still over 10 ha.
    EXPECT_EQ(AddLine(CatchCrop, 10, true), 20);
    EXPECT_EQ(Farm().AsInt(), 96);
    EXPECT_EQ(Field().AsInt(), 96);
    EXPECT_DOUBLE_EQ(Stored("f_rek_sum_dyrket_areal_ha").AsFloat(), 10);
    EXPECT_DOUBLE_EQ(Stored("f_rek_n_overskud_saedskifte").AsFloat(), 96);

    // Straw removed takes the other norm; marking a line a second crop takes its deposition off.
    TClientDataSet& d = ref->cdsReferencetalNOverskudDetail;
    // The catch crop appended last is the current record, so the barley line has to be found
    // before it is edited.
    ASSERT_TRUE(d.Locate("f_rnd_gna_id", {Variant::Int(Barley)}));
    d.Edit();
    d.FieldByName("f_rnd_halm_top_fjernet").SetAsBoolean(true);
    d.Post();
    // The norm for removed straw is 45, and the deposition of 15 still comes on top.
    EXPECT_EQ(d.FieldByName("f_rnd_afgr_kvaelsstofbalance").AsInteger(), 60);
    EXPECT_EQ(d.FieldByName("f_rnd_niveau").AsInteger(), 1);
    EXPECT_EQ(d.FieldByName("lf_rnd_afgroede").AsString(), "Vårbyg");
    d.Edit();
    d.FieldByName("f_rnd_afgroede_2_termin").SetAsBoolean(true);
    d.Post();
    EXPECT_EQ(d.FieldByName("f_rnd_afgr_kvaelsstofbalance").AsInteger(), 45);
    // No main crop left: no area to spread the rotation's surplus over.
    EXPECT_DOUBLE_EQ(Stored("f_rek_sum_dyrket_areal_ha").AsFloat(), 0);
    // The result is 0 and not NULL, because the cultivated area of 10 ha is still there to divide
    // by.
    EXPECT_EQ(Farm().AsInt(), 0);
}

TEST_F(ReferenceFigures, LossesInStableAndStorageCountOnTheFarmAndFieldLossesOnBoth) {
    AddLine(Barley, 100);
    ref->SaetDyrketAreal(100);
    ref->SaetStaldLagertab(500, 50, 0);
    // The 500 kg over 100 ha add 5 to the farm's 76; the field figure leaves stable and storage
    // out.
    EXPECT_EQ(Farm().AsInt(), 81);
    EXPECT_EQ(Field().AsInt(), 76);
    EXPECT_DOUBLE_EQ(Stored("f_rek_staldlagertab_kg_n_pr_de").AsFloat(), 10);
    EXPECT_DOUBLE_EQ(Stored("f_rek_antal_de_besaet").AsFloat(), 50);
    // Own manure 200 kg and bought 300 kg lost in the field, 100 kg taken off for the manure sold.
    ref->SaetStaldLagertab(500, 50, 200);
    ref->SaetMarktabIndkoebtOrg(300);
    ref->SaetMarktabSolgt(100);
    // The field losses are 200 + 300 - 100 = 400 kg, or 4 per ha; with the 5 from stable and
    // storage the farm reaches 85.
    EXPECT_EQ(Farm().AsInt(), 85);
    EXPECT_EQ(Field().AsInt(), 80);
    // A herd without DE gives no loss per DE; the manure areas' own figures take over when wired.
    ref->SaetStaldLagertab(500, 0, 200);
    EXPECT_DOUBLE_EQ(Stored("f_rek_staldlagertab_kg_n_pr_de").AsFloat(), 0);
    ref->Neighbours.MarktabIndkoebtGoedning = [] { return 0.0; };
    ref->Neighbours.MarktabSolgtGoedning = [] { return 500.0; };
    // Wiring the neighbours recomputes nothing by itself, so the same area is handed over again to
    // set it off.
    ref->SaetDyrketAreal(100);
    // The field losses are now 200 + 0 - 500 = -300 kg, so the field falls to 76 - 3 = 73 and the
    // farm to 76 + 5 - 3 = 78.
    EXPECT_EQ(Farm().AsInt(), 78);
    EXPECT_EQ(Field().AsInt(), 73);
    EXPECT_DOUBLE_EQ(Stored("f_rek_marktab_solgt_husdyr").AsFloat(), 500);
}

TEST_F(ReferenceFigures, WithoutClimateAreaOrNormAMainCropHasTheDepositionAloneAndASecondCropNothing) {
    struct Case {
        const char* what;
        int municipality;
        int crop;
    };
    // The second case goes back to a municipality with a climate area, so that the missing norm is
    // the only cause left.
    for (const Case& c : {Case{"municipality without climate area", NoClimate, Barley},
                          Case{"crop without a norm", Climate2, NoNormCrop}}) {
        Exec(dbEvEjendom, "UPDATE tbl_medlem SET f_med_kom_id = :p1", {Variant::Int(c.municipality)});
        norms->dmNormerAndet.NormKommune.cds.Close();
        EXPECT_EQ(AddLine(c.crop, 5), 15) << c.what;
        EXPECT_EQ(AddLine(c.crop, 5, true), 0) << c.what;
    }
}

TEST_F(ReferenceFigures, ACultivatedAreaOfZeroOrMissingLeavesBothFiguresEmpty) {
    AddLine(Barley, 10);
    ref->SaetDyrketAreal(10);
    ASSERT_EQ(Farm().AsInt(), 76);
    // The negative area comes last on purpose: it is stored as NULL, which is checked after the
    // loop, while 0 would be stored as 0.
    for (double area : {0.0, -1e125}) {
        ref->SaetDyrketAreal(area);
        EXPECT_TRUE(Farm().IsNull()) << area;
        EXPECT_TRUE(Field().IsNull()) << area;
    }
    EXPECT_TRUE(Stored("f_rek_areal_dyrket").IsNull());
    // Repeated recomputations keep to one row for the period.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_reftal_kons").AsInt(), 1);
}

TEST_F(ReferenceFigures, AFailedRecomputationStoresNothingAndKeepsTheOldTotals) {
    AddLine(Barley, 10);
    ref->SaetDyrketAreal(10);
    // This is the last figure in the list of ComputeKons, so the failure comes after the others
    // have been worked out.
    ref->OnKonsFigure = [](const std::string& field) {
        if (field == "f_rek_n_oversk_mark_kg_pr_ha") {
            throw EDatabaseError("brudt");
        }
    };
    EXPECT_THROW(ref->SaetDyrketAreal(20), std::exception);
    EXPECT_THROW(ref->SaetStaldLagertab(1000, 10, 0), std::exception);
    EXPECT_DOUBLE_EQ(Stored("f_rek_areal_dyrket").AsFloat(), 10);
    EXPECT_TRUE(Stored("f_rek_staldlagertab").IsNull());
    EXPECT_EQ(Farm().AsInt(), 76);
    // The refused figures are not taken up by the next recomputation.
    ref->OnKonsFigure = nullptr;
    // Handing over an unrelated figure recomputes from what is stored. Had the refused 1000 kg
    // stayed pending, the farm would be 76 + 1000 / 10 = 176; a leftover area of 20 would show
    // only in the stored area, as 76 does not depend on it without losses.
    ref->SaetMarktabSolgt(0);
    EXPECT_EQ(Farm().AsInt(), 76);
    EXPECT_DOUBLE_EQ(Stored("f_rek_areal_dyrket").AsFloat(), 10);
}

TEST_F(ReferenceFigures, ALineNeedsCropAndNormGroup) {
    TClientDataSet& d = ref->cdsReferencetalNOverskudDetail;
    d.Open();
    d.Append();
    d.FieldByName("f_rnd_gdn_id").SetAsInteger(Group);
    EXPECT_THROW(d.Post(), EDatabaseError);
    d.FieldByName("f_rnd_gna_id").SetAsInteger(Barley);
    // The refused line is still being inserted, so the same record now tries the opposite gap, a
    // crop without a group.
    d.FieldByName("f_rnd_gdn_id").Clear();
    EXPECT_THROW(d.Post(), EDatabaseError);
    d.Cancel();
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_reftal_n_overskud_detail").AsInt(), 0);
}

TEST_F(ReferenceFigures, TypedFiguresAreStoredAtOnceAndThePeriodsRowsGoWithIt) {
    TClientDataSet& o = ref->cdsReferencetalOevrigeNaeringsstoffer;
    o.Open();
    o.Append();
    o.FieldByName("f_rod_p_overskud_kg_pr_ha").SetAsInteger(12);
    o.FieldByName("f_rod_cu_overskud_kg_pr_ha").SetAsFloat(0.25);
    o.Post();
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT f_rod_p_overskud_kg_pr_ha FROM tbl_reftal_oevrige_ns_detail").AsInt(), 12);
    AddLine(Barley, 10);
    ref->SaetDyrketAreal(10);
    o.Close();
    ref->cdsReferencetalNOverskudDetail.Close();
    ref->cdsReferencetalKons.Close();
    // Each of the three tables has a row by now, from the typed figures, the crop line and the
    // totals, so the zero counts below show that this one call clears them all.
    ref->SletPeriode(period1);
    for (const char* table : {"tbl_reftal_n_overskud_detail", "tbl_reftal_kons", "tbl_reftal_oevrige_ns_detail"}) {
        EXPECT_EQ(Scalar(dbEvEjendom, std::string("SELECT COUNT(*) FROM ") + table).AsInt(), 0) << table;
    }
}

} // namespace
} // namespace kv
