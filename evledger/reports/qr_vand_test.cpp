#include "evledger/reports/qr_vand.h"

#include <gtest/gtest.h>

#include "evledger/reports/sections_fixture_test_support.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

class WaterSectionTest : public SectionsFixture {
protected:
    void Meter(int period, const std::string& name, int m3) {
        Exec("INSERT INTO tbl_vand_oevrigt_detail (f_vod_per_id, f_vod_vandmaaler, "
             "f_vod_vandforbrug_registr_m3) "
             "VALUES (:p1, :p2, :p3)",
             {Variant::Int(period), Variant::Text(name), Variant::Int(m3)});
    }
    void Totals(int period, int registered, double perDE, double refPerDE) {
        Exec("INSERT INTO tbl_vand_oevrigt_kons (f_vok_per_id, f_vok_vandforb_registr_m3, "
             "f_vok_vandforb_stald_m3_pr_de, f_vok_reftal_stald_m3_pr_de) VALUES (:p1, :p2, :p3, :p4)",
             {Variant::Int(period), Variant::Int(registered), Variant::Float(perDE),
              Variant::Float(refPerDE)});
    }
    void Irrigation(int period, int m3, int average, int reference) {
        Exec("INSERT INTO tbl_vand_kons (f_vnk_per_id, f_vnk_markvand_m3, f_vnk_vandforb_3_aars_gns_m3, "
             "f_vnk_reftal_markvand_mm_pr_ha) VALUES (:p1, :p2, :p3, :p4)",
             {Variant::Int(period), Variant::Int(m3), Variant::Int(average), Variant::Int(reference)});
    }
};

TEST_F(WaterSectionTest, ColumnsMetersAndReferenceRows) {
    // The current period's irrigation totals are recomputed from its lines when the section runs.
    Exec("INSERT INTO tbl_vand_markvanding_detail (f_vmd_per_id, f_vmd_vand_til_markvanding_m3, "
         "f_vmd_vandet_areal_akt_aar_ha) VALUES (:p1, 12000, 10)",
         {Variant::Int(p2004)});
    Irrigation(p2003, 9000, 0, 0);
    Irrigation(p2002, 8000, 7000, 0);
    Meter(p2004, "A", 100);
    Meter(p2004, "B", 50);
    Meter(p2003, "Gammel brønd", 70);
    for (int p : {p2002, p2003, p2004}) {
        Totals(p, 1234, 5.24, 0);
    }
    SetText(p2004, "f_per_bem_vand_indledning", "Vandet på bedriften æøå");
    TqrVand water(env());
    const std::string t = Print(water, 2);

    EXPECT_TRUE(Printed(t, "cbIndledning")) << t;
    EXPECT_FALSE(Printed(t, "cbVanding")) << t;
    EXPECT_FALSE(Printed(t, "cbAfslutning")) << t;
    // Column 1 (2004) is the rightmost; column 3 (2002) the leftmost.
    EXPECT_EQ(TextOf(t, "qrlMarkvandDatoStart1"), "01-01-2004");
    EXPECT_EQ(TextOf(t, "qrlMarkvandDatoSlut3"), "31-12-2002");
    EXPECT_EQ(TextOf(t, "qrlVaerdi1_1"), "12.000");
    EXPECT_EQ(TextOf(t, "qrlVaerdi2_1"), "120");
    EXPECT_EQ(TextOf(t, "qrlVaerdi1_2"), "9.000");
    // A three-year average of 0 stays empty; 7000 prints.
    EXPECT_EQ(TextOf(t, "qrlVaerdi3_2"), "");
    EXPECT_EQ(TextOf(t, "qrlVaerdi3_3"), "7.000");
    // Reference 0 in every column: values and caption empty.
    EXPECT_EQ(TextOf(t, "qrlTekst5"), "");
    EXPECT_EQ(TextOf(t, "qrlTekst11"), "");
    EXPECT_EQ(TextOf(t, "qrlVaerdi11_1"), "");
    // 5.24 m³ per DE prints with one decimal in every column.
    for (const char* c : {"qrlVaerdi9_1", "qrlVaerdi9_2", "qrlVaerdi9_3"}) {
        EXPECT_EQ(TextOf(t, c), "5,2") << c;
    }
    EXPECT_EQ(TextOf(t, "qrlTekst6"), "Vandforbrug i alt");
    // Meters in order of first appearance; one of the previous period only has 0 in column 1.
    EXPECT_EQ(LinesOf(t, "memVandmaalere"), (std::vector<std::string>{"A", "B", "Gammel brønd"}));
    EXPECT_EQ(LinesOf(t, "memVandforbrug1"), (std::vector<std::string>{"100", "50", "0"}));
    EXPECT_EQ(LinesOf(t, "memVandforbrug2"), (std::vector<std::string>{"0", "0", "70"}));
}

TEST_F(WaterSectionTest, OnlyTheCurrentPeriodAndBandsOfZeros) {
    Meter(p2004, "A", 100);
    Meter(p2003, "B", 40);
    Totals(p2003, 40, 1.0, 0);
    TqrVand water(env());
    const std::string t = Print(water, 0);
    EXPECT_EQ(TextOf(t, "qrlMarkvandDatoStart2"), "");
    EXPECT_EQ(LinesOf(t, "memVandmaalere"), (std::vector<std::string>{"A"}));
    EXPECT_EQ(TextOf(t, "memVandforbrug2"), "");
    // Without irrigation every number of the band reads 0: the zero hook leaves it out.
    EXPECT_FALSE(Printed(t, "cbVandforbrugMarkvand")) << t;
    EXPECT_FALSE(Printed(t, "cbVandforbrug")) << t;
    EXPECT_TRUE(Printed(t, "cbVandMaalere")) << t;
}

} // namespace
} // namespace kv
