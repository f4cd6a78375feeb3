/*
 * Runs the area, deposition, other-water and irrigation modules against the fixture's database and
 * checks the figures that end up in its tables. Rows are typed and posted through a module's
 * client datasets, and the totals this produces are read back by plain SQL, so a figure held only
 * in memory does not pass. The cultivated area is the shared input: the area module holds it, and
 * the deposition and other-water figures per hectare are computed from it. The session's current
 * period decides which rows are read, so a test that changes period reads other rows from then on.
 * The last four tests drive the same area module through TArealBalance, the logic behind the area
 * edits.
 */
#include "evledger/registration/dm_areal_og_produktion.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/areal_balance.h"
#include "evledger/registration/dm_deposition_vanding.h"
#include "evledger/registration/dm_vand_markvanding.h"
#include "evledger/registration/dm_vand_stald_mark.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/dataset/database_error.h"
#include "platform/date_time.h"

namespace kv {
namespace {

constexpr int Barley = 100000001;
constexpr int Grass = 100000002;
// The soil ids repeat the crop ids without clashing, since they are keys of another norm table.
constexpr int Jb4 = 100000001;
constexpr int Jb6 = 100000002;

// Records what the areas hand on; counts the livestock units it is told to.
struct StubHandoff : TFieldAreaHandoff {
    // Calls are collected in lists and not just the last value, so that a test can show that no
    // call came, or that no second one did.
    void BeregnDEPrHa(double harmony) override { harmonies.push_back(harmony); }
    void SaetDyrketAreal(double area) override { cultivated.push_back(area); }
    double AntalDE() override { return de; }
    std::vector<double> harmonies, cultivated;
    // Zero livestock units is the default, so the water per livestock unit stays 0 unless a test
    // sets this before it posts a water line.
    double de = 0;
};

// Fixture with the modules wired to each other as in use, except for the livestock side, which is
// the stub. AreaPageActive is left unset, so closing the area row hands nothing on until a test
// sets it.
class FieldAreas : public RegistrationFixture {
protected:
    // The order matters: the norms must be there before the modules that take them, and the area
    // module before deposition and other water, which are given a reference to it. The link back
    // from the area to those two can only be made by Connect once both exist.
    void SetUp() override {
        RegistrationFixture::SetUp();
        AddNorm("tbl_norm_afgroeder", "afg", Barley, {{"f_afg_afgroede", Variant::Text("Vårbyg")},
                                                      {"f_afg_enh_id", Variant::Int(1)}});
        // The unit id 7 differs from barley's 1, so a crop line showing 7 must have taken it from
        // this norm. The quotes and Danish letters in the name have to come through unchanged.
        AddNorm("tbl_norm_afgroeder", "afg", Grass, {{"f_afg_afgroede", Variant::Text("Græs \"kløver\"")},
                                                     {"f_afg_enh_id", Variant::Int(7)}});
        AddNorm("tbl_norm_jordtype", "jrd", Jb4, {{"f_jrd_jb_nr", Variant::Int(4)},
                                                  {"f_jrd_jordtype", Variant::Text("Lerblandet sandjord")}});
        // The start date of 2010 keeps this soil type out of the period the soil test works in,
        // whereas Jb4 is given no date of its own.
        AddNorm("tbl_norm_jordtype", "jrd", Jb6, {{"f_jrd_jb_nr", Variant::Int(6)},
                                                  {"f_jrd_jordtype", Variant::Text("Sandblandet lerjord")}},
                EncodeDate(2010, 1, 1));
        AddWaterAndDepositionNorms();
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        area = std::make_unique<TdmArealOgProduktion>(dbEvEjendom, session, norms->dmNormerAfgroeder,
                                                      norms->dmNormerAndet);
        deposition = std::make_unique<TdmDepositionVanding>(dbEvEjendom, session, *area, norms->dmNormerAfgroeder,
                                                            norms->dmNormerAndet);
        water = std::make_unique<TdmVandStaldMark>(dbEvEjendom, session, *area, handoff);
        irrigation = std::make_unique<TdmVandMarkvanding>(dbEvEjendom, session);
        area->Connect(deposition.get(), water.get(), &handoff);
    }
    // Takes the modules down in the reverse order of building, so that deposition and other water
    // are gone before the area module they refer to. The norms stay until the fixture object
    // itself is destroyed.
    void TearDown() override {
        irrigation.reset();
        water.reset();
        deposition.reset();
        area.reset();
    }
    // Opens the area row if needed and leaves it open. A test that needs the row closed, for the
    // handing on or before a change of period, must close it itself. An empty Variant clears the
    // field.
    void SetArea(const std::string& field, Variant value) {
        TClientDataSet& a = area->cdsAreal;
        if (!a.Active()) {
            a.Open();
        }
        // The conditional is used for its side effect: the first call appends the period's row and
        // later ones edit it, so repeated calls fill one row instead of adding more.
        a.IsEmpty() ? a.Append() : a.Edit();
        a.FieldByName(field).SetValue(value);
        a.Post();
    }
    // There is no WHERE, so the municipality is set on every member row; an empty Variant takes it
    // away.
    void Member(Variant municipality) {
        Exec(dbEvEjendom, "UPDATE tbl_medlem SET f_med_kom_id = :p1", {municipality});
    }
    // Reads the database and not the client dataset, for the period that is current at the moment
    // of the call: after UsePeriod the same call looks at another row. Table and column names are
    // joined into the SQL text, so only literals belong here; the period goes in as a parameter.
    Variant Stored(const std::string& table, const std::string& column, const std::string& per) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM " + table + " WHERE " + per + " = :p1",
                      {Variant::Int(session.CurrentPeriodId)});
    }
    // Counts over all periods and members, unlike Stored.
    int64_t Count(const std::string& table) { return Scalar(dbEvEjendom, "SELECT COUNT(*) FROM " + table).AsInt(); }
    // Expects the detail dataset to be open already. Posting the line is what makes the totals row
    // follow, so area and livestock units must be in place before the call. The apostrophes in the
    // meter name have to survive the storing.
    void WaterLine(Variant field, Variant stable = Variant()) {
        TClientDataSet& d = water->cdsVandOevrigtDetail;
        d.Append();
        d.FieldByName("f_vod_vandmaaler").SetAsString("Måler 'nord'");
        d.FieldByName("f_vod_vandforbrug_mark_m3").SetValue(field);
        d.FieldByName("f_vod_vandforbrug_stald_m3").SetValue(stable);
        d.Post();
    }
    // Adds one irrigation line to an open detail dataset. When the post is refused the exception
    // passes through and the line stays in insert state.
    void Plant(Variant m3, Variant ha) {
        TClientDataSet& d = irrigation->cdsMarkvandingDetail;
        d.Append();
        d.FieldByName("f_vmd_anlaeg").SetAsString("Boring 1");
        d.FieldByName("f_vmd_vand_til_markvanding_m3").SetValue(m3);
        d.FieldByName("f_vmd_vandet_areal_akt_aar_ha").SetValue(ha);
        d.Post();
    }

    // The stub and the norms are declared before the modules that refer to them, and members are
    // destroyed in reverse order, so both outlive those modules.
    StubHandoff handoff;
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmArealOgProduktion> area;
    std::unique_ptr<TdmDepositionVanding> deposition;
    std::unique_ptr<TdmVandStaldMark> water;
    std::unique_ptr<TdmVandMarkvanding> irrigation;
};

// The kg figure is the one stored; the twins are that figure divided by 100 and by 1000. A typed
// twin first sets the kg and through it the other twin: 70 hkg gives 7000 kg and so 7 t, and 8 t
// gives 8000 kg and so 80 hkg.
TEST_F(FieldAreas, TheYieldIsKeptInKgAndShownInHkgAndTonAndEitherTwinSetsIt) {
    TClientDataSet& c = area->cdsAfgroeder;
    c.Open();
    c.Append();
    c.FieldByName("f_agr_afg_id").SetAsInteger(Grass);
    EXPECT_EQ(c.FieldByName("f_agr_enhed").AsInteger(), 7);
    EXPECT_EQ(c.FieldByName("lf_agr_afgroede").AsString(), "Græs \"kløver\"");
    c.FieldByName("f_agr_udbytte_kg_el_fe_pr_ha").SetAsFloat(6500);
    EXPECT_DOUBLE_EQ(c.FieldByName("cf_agr_udbytte_kg_el_fe_pr_ha_100").AsFloat(), 65);
    EXPECT_DOUBLE_EQ(c.FieldByName("cf_agr_udbytte_kg_el_fe_pr_ha_1000").AsFloat(), 6.5);
    c.FieldByName("cf_agr_udbytte_kg_el_fe_pr_ha_100").SetAsFloat(70);
    EXPECT_DOUBLE_EQ(c.FieldByName("f_agr_udbytte_kg_el_fe_pr_ha").AsFloat(), 7000);
    EXPECT_DOUBLE_EQ(c.FieldByName("cf_agr_udbytte_kg_el_fe_pr_ha_1000").AsFloat(), 7);
    c.FieldByName("cf_agr_udbytte_kg_el_fe_pr_ha_1000").SetAsFloat(8);
    EXPECT_DOUBLE_EQ(c.FieldByName("f_agr_udbytte_kg_el_fe_pr_ha").AsFloat(), 8000);
    EXPECT_DOUBLE_EQ(c.FieldByName("cf_agr_udbytte_kg_el_fe_pr_ha_100").AsFloat(), 80);
    c.Post();
    EXPECT_DOUBLE_EQ(Stored("tbl_afgroeder", "f_agr_udbytte_kg_el_fe_pr_ha", "f_agr_per_id").AsFloat(), 8000);
    EXPECT_EQ(Stored("tbl_afgroeder", "f_agr_enhed", "f_agr_per_id").AsInt(), 7);
    // Clearing either twin empties all three.
    for (const char* twin : {"cf_agr_udbytte_kg_el_fe_pr_ha_100", "cf_agr_udbytte_kg_el_fe_pr_ha_1000"}) {
        // The yield is filled in again because the round before cleared it. The area of 3 ha keeps
        // the line valid: with the yield emptied and no area, the post would be refused.
        c.Edit();
        c.FieldByName("f_agr_udbytte_kg_el_fe_pr_ha").SetAsFloat(6500);
        c.FieldByName("f_agr_areal_ha").SetAsFloat(3);
        c.FieldByName(twin).Clear();
        EXPECT_TRUE(c.FieldByName("f_agr_udbytte_kg_el_fe_pr_ha").IsNull()) << twin;
        EXPECT_TRUE(c.FieldByName("cf_agr_udbytte_kg_el_fe_pr_ha_100").IsNull()) << twin;
        EXPECT_TRUE(c.FieldByName("cf_agr_udbytte_kg_el_fe_pr_ha_1000").IsNull()) << twin;
        c.Post();
    }
    EXPECT_TRUE(Stored("tbl_afgroeder", "f_agr_udbytte_kg_el_fe_pr_ha", "f_agr_per_id").IsNull());
}

TEST_F(FieldAreas, ACropLineNeedsACropAndAnAreaOrAYield) {
    TClientDataSet& c = area->cdsAfgroeder;
    c.Open();
    c.Append();
    c.FieldByName("f_agr_afg_id").SetAsInteger(Barley);
    // A refused post leaves the line open with its values, so adding a yield below completes this
    // same line. The reason is read from the area field's constraint message.
    try {
        c.Post();
        FAIL() << "stored";
    } catch (const EDatabaseError&) {
    }
    EXPECT_EQ(c.FieldByName("f_agr_areal_ha").ConstraintErrorMessage, TdmArealOgProduktion::NoAreaOrYieldMessage);
    c.FieldByName("f_agr_udbytte_kg_el_fe_pr_ha").SetAsFloat(5000);
    c.Post();
    c.Append();
    c.FieldByName("f_agr_afg_id").SetAsInteger(Barley);
    c.FieldByName("f_agr_areal_ha").SetAsFloat(12.5);
    c.Post();
    // An area alone is not enough: the crop is missing, so the line is refused. Cancel drops it,
    // which leaves the yield-only line and the area-only line to be counted.
    c.Append();
    c.FieldByName("f_agr_areal_ha").SetAsFloat(1);
    EXPECT_THROW(c.Post(), EDatabaseError);
    c.Cancel();
    EXPECT_EQ(Count("tbl_afgroeder"), 2);
}

TEST_F(FieldAreas, ASoilLineCopiesTheNameOfAPeriodsSoilTypeOnly) {
    TClientDataSet& j = area->cdsJordtype;
    j.Open();
    j.Append();
    j.FieldByName("f_jrt_jrd_id").SetAsInteger(Jb4);
    EXPECT_EQ(j.FieldByName("f_jrt_jordtype").AsString(), "Lerblandet sandjord");
    EXPECT_EQ(j.FieldByName("lf_jrt_jbnr").AsInteger(), 4);
    // The soil type is chosen but the hectares are still empty, so the line is refused and then
    // completed and posted once they are typed.
    EXPECT_THROW(j.Post(), EDatabaseError);
    j.FieldByName("f_jrt_antal_ha").SetAsFloat(40);
    j.Post();
    // JB 6 starts after the period.
    j.Append();
    // The id itself is accepted; only the name is not copied, as the lookup offers just the soil
    // types valid in the period.
    j.FieldByName("f_jrt_jrd_id").SetAsInteger(Jb6);
    EXPECT_TRUE(j.FieldByName("f_jrt_jordtype").IsNull());
    j.Cancel();
    // The name is stored in the soil line itself, not merely looked up for display.
    EXPECT_EQ(Stored("tbl_jordtype", "f_jrt_jordtype", "f_jrt_per_id").AsString(), "Lerblandet sandjord");
}

// Closing the area row has three outcomes here: nothing is handed on while AreaPageActive is
// unset, everything is handed on from the active page, and nothing again when the period has
// changed between opening and closing.
TEST_F(FieldAreas, ClosingTheAreaRowHandsTheAreasOnOnlyFromTheAreaPage) {
    Member(Variant::Int(100000001));
    water->cdsVandOevrigtDetail.Open();
    // The water is entered before there is any area, so its figure per hectare is stored as 0.
    // That 0 is what later shows whether the closing had an effect.
    WaterLine(Variant::Int(1234));
    water->cdsVandOevrigtDetail.Close();
    water->cdsVandOevrigtKons.Close();
    SetArea("f_are_dyrket_ha", Variant::Float(100));
    SetArea("f_are_harmoniareal", Variant::Float(80));
    EXPECT_DOUBLE_EQ(area->DyrketArealOf(session.CurrentPeriodId), 100);
    // The report closes the row: nothing is handed on.
    area->cdsAreal.Close();
    EXPECT_TRUE(handoff.harmonies.empty());
    EXPECT_DOUBLE_EQ(Stored("tbl_vand_oevrigt_kons", "f_vok_vandforb_mark_m3_pr_ha", "f_vok_per_id").AsFloat(), 0);
    bool pageActive = true;
    area->AreaPageActive = [&] { return pageActive; };
    area->cdsAreal.Open();
    area->cdsAreal.Close();
    // The harmony area goes to the livestock units and the cultivated area to the reference
    // figures. The water total is recomputed from stored lines although its datasets are closed:
    // 1234 m3 / 100 ha = 12.34, kept as 12.3. Deposition becomes 100 ha x 15 kg = 1500.
    EXPECT_EQ(handoff.harmonies, std::vector<double>{80});
    EXPECT_EQ(handoff.cultivated, std::vector<double>{100});
    EXPECT_DOUBLE_EQ(Stored("tbl_vand_oevrigt_kons", "f_vok_vandforb_mark_m3_pr_ha", "f_vok_per_id").AsFloat(), 12.3);
    EXPECT_EQ(Stored("tbl_vanding_kons", "f_vak_deposition_n", "f_vak_per_id").AsInt(), 1500);
    // The recomputation must not leave the water lines open behind it.
    EXPECT_FALSE(water->cdsVandOevrigtDetail.Active());
    // Closed after the user chose another period, the row's areas reach no total of that period.
    area->cdsAreal.Open();
    const int p2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    UsePeriod(p2);
    area->cdsAreal.Close();
    // Still the one call from the earlier closing; the new period has not received a deposition
    // total either.
    EXPECT_EQ(handoff.harmonies.size(), 1u);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_vanding_kons WHERE f_vak_per_id = :p1", {Variant::Int(p2)})
                  .AsInt(),
              0);
}

TEST_F(FieldAreas, OtherWaterPerHectareAndPerLivestockUnit) {
    SetArea("f_are_dyrket_ha", Variant::Float(100));
    area->cdsAreal.Close();
    handoff.de = 40;
    TClientDataSet& d = water->cdsVandOevrigtDetail;
    d.Open();
    water->cdsVandOevrigtKons.Open();
    WaterLine(Variant::Int(1234), Variant::Int(1000));
    EXPECT_DOUBLE_EQ(Stored("tbl_vand_oevrigt_kons", "f_vok_vandforb_mark_m3_pr_ha", "f_vok_per_id").AsFloat(), 12.3);
    EXPECT_DOUBLE_EQ(Stored("tbl_vand_oevrigt_kons", "f_vok_vandforb_stald_m3_pr_de", "f_vok_per_id").AsFloat(), 25);
    d.First();
    d.Edit();
    d.FieldByName("f_vod_vandforbrug_mark_m3").SetAsInteger(1236);
    d.Post();
    EXPECT_DOUBLE_EQ(Stored("tbl_vand_oevrigt_kons", "f_vok_vandforb_mark_m3_pr_ha", "f_vok_per_id").AsFloat(), 12.4);
    EXPECT_EQ(Stored("tbl_vand_oevrigt_kons", "f_vok_vandforb_mark_m3", "f_vok_per_id").AsInt(), 1236);
    // The last line gone leaves zeros, not the old totals.
    d.Delete();
    EXPECT_EQ(Stored("tbl_vand_oevrigt_kons", "f_vok_vandforb_mark_m3", "f_vok_per_id").AsInt(), 0);
    EXPECT_DOUBLE_EQ(Stored("tbl_vand_oevrigt_kons", "f_vok_vandforb_mark_m3_pr_ha", "f_vok_per_id").AsFloat(), 0);
    // The totals row is updated in place through insert, edit and delete, never doubled and not
    // removed with the last line.
    EXPECT_EQ(Count("tbl_vand_oevrigt_kons"), 1);
}

// Both divisors are 0 here. The figures per unit become 0 instead of failing, and the plain total
// of 300 m3 is stored all the same.
TEST_F(FieldAreas, OtherWaterWithoutAreaRowOrLivestockGivesZeroPerHectareAndPerUnit) {
    water->cdsVandOevrigtDetail.Open();
    WaterLine(Variant::Int(500), Variant::Int(300));
    EXPECT_DOUBLE_EQ(Stored("tbl_vand_oevrigt_kons", "f_vok_vandforb_mark_m3_pr_ha", "f_vok_per_id").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(Stored("tbl_vand_oevrigt_kons", "f_vok_vandforb_stald_m3_pr_de", "f_vok_per_id").AsFloat(), 0);
    EXPECT_EQ(Stored("tbl_vand_oevrigt_kons", "f_vok_vandforb_stald_m3", "f_vok_per_id").AsInt(), 300);
}

TEST_F(FieldAreas, IrrigationInCubicMetresAndMillimetresPerHectare) {
    irrigation->cdsMarkvandingDetail.Open();
    irrigation->cdsMarkvandingKons.Open();
    Plant(Variant::Int(12000), Variant::Float(20));
    Plant(Variant::Int(3000), Variant::Float(10));
    EXPECT_EQ(Stored("tbl_vand_kons", "f_vnk_markvand_m3", "f_vnk_per_id").AsInt(), 15000);
    // The depth comes from the sums, not from an average of the lines: 15000 m3 / 30 ha = 500 m3
    // per ha, and 10 m3 per ha is 1 mm, so 50 mm. The lines alone would give 60 and 30 mm, with a
    // mean of 45.
    EXPECT_EQ(Stored("tbl_vand_kons", "f_vnk_markvand_mm_pr_ha", "f_vnk_per_id").AsInt(), 50);
    EXPECT_TRUE(Stored("tbl_vand_kons", "f_vnk_vandforb_3_aars_gns_m3", "f_vnk_per_id").IsNull());
    // Irrigated areas of 0 or empty: no division, 0 mm.
    TClientDataSet& d = irrigation->cdsMarkvandingDetail;
    // The depth is checked only after the whole pass, since as long as one line still has an area
    // there is something to divide by. The second pass replaces the zeros with empty values.
    for (Variant ha : {Variant::Float(0), Variant()}) {
        for (d.First(); !d.Eof(); d.Next()) {
            d.Edit();
            d.FieldByName("f_vmd_vandet_areal_akt_aar_ha").SetValue(ha);
            d.Post();
        }
        EXPECT_EQ(Stored("tbl_vand_kons", "f_vnk_markvand_mm_pr_ha", "f_vnk_per_id").AsInt(), 0);
    }
    // Deletes from the front until nothing is left; the totals row must then remain, with 0 in it.
    while (!d.IsEmpty()) {
        d.First();
        d.Delete();
    }
    EXPECT_EQ(Stored("tbl_vand_kons", "f_vnk_markvand_m3", "f_vnk_per_id").AsInt(), 0);
    EXPECT_EQ(Count("tbl_vand_kons"), 1);
}

// The average needs the current period and two earlier ones with stored totals: (12000 + 10000 +
// 15000) / 3 = 12333.3, stored as 12333. With fewer it stays empty rather than being averaged over
// what there is.
TEST_F(FieldAreas, TheThreeYearAverageTakesTheTwoEarlierPeriodsStoredTotals) {
    const int p2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31));
    const int p3 = AddPeriod(EncodeDate(2006, 1, 1), EncodeDate(2006, 12, 31));
    // Only a totals row is inserted, without lines, so the average must be reading the stored
    // totals.
    Exec(dbEvEjendom, "INSERT INTO tbl_vand_kons (f_vnk_per_id, f_vnk_markvand_m3) VALUES (:p1, 12000)",
         {Variant::Int(period1)});
    // Only one earlier period with totals: no average.
    UsePeriod(p2);
    irrigation->cdsMarkvandingDetail.Open();
    Plant(Variant::Int(10000), Variant::Float(10));
    EXPECT_TRUE(Stored("tbl_vand_kons", "f_vnk_vandforb_3_aars_gns_m3", "f_vnk_per_id").IsNull());
    irrigation->cdsMarkvandingDetail.Close();
    // The first entry of the third period already has its average.
    UsePeriod(p3);
    irrigation->cdsMarkvandingDetail.Open();
    Plant(Variant::Int(15000), Variant::Float(10));
    EXPECT_EQ(Stored("tbl_vand_kons", "f_vnk_vandforb_3_aars_gns_m3", "f_vnk_per_id").AsInt(), 12333);
    irrigation->cdsMarkvandingDetail.Close();
    // Another member's periods do not count.
    Exec(dbEvEjendom, "INSERT INTO tbl_medlem (f_med_id) VALUES (2)");
    Exec(dbEvEjendom, "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut) "
                      "VALUES (2, :p1, :p2)",
         {Variant::Date(EncodeDate(2006, 2, 1)), Variant::Date(EncodeDate(2006, 6, 30))});
    // The sum of the two earlier periods, 12000 + 10000; the current period's 15000 is not part of
    // it.
    EXPECT_DOUBLE_EQ(irrigation->PreviousIrrigation(), 22000);
    // The period deletion takes the irrigation rows of its period only.
    irrigation->SletPeriode(p3);
    // Of the lines in the second and third period one is left, and of the three totals rows the
    // two earlier ones.
    EXPECT_EQ(Count("tbl_vand_markvanding_detail"), 1);
    EXPECT_EQ(Count("tbl_vand_kons"), 2);
}

// A line and its totals are stored together or not at all. The hook raises an error while the
// totals are computed, after a first line has gone through normally.
TEST_F(FieldAreas, ARefusedIrrigationTotalStoresNeitherLineNorTotals) {
    irrigation->cdsMarkvandingDetail.Open();
    Plant(Variant::Int(1000), Variant::Float(10));
    irrigation->OnKonsFigure = [](const std::string& field) {
        if (field == "f_vnk_markvand_mm_pr_ha") {
            throw EDatabaseError("Totalen kunne ikke beregnes");
        }
    };
    EXPECT_THROW(Plant(Variant::Int(2000), Variant::Float(10)), EDatabaseError);
    // The second line is undone as well: one line, and a total of 1000 and not 3000. The dataset
    // stays in insert state, so the typed line is not lost and can be posted again.
    EXPECT_EQ(Count("tbl_vand_markvanding_detail"), 1);
    EXPECT_EQ(Stored("tbl_vand_kons", "f_vnk_markvand_m3", "f_vnk_per_id").AsInt(), 1000);
    EXPECT_EQ(irrigation->cdsMarkvandingDetail.State(), TDataSetState::dsInsert);
}

// Follows the deposition through its inputs: the cultivated area, the rates per hectare and the
// member's municipality, which supplies the basic rates. The irrigation figures beside them depend
// on the irrigation lines alone.
TEST_F(FieldAreas, DepositionFollowsTheCultivatedAreaAndIrrigationWaterItsContents) {
    Member(Variant::Int(100000001));
    SetArea("f_are_dyrket_ha", Variant::Float(123.4));
    // The area row's opening gave the period its deposition row from the municipality.
    EXPECT_EQ(Stored("tbl_deposition", "f_ded_kg_n_pr_ha", "f_ded_per_id").AsInt(), 15);
    // 123.4 ha x 15 kg = 1851 kg. The irrigation figures in the same row are 0 and not empty while
    // there are no lines.
    EXPECT_EQ(Stored("tbl_vanding_kons", "f_vak_deposition_n", "f_vak_per_id").AsInt(), 1851);
    EXPECT_EQ(Stored("tbl_vanding_kons", "f_vak_deposition_s", "f_vak_per_id").AsInt(), 1111);
    EXPECT_EQ(Stored("tbl_vanding_kons", "f_vak_vanding_kg_n", "f_vak_per_id").AsInt(), 0);
    TClientDataSet& d = deposition->cdsVandingDetail;
    d.Open();
    d.Append();
    // A new line comes with its nitrogen content filled in. One mg per litre is one gram per m3,
    // so 20000 m3 x 10.8 g = 216000 g, or 216 kg.
    EXPECT_DOUBLE_EQ(d.FieldByName("f_vad_mg_n_pr_l").AsFloat(), 10.8);
    d.FieldByName("f_vad_vandmaengde_m3").SetAsInteger(20000);
    d.Post();
    EXPECT_EQ(Stored("tbl_vanding_kons", "f_vak_vanding_kg_n", "f_vak_per_id").AsInt(), 216);
    EXPECT_EQ(Stored("tbl_vanding_kons", "f_vak_vanding_kg_s", "f_vak_per_id").AsInt(), 300);
    // An empty or zero cultivated area gives no deposition.
    for (Variant ha : {Variant::Float(0), Variant()}) {
        SetArea("f_are_dyrket_ha", ha);
        EXPECT_EQ(Stored("tbl_vanding_kons", "f_vak_deposition_n", "f_vak_per_id").AsInt(), 0);
    }
    // A negative area is not kept as given: the period's cultivated area reads 0. The following
    // call with 10 ha gives 10 x 15 = 150, so the figure recovers at the next valid area.
    deposition->SaetDyrketAreal(-1e125);
    EXPECT_DOUBLE_EQ(area->DyrketArealOf(session.CurrentPeriodId), 0);
    deposition->SaetDyrketAreal(10);
    EXPECT_EQ(Stored("tbl_vanding_kons", "f_vak_deposition_n", "f_vak_per_id").AsInt(), 150);
    // Typed rates, then the municipality's again.
    TClientDataSet& r = deposition->cdsDeposition;
    r.Edit();
    // The typed rate counts at once, 10 ha x 20 = 200. The action then overwrites it with the
    // municipality's 15, giving 150 again, and returns true because a norm was found.
    r.FieldByName("f_ded_kg_n_pr_ha").SetAsInteger(20);
    r.Post();
    EXPECT_EQ(Stored("tbl_vanding_kons", "f_vak_deposition_n", "f_vak_per_id").AsInt(), 200);
    EXPECT_TRUE(deposition->actBasisVaerdiDeposition());
    EXPECT_EQ(Stored("tbl_deposition", "f_ded_kg_n_pr_ha", "f_ded_per_id").AsInt(), 15);
    EXPECT_EQ(Stored("tbl_vanding_kons", "f_vak_deposition_n", "f_vak_per_id").AsInt(), 150);
    // The lines gone, the irrigation figures are 0.
    d.First();
    d.Delete();
    EXPECT_EQ(Stored("tbl_vanding_kons", "f_vak_vanding_kg_n", "f_vak_per_id").AsInt(), 0);
    deposition->SletPeriode(period1);
    // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
    EXPECT_EQ(Count("tbl_deposition") + Count("tbl_vanding_kons") + Count("tbl_vanding_detail"), 0);
}

// A missing municipality and one without a norm end alike: no deposition row, a stored nitrogen
// total of 0, and false from the action that fetches the basic rates.
TEST_F(FieldAreas, AMemberWithoutMunicipalityOrNormGetsNoDepositionRow) {
    for (Variant municipality : {Variant(), Variant::Int(77)}) {
        Member(municipality);
        SetArea("f_are_dyrket_ha", Variant::Float(50));
        EXPECT_EQ(Count("tbl_deposition"), 0);
        EXPECT_EQ(Stored("tbl_vanding_kons", "f_vak_deposition_n", "f_vak_per_id").AsInt(), 0);
        EXPECT_FALSE(deposition->actBasisVaerdiDeposition());
        // The deposition row is sought when the area row opens, so the row must be closed for the
        // next municipality to be tried.
        area->cdsAreal.Close();
    }
}

TEST_F(FieldAreas, SletPeriodeTakesTheAreaRowsOfItsPeriodOnly) {
    const int p2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31));
    for (int p : {period1, p2}) {
        // Bare rows with nothing but a period id are inserted by SQL, as the datasets would
        // refuse, for instance, a crop line without a crop.
        for (const char* sql : {"INSERT INTO tbl_areal (f_are_per_id) VALUES (:p1)",
                                "INSERT INTO tbl_vandet_areal (f_vaa_per_id) VALUES (:p1)",
                                "INSERT INTO tbl_afgroeder (f_agr_per_id) VALUES (:p1)",
                                "INSERT INTO tbl_husdyr (f_hus_per_id) VALUES (:p1)",
                                "INSERT INTO tbl_omraadeudpegning (f_udp_per_id) VALUES (:p1)",
                                "INSERT INTO tbl_jordtype (f_jrt_per_id) VALUES (:p1)",
                                "INSERT INTO tbl_vand_oevrigt_detail (f_vod_per_id) VALUES (:p1)",
                                "INSERT INTO tbl_vand_oevrigt_kons (f_vok_per_id) VALUES (:p1)"}) {
            Exec(dbEvEjendom, sql, {Variant::Int(p)});
        }
    }
    // The two modules each clear their own tables: the first six belong to the area module, the
    // last two to the other water. One of two rows must be left in each.
    area->SletPeriode(p2);
    water->SletPeriode(p2);
    for (const char* t : {"tbl_areal", "tbl_vandet_areal", "tbl_afgroeder", "tbl_husdyr", "tbl_omraadeudpegning",
                          "tbl_jordtype", "tbl_vand_oevrigt_detail", "tbl_vand_oevrigt_kons"}) {
        EXPECT_EQ(Count(t), 1) << t;
    }
}

TEST_F(FieldAreas, ThePrintRowsAreTheLatestThreePeriodsWithTheirAreas) {
    SetArea("f_are_dyrket_ha", Variant::Float(100));
    area->cdsAreal.Close();
    area->cdsAfgroeder.Open();
    area->cdsAfgroeder.Append();
    area->cdsAfgroeder.FieldByName("f_agr_afg_id").SetAsInteger(Barley);
    area->cdsAfgroeder.FieldByName("f_agr_areal_ha").SetAsFloat(60);
    area->cdsAfgroeder.Post();
    const int p2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31));
    UsePeriod(p2);
    area->cdsArealProdUdskrift.Open();
    // The new period has no area row yet but still gets its print row. The rows run from the
    // latest period back, so the last one is the older period with its 100 ha.
    EXPECT_EQ(area->cdsArealProdUdskrift.RecordCount(), 2);
    area->cdsArealProdUdskrift.Last();
    EXPECT_DOUBLE_EQ(area->cdsArealProdUdskrift.FieldByName("f_are_dyrket_ha").AsFloat(), 100);
    area->cdsAPUdskriftAfgroeder.Open();
    // The single crop line belongs to the older period, so the print lines are not limited to the
    // current one.
    EXPECT_EQ(area->cdsAPUdskriftAfgroeder.RecordCount(), 1);
    area->cdsAPUdskriftJordtype.Open();
    EXPECT_EQ(area->cdsAPUdskriftJordtype.RecordCount(), 0);
}

// The total is cultivated area plus forest plus uncultivated area: 100 + 5 + 2 = 107, and 112 once
// the forest is 10. Change stores at once, so the table is right before any edit is left.
TEST_F(FieldAreas, TheTotalAreaFollowsItsPartsAtOnce) {
    TArealBalance b(*area, session.Dialogs);
    b.Load();
    // The notice is given while the period has no areas and is gone once they are entered.
    EXPECT_FALSE(b.ActivationNotice().empty());
    b.Change(TArealBalance::DyrketAreal, 100);
    b.Change(TArealBalance::Skov, 5);
    b.Change(TArealBalance::IkkeDyrket, 2);
    EXPECT_EQ(b.Value(TArealBalance::SamletAreal), 107);
    EXPECT_DOUBLE_EQ(Stored("tbl_areal", "f_are_samlet_ha", "f_are_per_id").AsFloat(), 107);
    b.Change(TArealBalance::Skov, 10);
    EXPECT_DOUBLE_EQ(Stored("tbl_areal", "f_are_samlet_ha", "f_are_per_id").AsFloat(), 112);
    // Permanent grass is part of the cultivated area: the total stays.
    b.Change(TArealBalance::Graes, 30);
    EXPECT_TRUE(b.Exit(TArealBalance::Graes));
    EXPECT_DOUBLE_EQ(Stored("tbl_areal", "f_are_samlet_ha", "f_are_per_id").AsFloat(), 112);
    // These edits belong to other tables than the area row: the irrigable area to tbl_vandet_areal
    // and the feed figure to tbl_husdyr.
    b.Change(TArealBalance::Vanding, 40);
    b.Change(TArealBalance::FoderUdnyttelse, 285);
    EXPECT_DOUBLE_EQ(Stored("tbl_vandet_areal", "f_vaa_areal_vandet_ha", "f_vaa_per_id").AsFloat(), 40);
    EXPECT_EQ(Stored("tbl_husdyr", "f_hus_fdrud_slsv_fe_pr_kg_tilv", "f_hus_per_id").AsInt(), 285);
    EXPECT_EQ(Count("tbl_areal"), 1);
    EXPECT_TRUE(b.ActivationNotice().empty());
    b.Close();
    TArealBalance again(*area, session.Dialogs);
    again.Load();
    EXPECT_EQ(again.Value(TArealBalance::SamletAreal), 112);
    EXPECT_EQ(again.Value(TArealBalance::Graes), 30);
}

TEST_F(FieldAreas, ARefusedAreaGoesBackToItsStoredValueAndTheCorrectionIsStored) {
    TArealBalance b(*area, session.Dialogs);
    b.Load();
    // Without a cultivated area even a harmony area of 0 is too much.
    b.Enter(TArealBalance::Harmoni);
    // A typed 0 is refused as long as the cultivated area is empty, while an emptied harmony area
    // is accepted, so the user can always get out of the edit.
    b.Change(TArealBalance::Harmoni, 0);
    EXPECT_FALSE(b.Exit(TArealBalance::Harmoni));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], std::string("fejl: ") + TArealBalance::HarmoniMessage);
    b.Change(TArealBalance::Harmoni, std::nullopt);
    EXPECT_TRUE(b.Exit(TArealBalance::Harmoni));
    b.Change(TArealBalance::DyrketAreal, 100);
    b.Enter(TArealBalance::Harmoni);
    b.Change(TArealBalance::Harmoni, 120);
    // Change stores even a value that breaks the rule; the check comes at Exit. On refusal the
    // table returns to what it held at Enter, here empty, while the edit keeps 120 for the user to
    // correct.
    EXPECT_DOUBLE_EQ(Stored("tbl_areal", "f_are_harmoniareal", "f_are_per_id").AsFloat(), 120);
    EXPECT_FALSE(b.Exit(TArealBalance::Harmoni));
    EXPECT_TRUE(Stored("tbl_areal", "f_are_harmoniareal", "f_are_per_id").IsNull());
    EXPECT_EQ(b.Value(TArealBalance::Harmoni), 120);
    b.Change(TArealBalance::Harmoni, 90);
    EXPECT_TRUE(b.Exit(TArealBalance::Harmoni));
    EXPECT_DOUBLE_EQ(Stored("tbl_areal", "f_are_harmoniareal", "f_are_per_id").AsFloat(), 90);
    // Irrigable area and permanent grass against the cultivated area.
    b.Change(TArealBalance::Vanding, 100.1);
    EXPECT_FALSE(b.Exit(TArealBalance::Vanding));
    b.Change(TArealBalance::Graes, 101);
    EXPECT_FALSE(b.Exit(TArealBalance::Graes));
    EXPECT_EQ(messages.back(), std::string("fejl: ") + TArealBalance::GraesMessage);
}

TEST_F(FieldAreas, TheLeasedAreaMayEqualTheTotalButNotExceedIt) {
    TArealBalance b(*area, session.Dialogs);
    b.Load();
    b.Change(TArealBalance::DyrketAreal, 100);
    b.Change(TArealBalance::Skov, 5);
    b.Change(TArealBalance::IkkeDyrket, 2);
    b.Change(TArealBalance::Forpagtet, 107);
    EXPECT_TRUE(b.Exit(TArealBalance::Forpagtet));
    EXPECT_TRUE(b.Exit(TArealBalance::SamletAreal));
    b.Enter(TArealBalance::Forpagtet);
    // Only 0.1 ha over the total of 107 is enough for a refusal, and the table goes back to the
    // 107 stored when the edit was entered.
    b.Change(TArealBalance::Forpagtet, 107.1);
    EXPECT_FALSE(b.Exit(TArealBalance::Forpagtet));
    EXPECT_EQ(messages.back(), std::string("fejl: ") + TArealBalance::ForpagtetMessage);
    EXPECT_DOUBLE_EQ(Stored("tbl_areal", "f_are_forpagtet_ha", "f_are_per_id").AsFloat(), 107);
    // A smaller forest makes the total too small for the lease.
    b.Change(TArealBalance::Forpagtet, 107);
    EXPECT_TRUE(b.Exit(TArealBalance::Forpagtet));
    // The total falls to 100 + 4 + 2 = 106, below the 107 leased. Leaving the total is refused,
    // yet 106 stays stored, since it is the sum of its parts and not a typed value to put back.
    b.Change(TArealBalance::Skov, 4);
    EXPECT_FALSE(b.Exit(TArealBalance::SamletAreal));
    EXPECT_DOUBLE_EQ(Stored("tbl_areal", "f_are_samlet_ha", "f_are_per_id").AsFloat(), 106);
}

TEST_F(FieldAreas, AnAreaTheDatabaseRefusesIsSaidWhenItsEditIsLeft) {
    TArealBalance b(*area, session.Dialogs);
    b.Load();
    Exec(dbEvEjendom, "CREATE TRIGGER locked BEFORE INSERT ON tbl_areal BEGIN SELECT RAISE(ABORT, 'låst'); END");
    b.Change(TArealBalance::DyrketAreal, 100);
    EXPECT_TRUE(messages.empty()) << "typing is not interrupted";
    // Exit returns true because no area rule is broken: the failed storing is reported but does
    // not hold the user in the edit.
    EXPECT_TRUE(b.Exit(TArealBalance::DyrketAreal));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), std::string("fejl: ") + TArealBalance::StoreFailedMessage);
    EXPECT_EQ(Count("tbl_areal"), 0);
    // Once the database takes it again, leaving the edit stores it.
    Exec(dbEvEjendom, "DROP TRIGGER locked");
    messages.clear();
    // No new Change is needed: the balance still holds the 100 that could not be stored, and
    // leaving the edit tries again.
    EXPECT_TRUE(b.Exit(TArealBalance::DyrketAreal));
    EXPECT_TRUE(messages.empty());
    EXPECT_DOUBLE_EQ(Stored("tbl_areal", "f_are_dyrket_ha", "f_are_per_id").AsFloat(), 100);
    EXPECT_EQ(Count("tbl_areal"), 1);
}

} // namespace
} // namespace kv
