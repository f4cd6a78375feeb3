/*
 * Checks the energy section's figures from stored rows to printed text. The fixture adds the units
 * and one fuel, and its helpers insert meters, electricity totals and the bases for the per-unit
 * figures. The first test follows three periods through every list and total, including a fuel
 * without a norm; the second covers a single period and a farm without livestock units.
 */
#include "evledger/reports/qr_energi.h"

#include <gtest/gtest.h>

#include "evledger/reports/sections_fixture_test_support.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

using Lines = std::vector<std::string>;

class EnergySectionTest : public SectionsFixture {
protected:
    void SetUp() override {
        // Without this check a failed base setup would go on to insert norms into a fixture that
        // is not ready.
        ASSERT_NO_FATAL_FAILURE(SectionsFixture::SetUp());
        AddNorm("tbl_norm_enheder", "enh", 1, {{"f_enh_enhed", Variant::Text("kg")}});
        AddNorm("tbl_norm_enheder", "enh", 2, {{"f_enh_enhed", Variant::Text("l")}});
        // Fuel 11 is counted in unit 2, litres, at 36 MJ per litre. The tests' expected MJ figures
        // for diesel rest on this factor.
        AddNorm("tbl_norm_braendstoftype", "bra", 11,
                {{"f_bra_braendstof", Variant::Text("Dieselolie")},
                 {"f_bra_enh_id", Variant::Int(2)},
                 {"f_bra_brt_id", Variant::Int(1)},
                 {"f_bra_omregningsfaktor", Variant::Float(36)}});
    }
    // The registered use and the farm's use share one parameter and are equal in these rows.
    void Meter(int period, const std::string& name, int farm, int stable, int field, int refStable = 0) {
        Exec("INSERT INTO tbl_forbrug_el_detail (f_eed_per_id, f_eed_elmaaler, f_eed_elforbrug_registr_kwh, "
             "f_eed_forbrug_bedrift_kwh, f_eed_forbrug_stald_kwh, f_eed_forbrug_mark_kwh, "
             "f_eed_referencetal_stald_kwh) VALUES (:p1, :p2, :p3, :p3, :p4, :p5, :p6)",
             {Variant::Int(period), Variant::Text(name), Variant::Int(farm), Variant::Int(stable),
              Variant::Int(field), Variant::Int(refStable)});
    }
    // Takes MJ, not kWh as Meter does, so 1000 kWh have to be given as 3600.
    void ElTotals(int period, int farmMJ, int stableMJ, int refStableMJ) {
        Exec("INSERT INTO tbl_forbrug_el_kons (f_eek_per_id, f_eek_forbrug_bedrift_mj, "
             "f_eek_forbrug_stald_mj, "
             "f_eek_referencetal_stald_mj) VALUES (:p1, :p2, :p3, :p4)",
             {Variant::Int(period), Variant::Int(farmMJ), Variant::Int(stableMJ), Variant::Int(refStableMJ)});
    }
    // Livestock units are the divisor for the stable figures and hectares for the field figures; 0
    // makes that part unusable.
    void Bases(int period, double units, double hectares) {
        Exec("INSERT INTO tbl_besaetning_kons (f_bek_per_id, f_bek_antal_de_ialt) VALUES (:p1, :p2)",
             {Variant::Int(period), Variant::Float(units)});
        Exec("INSERT INTO tbl_areal (f_are_per_id, f_are_dyrket_ha) VALUES (:p1, :p2)",
             {Variant::Int(period), Variant::Float(hectares)});
    }
};

TEST_F(EnergySectionTest, MetersFuelsTotalsAndReferencesOverThreePeriods) {
    // 2004, the current period: its electricity totals are recomputed from the meters.
    Meter(p2004, "Stald", 10000, 10000, 0, 151667);
    // With the stable meter this makes 15000 kWh, or 54000 MJ: 36000 for the stable and 18000 for
    // the field, printed below as 54, 36 and 18.
    Meter(p2004, "Mark", 5000, 0, 5000);
    Bases(p2004, 100, 50);
    // 2003: one meter of 1000 kWh; diesel as fossil fuel and as straw/wood; a fuel the norms lack.
    Meter(p2003, "Stald", 1000, 1000, 0);
    ElTotals(p2003, 3600, 3600, 546000);
    Exec("INSERT INTO tbl_forbr_fossil_energi_detail (f_efd_per_id, f_efd_bra_id, f_efd_forbrug_bedrift) "
         "VALUES (:p1, 11, 100)",
         {Variant::Int(p2003)});
    Exec("INSERT INTO tbl_forbr_fossil_energi_detail (f_efd_per_id, f_efd_bra_id, f_efd_forbrug_bedrift) "
         "VALUES (:p1, 99, 50)",
         {Variant::Int(p2003)});
    // 5400 MJ are 3600 for 100 l of diesel and 1800 for fuel 99, which has no norm and so no line
    // of its own in the lists.
    Exec("INSERT INTO tbl_forbr_fossil_energi_kons (f_efk_per_id, f_efk_forbrug_bedrift_mj) VALUES (:p1, "
         "5400)",
         {Variant::Int(p2003)});
    Exec("INSERT INTO tbl_forbrug_halm_trae_detail (f_ehd_per_id, f_ehd_bra_id, f_ehd_forbrug_bedrift) "
         "VALUES (:p1, 11, 10)",
         {Variant::Int(p2003)});
    Exec("INSERT INTO tbl_forbrug_halm_trae_kons (f_ehk_per_id, f_ehk_forbrug_bedrift_mj) VALUES (:p1, 360)",
         {Variant::Int(p2003)});
    Bases(p2003, 100, 0);
    // 2002: only the stable reference, 5,46 MJ per DE.
    ElTotals(p2002, 0, 0, 546000);
    Bases(p2002, 100, 0);

    TqrEnergi energy(env());
    const std::string t = Print(energy, 2);
    EXPECT_EQ(LinesOf(t, "memKwhType"), (Lines{"El", "El", "Dieselolie", "Dieselolie"})) << t;
    EXPECT_EQ(LinesOf(t, "memKwhMaaler"), (Lines{"Stald", "Mark", "", ""}));
    // Reads the memo in the band itself, where empty lines are kept, so that a blank cell can be
    // checked in its place.
    auto memo = [&energy](const char* band, const char* name) {
        return static_cast<report::Memo*>(energy.Report.FindBand(band)->Find(name))->lines;
    };
    EXPECT_EQ(memo("cbEnergiforbrugKwhKgL", "memKwhForbrug1"), (Lines{"10.000", "5.000", "", ""}));
    // The second line is blank because the meter "Mark" has no use in 2003.
    EXPECT_EQ(memo("cbEnergiforbrugKwhKgL", "memKwhForbrug2"), (Lines{"1.000", "", "100", "10"}));
    EXPECT_EQ(memo("cbEnergiforbrugKwhKgL", "memKwhEnhed2"), (Lines{"kWh", "", "l", "l"}));
    // One line per type in 1000 MJ: 1000 kWh are 3,6 thousand MJ, printed 4.
    EXPECT_EQ(memo("cbEnergiforbrug1000MJ", "memMJType"), (Lines{"El", "Dieselolie"}));
    // A period without the type leaves its cell empty.
    EXPECT_EQ(memo("cbEnergiforbrug1000MJ", "memMJ1"), (Lines{"54", ""}));
    // Electricity gives 3.6. Diesel gives 3.6 from the fossil row and 0.36 from the straw row,
    // 3.96 together, so both print 4.
    EXPECT_EQ(memo("cbEnergiforbrug1000MJ", "memMJ2"), (Lines{"4", "4"}));
    // The totals count the fuel the norms lack.
    EXPECT_EQ(TextOf(t, "qrlIalt1_1"), "54");
    // 3600 + 5400 + 360 are 9360 MJ, printed 9, although the two lines above read 4 and 4.
    EXPECT_EQ(TextOf(t, "qrlIalt1_2"), "9");
    EXPECT_EQ(TextOf(t, "qrlIalt2_1"), "36");
    EXPECT_EQ(TextOf(t, "qrlIalt3_1"), "18");
    // The total stable reference 5,46 prints 5,5 in every column.
    EXPECT_EQ(TextOf(t, "qrlStaldRefIalt_1"), "5,5");
    // Column 1 reaches its figure from the meter's 151667 kWh, about 546001 MJ, and the other two
    // from the stored 546000, each over 100 livestock units.
    EXPECT_EQ(TextOf(t, "qrlStaldRefIalt_2"), "5,5");
    EXPECT_EQ(TextOf(t, "qrlStaldRefIalt_3"), "5,5");
    // 36000 MJ over 100 livestock units are 0.36 thousand; the field's 18000 over 50 ha come to
    // the same.
    EXPECT_EQ(memo("cbForbrugStald", "memStald1"), (Lines{"0,4"}));
    EXPECT_EQ(TextOf(t, "qrlStaldIalt_1"), "0,4");
    EXPECT_EQ(memo("cbForbrugMark", "memMark1"), (Lines{"0,4"}));
    // No field reference anywhere: the totals band keeps its total, the reference rows go.
    EXPECT_TRUE(Printed(t, "cbForbrugMarkIalt")) << t;
    EXPECT_EQ(TextOf(t, "qrlMarkIalt_1"), "0,4");
    EXPECT_EQ(TextOf(t, "qrlMarkRefElTekst"), "");
    EXPECT_EQ(TextOf(t, "qrlMarkRefIalt_1"), "");
}

TEST_F(EnergySectionTest, OnlyTheCurrentPeriodAndNoLivestockUnits) {
    Meter(p2004, "Stald", 1000, 1000, 0, 1000);
    // This meter belongs to 2003 and must stay out of the print, its line as well as its dates.
    Meter(p2003, "Gammel", 700, 0, 0);
    Bases(p2004, 0, 10);
    TqrEnergi energy(env());
    const std::string t = Print(energy, 0);
    EXPECT_EQ(LinesOf(t, "memKwhMaaler"), (Lines{"Stald"}));
    EXPECT_EQ(TextOf(t, "qrlKwhStart2"), "");
    // 1000 kWh are 3.6 thousand MJ.
    EXPECT_EQ(TextOf(t, "memMJ1"), "4");
    // Without livestock units the stable per-DE figures and references stay empty.
    EXPECT_FALSE(Printed(t, "cbForbrugStaldIalt")) << t;
    EXPECT_EQ(TextOf(t, "memStald1"), "");
    // The meter has no field use, but the list band leaves its printing on, so the heading comes
    // without lines.
    EXPECT_TRUE(Printed(t, "cbForbrugMark")) << t;
}

} // namespace
} // namespace kv
