/*
 * Runs the two fuel areas, straw and wood and fossil fuel, against the fixture's databases and
 * checks what ends up in the tables. SetUp enters units and fuel types as norms, then builds both
 * areas on one shared dmNormerAndet, so opening either area's lines resets the type list that the
 * other also reads. Lines are posted through the detail datasets, and the stored MJ totals are
 * then read back with plain SQL. The stock tests need a period that follows another, selected with
 * UsePeriod, and call the carry-over while the detail dataset is closed.
 */
#include "evledger/registration/dm_energi_fossil.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_energi_halm_trae.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/dataset/database_error.h"
#include "platform/date_time.h"

namespace kv {
namespace {

// These ids are what the lines store as their fuel type; SetUp gives each one its unit, group and
// factor.
constexpr int Diesel = 100000001;
constexpr int Straw = 100000002;
constexpr int Chips = 100000003;
constexpr int Pellets = 100000004;
constexpr int Ended = 100000005;

class EnergyAreas : public RegistrationFixture {
protected:
    void SetUp() override {
        RegistrationFixture::SetUp();
        AddNorm("tbl_norm_enheder", "enh", 1, {{"f_enh_enhed", Variant::Text("kg")}});
        AddNorm("tbl_norm_enheder", "enh", 5, {{"f_enh_enhed", Variant::Text("l")}});
        // Group 1 is offered on the fossil lines and group 2 on the straw and wood lines; factor
        // is the MJ in one unit, a kilo or a litre. Only Ended passes an end date.
        auto fuel = [&](int id, const char* name, int unit, int group, double factor, TDateTime end = -1) {
            AddNorm("tbl_norm_braendstoftype", "bra", id,
                    {{"f_bra_braendstof", Variant::Text(name)},
                     {"f_bra_enh_id", Variant::Int(unit)},
                     {"f_bra_brt_id", Variant::Int(group)},
                     {"f_bra_omregningsfaktor", Variant::Float(factor)}},
                    0, end);
        };
        fuel(Diesel, "Dieselolie", 5, 1, 36.2);
        fuel(Straw, "Halm, 15% vand", 1, 2, 15);
        fuel(Chips, "Træflis, gran 40% vand", 1, 2, 10.4);
        fuel(Pellets, "Piller", 1, 2, 2.5);
        // Ended on 31 December 2003, before the fixture's period, so it shows how lines of an
        // expired type are treated.
        fuel(Ended, "Fyringsolie (udgået)", 5, 1, 35.9, EncodeDate(2003, 12, 31));
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        fossil = std::make_unique<TdmEnergiFossil>(dbEvEjendom, session, norms->dmNormerAndet);
        straw = std::make_unique<TdmEnergiHalmTrae>(dbEvEjendom, session, norms->dmNormerAndet);
    }
    // Reads one total of a period. The first six characters of the column are reused as prefix of
    // the key: "f_ehk_forbrug_bedrift_mj" gives "f_ehk_per_id", so this works only for columns
    // with a three-letter table code.
    Variant Kons(const std::string& table, const std::string& column, int period) {
        return Scalar(dbEvEjendom,
                      "SELECT " + column + " FROM " + table + " WHERE " + column.substr(0, 6) +
                          "per_id = :p1",
                      {Variant::Int(period)});
    }
    // Posts one line through the dataset, which must already be open. The tests read the totals
    // table straight afterwards, so the post itself has to bring the stored totals up to date.
    void StrawLine(int type, double kg, double other = 0) {
        TClientDataSet& d = straw->cdsEnergiHalmTraeDetail;
        d.Append();
        d.FieldByName("f_ehd_bra_id").SetAsInteger(type);
        d.FieldByName("f_ehd_forbrug_bedrift").SetAsFloat(kg);
        d.FieldByName("f_ehd_forbrug_andet").SetAsFloat(other);
        d.Post();
    }
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmEnergiFossil> fossil;
    std::unique_ptr<TdmEnergiHalmTrae> straw;
};

TEST_F(EnergyAreas, StrawAndWoodBecomeMegajoulesThroughTheirFactorsAndTheOtherShareNeverCounts) {
    straw->cdsEnergiHalmTraeDetail.Open();
    straw->cdsEnergiHalmTraeKons.Open();
    // 10000 kg * 15 = 150000 MJ; had the other 500 kg counted too, the total would be 157500.
    StrawLine(Straw, 10000, 500);
    EXPECT_EQ(Kons("tbl_forbrug_halm_trae_kons", "f_ehk_forbrug_bedrift_mj", period1).AsInt(), 150000);
    // 2000 kg * 10.4 = 20800 MJ, which with the straw line's 150000 makes 170800.
    StrawLine(Chips, 2000, 300);
    EXPECT_EQ(Kons("tbl_forbrug_halm_trae_kons", "f_ehk_forbrug_bedrift_mj", period1).AsInt(), 170800);
    EXPECT_EQ(straw->cdsEnergiHalmTraeDetail.FieldByName("lf_ehd_type").AsString(), "Træflis, gran 40% vand");
    // Only the types of group 2 are offered.
    EXPECT_EQ(norms->dmNormerAndet.cdsNormBraendstoftype.RecordCount(), 3);
}

TEST_F(EnergyAreas, HalvesOfAMegajouleGoToTheEvenNeighbour) {
    straw->cdsEnergiHalmTraeDetail.Open();
    straw->cdsEnergiHalmTraeKons.Open();
    // 1 * 2.5 = 2.5 MJ is stored as 2. Rounding halves upwards would give 3.
    StrawLine(Pellets, 1);
    EXPECT_EQ(Kons("tbl_forbrug_halm_trae_kons", "f_ehk_forbrug_bedrift_mj", period1).AsInt(), 2);
    TClientDataSet& d = straw->cdsEnergiHalmTraeDetail;
    d.First();
    d.Edit();
    // 3 * 2.5 = 7.5 MJ is stored as 8, which rules out plain truncation. Together the two cases
    // pin down rounding to even.
    d.FieldByName("f_ehd_forbrug_bedrift").SetAsFloat(3);
    d.Post();
    EXPECT_EQ(Kons("tbl_forbrug_halm_trae_kons", "f_ehk_forbrug_bedrift_mj", period1).AsInt(), 8);
    d.Append();
    // Only the type is filled in, so the required farm use is what stops the post. The message
    // must name the field by its two-part caption, not by its column.
    d.FieldByName("f_ehd_bra_id").SetAsInteger(Straw);
    try {
        d.Post();
        FAIL() << "posted without a quantity";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("'Forbrug|Bedrift'"), std::string::npos) << e.what();
    }
    // The refused line is still being inserted; Cancel drops it.
    d.Cancel();
}

TEST_F(EnergyAreas, DieselFarmUseFollowsTheStocksAndTheLinesShowLitres) {
    // The straw page was shown first: the fossil lines set their own group again.
    straw->cdsEnergiHalmTraeDetail.Open();
    straw->cdsEnergiHalmTraeDetail.Close();
    TClientDataSet& d = fossil->cdsEnergiFossilDetail;
    d.Open();
    fossil->cdsEnergiFossilKons.Open();
    // Both areas filter the same norm dataset, so the filter has to be set each time the lines
    // open, not once when the area is built.
    EXPECT_EQ(norms->dmNormerAndet.cdsNormBraendstoftype.Filter(), "f_bra_brt_id = 1");
    // The type that ended before the period is not offered.
    EXPECT_EQ(norms->dmNormerAndet.cdsNormBraendstoftype.RecordCount(), 1);
    d.Append();
    // Checked on the fresh line, before any quantity is typed; once the purchases have a value,
    // the start stock may stay empty.
    EXPECT_TRUE(d.FieldByName("f_efd_indkoebt_mgd").Required);
    d.FieldByName("f_efd_bra_id").SetAsInteger(Diesel);
    for (const char* q : {"f_efd_indkoebt_mgd", "f_efd_slut_beholdning", "f_efd_forbrug_bedrift",
                          "f_efd_referencetal_mark"}) {
        EXPECT_EQ(d.FieldByName(q).Tag, 501) << q;
    }
    d.FieldByName("f_efd_indkoebt_mgd").SetAsInteger(1000);
    EXPECT_FALSE(d.FieldByName("f_efd_start_beholdning").Required);
    d.FieldByName("f_efd_start_beholdning").SetAsInteger(200);
    d.FieldByName("f_efd_slut_beholdning").SetAsInteger(300);
    d.FieldByName("f_efd_forbrug_udenfor_bedrift").SetAsInteger(100);
    // The farm use is never typed here: 1000 bought + 200 at the start - 300 at the end - 100 used
    // outside the farm = 800.
    EXPECT_EQ(d.FieldByName("f_efd_forbrug_bedrift").AsInteger(), 800);
    d.Post();
    // 800 l * 36.2 = 28960 MJ; the 100 l used outside the farm are not part of it.
    EXPECT_EQ(Kons("tbl_forbr_fossil_energi_kons", "f_efk_forbrug_bedrift_mj", period1).AsInt(), 28960);
    EXPECT_EQ(d.FieldByName("lf_efd_type").AsString(), "Dieselolie");
    // The energy report reads a line's fuel with its unit name.
    TClientDataSet& fuel = fossil->cdsBraendstofUdskrift;
    // The query selects by this parameter, so it is set before the dataset opens.
    fuel.Params.ParamByName("par_bra_id").SetAsInteger(Diesel);
    fuel.Open();
    EXPECT_EQ(fuel.FieldByName("f_enh_enhed").AsString(), "l");
    EXPECT_DOUBLE_EQ(fuel.FieldByName("f_bra_omregningsfaktor").AsFloat(), 36.2);
    fuel.Close();
    // A line of a type no longer valid shows no type and adds nothing.
    Exec(dbEvEjendom,
         "INSERT INTO tbl_forbr_fossil_energi_detail (f_efd_per_id, f_efd_bra_id, f_efd_forbrug_bedrift, "
         "f_efd_opr_id) VALUES (:p1, :p2, 1000, 0)",
         {Variant::Int(period1), Variant::Int(Ended)});
    // The line was inserted behind the datasets' back, so both are closed and reopened to read it.
    // With its factor of 35.9 it would have added 35900 MJ.
    fossil->cdsEnergiFossilKons.Close();
    d.Close();
    d.Open();
    fossil->cdsEnergiFossilKons.Open();
    EXPECT_EQ(Kons("tbl_forbr_fossil_energi_kons", "f_efk_forbrug_bedrift_mj", period1).AsInt(), 28960);
    d.Last();
    EXPECT_EQ(d.FieldByName("lf_efd_type").AsString(), "");
    // Deleting the lines leaves zeros.
    d.Delete();
    // The expired line went first; this removes the diesel line, the last one left.
    d.First();
    d.Delete();
    EXPECT_EQ(Kons("tbl_forbr_fossil_energi_kons", "f_efk_forbrug_bedrift_mj", period1).AsInt(), 0);
}

TEST_F(EnergyAreas, EndStocksAreCarriedIntoTheNextPeriodOnceAndFollowTheirSource) {
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    Exec(dbEvEjendom,
         "INSERT INTO tbl_forbr_fossil_energi_detail (f_efd_per_id, f_efd_bra_id, f_efd_slut_beholdning, "
         "f_efd_opr_id) VALUES (:p1, :p2, 500, 0)",
         {Variant::Int(period1), Variant::Int(Diesel)});
    // Read straight after the insert, before another insert can replace it. The carried line must
    // point back to this id.
    const int64_t source = dbEvEjendom.LastInsertId();
    UsePeriod(period2);
    // Opens the lines of the current period, copies the three values and closes again, so that
    // each carry-over starts with the dataset closed.
    auto current = [&] {
        struct Line {
            Variant start, farm, link;
        };
        std::vector<Line> lines;
        TClientDataSet& d = fossil->cdsEnergiFossilDetail;
        d.Open();
        for (d.First(); !d.Eof(); d.Next()) {
            lines.push_back({d.FieldByName("f_efd_start_beholdning").Value(),
                             d.FieldByName("f_efd_forbrug_bedrift").Value(),
                             d.FieldByName("f_efd_opr_id").Value()});
        }
        d.Close();
        return lines;
    };
    fossil->HentBeholdninger(period2, period1);
    auto lines = current();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].start.AsInt(), 500);
    // With nothing bought and no end stock yet, the whole start stock of 500 counts as used on the
    // farm.
    EXPECT_EQ(lines[0].farm.AsInt(), 500);
    EXPECT_EQ(lines[0].link.AsInt(), source);
    EXPECT_FALSE(fossil->cdsEnergiFossilDetail.Active());

    // Purchases and an end stock typed in the new period; the old end stock corrected.
    TClientDataSet& d = fossil->cdsEnergiFossilDetail;
    d.Open();
    d.First();
    d.Edit();
    d.FieldByName("f_efd_indkoebt_mgd").SetAsInteger(1000);
    d.FieldByName("f_efd_slut_beholdning").SetAsInteger(300);
    d.Post();
    d.Close();
    Exec(dbEvEjendom,
         "UPDATE tbl_forbr_fossil_energi_detail SET f_efd_slut_beholdning = 400 WHERE f_efd_id = :p1",
         {Variant::Int(source)});
    // The second run finds the carried line through its link and updates it instead of adding
    // another. What was typed stays and the farm use is worked out again: 1000 + 400 - 300 = 1100.
    fossil->HentBeholdninger(period2, period1);
    lines = current();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].start.AsInt(), 400);
    EXPECT_EQ(lines[0].farm.AsInt(), 1100);

    Exec(dbEvEjendom,
         "UPDATE tbl_forbr_fossil_energi_detail SET f_efd_slut_beholdning = 0 WHERE f_efd_id = :p1",
         {Variant::Int(source)});
    // An end stock of 0 empties the start stock and sets the link to 0, but the line remains
    // because it holds typed purchases.
    fossil->HentBeholdninger(period2, period1);
    lines = current();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].start.IsNull());
    EXPECT_EQ(lines[0].link.AsInt(), 0);
    Exec(dbEvEjendom,
         "UPDATE tbl_forbr_fossil_energi_detail SET f_efd_slut_beholdning = 250 WHERE f_efd_id = :p1",
         {Variant::Int(source)});
    // The loose line no longer matches the source, so a positive end stock produces a second line
    // and leaves the first untouched.
    fossil->HentBeholdninger(period2, period1);
    lines = current();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].start.IsNull());
    EXPECT_EQ(lines[1].start.AsInt(), 250);
    EXPECT_EQ(lines[1].link.AsInt(), source);

    // A period without lines carries nothing; the deletion's link cut leaves the lines.
    const int period3 = AddPeriod(EncodeDate(2006, 1, 1), EncodeDate(2006, 12, 31));
    const int period4 = AddPeriod(EncodeDate(2007, 1, 1), EncodeDate(2007, 12, 31), period3);
    UsePeriod(period4);
    fossil->HentBeholdninger(period4, period3);
    EXPECT_TRUE(current().empty());
    // Three lines remain in the table: the source in period1, the loose line and the newly carried
    // one. Only the links are cleared.
    fossil->SletBeholdningerPeriode(period2);
    EXPECT_EQ(
        Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_forbr_fossil_energi_detail WHERE f_efd_opr_id <> 0")
            .AsInt(),
        0);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_forbr_fossil_energi_detail").AsInt(), 3);
}

TEST_F(EnergyAreas, ACarryOverThatFailsPartWayChangesNothing) {
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    for (int end : {500, 700}) {
        Exec(dbEvEjendom,
             "INSERT INTO tbl_forbr_fossil_energi_detail (f_efd_per_id, f_efd_bra_id, f_efd_slut_beholdning, "
             "f_efd_opr_id) VALUES (:p1, :p2, :p3, 0)",
             {Variant::Int(period1), Variant::Int(Diesel), Variant::Int(end)});
    }
    // In SQLite, RAISE(ABORT) undoes just the failing statement and keeps the transaction open. A
    // line already inserted from the stock of 500 can therefore only disappear if the carry-over
    // rolls back itself.
    Exec(dbEvEjendom, "CREATE TRIGGER refuse BEFORE INSERT ON tbl_forbr_fossil_energi_detail "
                      "WHEN NEW.f_efd_start_beholdning = 700 BEGIN SELECT RAISE(ABORT, 'nej'); END");
    UsePeriod(period2);
    EXPECT_ANY_THROW(fossil->HentBeholdninger(period2, period1));
    EXPECT_EQ(Scalar(dbEvEjendom,
                     "SELECT COUNT(*) FROM tbl_forbr_fossil_energi_detail WHERE f_efd_per_id = :p1",
                     {Variant::Int(period2)})
                  .AsInt(),
              0);
    // The dataset must be left closed after an exception too, as it is after a successful run.
    EXPECT_FALSE(fossil->cdsEnergiFossilDetail.Active());
}

} // namespace
} // namespace kv
