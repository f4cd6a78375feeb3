/*
 * Inserts norm and period rows into the fixture's database, prints the area and production section
 * and checks what came out. The fixture seeds the norms every test relies on, and its small
 * helpers insert one row each for a given period. A test inserts its rows first, then constructs
 * the section and prints it, because the expectations are read from the finished print or from the
 * memos it left behind. The second argument of Print decides how many earlier periods get a column
 * beside 2004.
 */
#include "evledger/reports/qr_ev_areal_og_produktion.h"

#include <gtest/gtest.h>

#include "evledger/reports/sections_fixture_test_support.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

using Lines = std::vector<std::string>;

class AreaProductionSectionTest : public SectionsFixture {
protected:
    void SetUp() override {
        // A fatal assertion only returns from the function it stands in, so the wrapper is needed
        // to stop here too when the base set-up fails, before any norm is added.
        ASSERT_NO_FATAL_FAILURE(SectionsFixture::SetUp());
        // Both crop norms point to this unit by id 1, which is where the "kg" behind the expected
        // yields comes from.
        AddNorm("tbl_norm_enheder", "enh", 1, {{"f_enh_enhed", Variant::Text("kg")}});
        AddNorm("tbl_norm_afgroeder", "afg", 21,
                {{"f_afg_afgroede", Variant::Text("Vårbyg")}, {"f_afg_enh_id", Variant::Int(1)}});
        // A crop norm that expired before the periods printed.
        AddNorm("tbl_norm_afgroeder", "afg", 22,
                {{"f_afg_afgroede", Variant::Text("Hør")}, {"f_afg_enh_id", Variant::Int(1)}},
                EncodeDate(2001, 12, 31));
        // The number 4 is joined with the text of the soil row, 'T', to give the expected name
        // "JB4 T".
        AddNorm("tbl_norm_jordtype", "jrd", 31, {{"f_jrd_jb_nr", Variant::Int(4)}});
        AddNorm("tbl_norm_husdyrart", "hsa", 41, {{"f_hsa_husdyrart", Variant::Text("Malkekøer")}});
        AddNorm("tbl_norm_husdyrart", "hsa", 42, {{"f_hsa_husdyrart", Variant::Text("Kvier")}});
    }
    void Area(int period, double cultivated, double total, double harmony) {
        Exec("INSERT INTO tbl_areal (f_are_per_id, f_are_dyrket_ha, f_are_samlet_ha, f_are_harmoniareal) "
             "VALUES (:p1, :p2, :p3, :p4)",
             {Variant::Int(period), Variant::Float(cultivated), Variant::Float(total),
              Variant::Float(harmony)});
    }
    // Takes the yield per hectare, not the total, so several rows of one crop have to be averaged
    // by area. The crop id need not exist among the norms.
    void Crop(int period, int crop, double ha, double yield) {
        Exec("INSERT INTO tbl_afgroeder (f_agr_per_id, f_agr_afg_id, f_agr_areal_ha, "
             "f_agr_udbytte_kg_el_fe_pr_ha) "
             "VALUES (:p1, :p2, :p3, :p4)",
             {Variant::Int(period), Variant::Int(crop), Variant::Float(ha), Variant::Float(yield)});
    }
    // Every row uses soil norm 31 and the text 'T', so two calls for one period give two rows of
    // the same soil type.
    void Soil(int period, double ha) {
        Exec("INSERT INTO tbl_jordtype (f_jrt_per_id, f_jrt_jrd_id, f_jrt_jordtype, f_jrt_antal_ha) "
             "VALUES (:p1, 31, 'T', :p2)",
             {Variant::Int(period), Variant::Float(ha)});
    }
    // The kind is a Variant so that a test can pass an empty one and get a livestock row without a
    // kind.
    void Animals(int period, const Variant& kind, double count) {
        Exec("INSERT INTO tbl_besaetning_detail (f_bed_per_id, f_bed_hsa_id, f_bed_ant_aarsdyr_el_dyr_prod) "
             "VALUES (:p1, :p2, :p3)",
             {Variant::Int(period), kind, Variant::Float(count)});
    }
    void Units(int period, double own, double withTransfers) {
        Exec("INSERT INTO tbl_besaetning_kons (f_bek_per_id, f_bek_antal_de_ialt, f_bek_antal_de_afs_modt) "
             "VALUES (:p1, :p2, :p3)",
             {Variant::Int(period), Variant::Float(own), Variant::Float(withTransfers)});
    }
    // Reads the lines from the report's own memo instead of the printed text, so call it after
    // Print. The cast is unchecked: the name must belong to a Memo on that band.
    Lines Memo(TqrEv& s, const char* band, const char* name) {
        return static_cast<report::Memo*>(s.Report.FindBand(band)->Find(name))->lines;
    }
};

TEST_F(AreaProductionSectionTest, AreasCropsLivestockAndHarmonyOverTwoPeriods) {
    Area(p2004, 100, 120, 100);
    Area(p2003, 80, 90, 0);
    // The two rows merge into one line of 40 ha, with the yield (10 * 6000 + 30 * 8000) / 40 =
    // 7500. A plain average would give 7000.
    Crop(p2004, 21, 10, 6000);
    Crop(p2004, 21, 30, 8000);
    Crop(p2004, 22, 5, 1000);
    // No norm has id 99, and with zero area and yield the row also covers a weighted average with
    // no weight: its area and yield are expected to be empty.
    Crop(p2004, 99, 0, 0);
    // Would change both the 40 ha and the 7500 if rows of the earlier period were counted.
    Crop(p2003, 21, 99, 9999);
    // Two rows of one soil type in the same period: the print is expected to show the 12 of the
    // second row, not the sum of 22.
    Soil(p2004, 10);
    Soil(p2004, 12);
    Soil(p2003, 7);
    Animals(p2004, Variant::Int(41), 100);
    Animals(p2004, Variant(), 5);
    Animals(p2003, Variant::Int(41), 90);
    Animals(p2003, Variant::Int(42), 20);
    Units(p2004, 120, 120);
    Units(p2003, 50, 50);
    // The feed figure is stored a hundred times too large for print, so 285 comes out as "2,85".
    // The third key figure gets no value in either period, which is why its caption is expected to
    // be empty.
    Exec(
        "INSERT INTO tbl_husdyr (f_hus_per_id, f_hus_maelkeudn_kg_pr_aarsso, f_hus_fdrud_slsv_fe_pr_kg_tilv) "
        "VALUES (:p1, 8500, 285)",
        {Variant::Int(p2004)});
    // Only the livestock comment is set, so its band must print while the one for the harmony
    // figures stays away.
    SetText(p2004, "f_per_bem_arealprod_husdyr", "Køerne går ude");

    TqrEvArealOgProduktion s(env());
    const std::string t = Print(s, 1);
    EXPECT_EQ(TextOf(t, "qrlAreal1_1"), "100,0 ha");
    EXPECT_EQ(TextOf(t, "qrlAreal1_2"), "80,0 ha");
    EXPECT_EQ(TextOf(t, "qrlBedriftArealStart2"), "01-01-2003");
    EXPECT_EQ(TextOf(t, "qrlBedriftArealStart3"), "");
    // The soil section on the page of the area section prints without its period heading.
    EXPECT_EQ(TextOf(t, "qrlJordtyperStart1"), "");
    EXPECT_EQ(LinesOf(t, "memJordtyper"), (Lines{"JB4 T"}));
    EXPECT_EQ(LinesOf(t, "memJordtypeHa1"), (Lines{"12,0 ha"}));
    EXPECT_EQ(LinesOf(t, "memJordtypeHa2"), (Lines{"7,0 ha"}));
    // Crops of the current period: one line per norm crop, the yield weighted by area; an expired
    // norm is found by its id, an unknown one leaves the label empty.
    EXPECT_EQ(Memo(s, "chbAfgroeder", "memAfgroeder"), (Lines{"Vårbyg", "Hør", ""}));
    EXPECT_EQ(Memo(s, "chbAfgroeder", "memAfgroederAreal"), (Lines{"40,0 ha", "5,0 ha", ""}));
    EXPECT_EQ(Memo(s, "chbAfgroeder", "memAfgroederUdbytte"), (Lines{"7.500 kg", "1.000 kg", ""}));
    EXPECT_EQ(TextOf(t, "qrlAfgroederPeriode"), "01-01-2004  -  31-12-2004");
    // Livestock: column 1's kinds first, a kind of column 2 only after them; a missing kind has no name.
    EXPECT_EQ(Memo(s, "cbhHusdyrart", "memHusdyrart"), (Lines{"Malkekøer", "", "Kvier"}));
    EXPECT_EQ(Memo(s, "cbhHusdyrart", "memHusdyr1"), (Lines{"100", "5", ""}));
    EXPECT_EQ(Memo(s, "cbhHusdyrart", "memHusdyr2"), (Lines{"90", "", "20"}));
    // After the crop section the livestock section shows its heading again.
    EXPECT_EQ(TextOf(t, "qrlHusdyrartStart1"), "01-01-2004");
    EXPECT_EQ(TextOf(t, "qrlNoegletal1_1"), "8.500");
    EXPECT_EQ(TextOf(t, "qrlNoegletal3_1"), "2,85");
    EXPECT_EQ(TextOf(t, "qrlNoegletal2Tekst"), "");
    EXPECT_TRUE(Printed(t, "chbBemHusdyr")) << t;
    EXPECT_FALSE(Printed(t, "chbBemHarmoniforhold")) << t;
    EXPECT_EQ(TextOf(t, "qrlHarmoni1_1"), "120,0 DE");
    // 120 livestock units on a harmony area of 100 ha give 1.2 per hectare.
    EXPECT_EQ(TextOf(t, "qrlHarmoni8_1"), "1,2 DE");
    // No harmony area in 2003: its ratio stays empty while its livestock units print.
    EXPECT_EQ(TextOf(t, "qrlHarmoni6_2"), "50,0 DE");
    EXPECT_EQ(TextOf(t, "qrlHarmoni8_2"), "");
    // No irrigable area and no designation was inserted, so both bands are left out.
    EXPECT_FALSE(Printed(t, "cbMarkVanding")) << t;
    EXPECT_FALSE(Printed(t, "chbOmraadeudpegning")) << t;
}

TEST_F(AreaProductionSectionTest, LivestockOfAPeriodNotShownIsLeftOut) {
    Animals(p2003, Variant::Int(42), 20);
    Animals(p2002, Variant::Int(41), 7);
    // A soil type the norms do not know is named by its own text.
    Exec("INSERT INTO tbl_jordtype (f_jrt_per_id, f_jrt_jrd_id, f_jrt_jordtype, f_jrt_antal_ha) "
         "VALUES (:p1, 39, 'Lerjord', 3)",
         {Variant::Int(p2004)});
    TqrEvArealOgProduktion s(env());
    // With 0 earlier periods only 2004 has a column. The animals of 2003 and 2002 then have
    // nowhere to print, and the whole livestock band goes.
    const std::string t = Print(s, 0);
    EXPECT_EQ(LinesOf(t, "memJordtyper"), (Lines{"Lerjord"}));
    // Without an area row the area section does not print, so the soil section is the first to
    // need the period heading and shows it, unlike in the test above.
    EXPECT_EQ(TextOf(t, "qrlJordtyperStart1"), "01-01-2004");
    EXPECT_FALSE(Printed(t, "cbhHusdyrart")) << t;
    EXPECT_FALSE(Printed(t, "cbBedriftAreal")) << t;
    EXPECT_FALSE(Printed(t, "chbAfgroeder")) << t;
    EXPECT_FALSE(Printed(t, "DetailBand1")) << t;
}

} // namespace
} // namespace kv
