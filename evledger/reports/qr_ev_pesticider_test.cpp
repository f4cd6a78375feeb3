/*
 * Prints the pesticide section against a test database and reads back the text of its named
 * controls. The fixture lays down norms for units, six products, one crop and one glyphosate
 * target, and small helpers insert a single registration row per call. The tests run the section
 * with a chosen number of earlier periods, where column 1 is the current period and the next ones
 * lie further back. Two of them also check that the session's current period is restored after the
 * run.
 */
#include "evledger/reports/qr_ev_pesticider.h"

#include <gtest/gtest.h>

#include "evledger/registration/dm_pesticider_behandlingsindex.h"
#include "evledger/reports/section_layout.h"
#include "evledger/reports/sections_fixture_test_support.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

using Lines = std::vector<std::string>;

class PesticideSectionTest : public SectionsFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SectionsFixture::SetUp());
        AddNorm("tbl_norm_enheder", "enh", 3, {{"f_enh_enhed", Variant::Text("l")}});
        AddNorm("tbl_norm_enheder", "enh", 4, {{"f_enh_enhed", Variant::Text("tablet")}});
        // The third argument is the type id that decides the category: the first test finds 272,
        // 279 and 280 in memos 1, 2 and 3, 281 and 282 together in memo 4, and 283 in none.
        Product(1, "Roundup", 272, "Xi", "", 3);
        Product(2, "Amistar", 279, "", "N", 3);
        Product(3, "Karate", 280, "Xn", "N", 4);
        Product(4, "Cycocel", 281, "", "", 3);
        Product(5, "Bejds", 282, "", "", 3);
        Product(6, "Andet", 283, "", "", 3);
        AddNorm("tbl_norm_afgroeder", "afg", 21,
                {{"f_afg_afgroede", Variant::Text("Vinterhvede")}, {"f_afg_BI_afgr", Variant::Bool(true)}});
        // Id 77 is the only glyphosate target added here, so a registration that points at 88 has
        // a target id without a norm.
        ExecNorm("INSERT INTO tbl_norm_maaltal_glyphosatmidler (f_mgm_id, f_mgm_startdato, f_mgm_maaltal) "
                 "VALUES (77, :p1, 1.25)",
                 {Variant::Date(EncodeDate(2000, 1, 1))});
    }
    void Product(int id, const char* name, int type, const char* class1, const char* class2, int unit) {
        AddNorm("tbl_norm_sproejtemiddel", "spr", id,
                {{"f_spr_handelsnavn", Variant::Text(name)},
                 {"f_spr_tek_sproejtemtype_id", Variant::Int(type)},
                 {"f_spr_fareklasse_1", Variant::Text(class1)},
                 {"f_spr_fareklasse_2", Variant::Text(class2)},
                 {"f_spr_enh_id", Variant::Int(unit)}});
    }
    // Each call adds a row of its own, so two calls for one product, 2.5 and 1.5, leave the
    // section to add them up to one line with 4,0.
    void Used(int period, int product, double amount) {
        Exec("INSERT INTO tbl_pesticider_aktivstof_detail (f_pad_per_id, f_pad_spr_id, "
             "f_pad_forbrugt_paa_bedrift) "
             "VALUES (:p1, :p2, :p3)",
             {Variant::Int(period), Variant::Int(product), Variant::Float(amount)});
    }
    // The weeds figure goes into two columns through the repeated :p2. Crop and area are fixed at
    // id 21 and 10 ha, so a second call for a period adds a second row for the same crop.
    void CropIndex(int period, double weeds, double target) {
        Exec("INSERT INTO tbl_pesticider_beh_index_detail (f_pbd_per_id, f_pbd_afg_id, f_pbd_areal_ha, "
             "f_pbd_behindex_udkrudt, f_pbd_behindex_afgroede, f_pbd_Maal_ukrudt) VALUES (:p1, 21, 10, :p2, "
             ":p2, :p3)",
             {Variant::Int(period), Variant::Float(weeds), Variant::Float(target)});
    }
    // The last argument is the id of a norm row and not the target itself; the section has to look
    // the value up.
    void Glyphosate(int period, double bi, int targetId) {
        Exec("INSERT INTO tbl_pesticider_beh_index_maaltal (f_pbd_per_id, f_pbd_kvik_BI, f_pbd_kvik_Maal_id) "
             "VALUES (:p1, :p2, :p3)",
             {Variant::Int(period), Variant::Float(bi), Variant::Int(targetId)});
    }
    // Reads the memo from the section object after printing, so it shows what the last fill left
    // there. The cast is unchecked: the name must belong to a Memo in that band.
    Lines Memo(TqrEv& s, const char* band, const char* name) {
        return static_cast<report::Memo*>(s.Report.FindBand(band)->Find(name))->lines;
    }
};

TEST_F(PesticideSectionTest, ProductsByTypeSubstanceAndTreatmentIndexPerPeriod) {
    Used(p2004, 1, 2.5);
    Used(p2004, 1, 1.5);
    Used(p2004, 2, 1);
    Used(p2004, 3, 4);
    Used(p2004, 4, 2);
    Used(p2004, 5, 3);
    Used(p2004, 6, 9);
    Used(p2003, 2, 7);
    Exec("INSERT INTO tbl_pesticider_aktivstof_kons (f_pak_per_id, f_pak_kg_aktivstof_ialt, "
         "f_pak_kg_aktivstof_gns_pr_ha) VALUES (:p1, 12.34, 0.456)",
         {Variant::Int(p2003)});
    Exec("INSERT INTO tbl_pesticider_aktivstof_sum (f_pas_per_id, f_pas_referencetal_aktivstof) VALUES (:p1, "
         "0.5)",
         {Variant::Int(p2003)});
    CropIndex(p2004, 1.5, 2);
    CropIndex(p2003, 0.8, 2);
    Glyphosate(p2004, 0.4, 77);
    Glyphosate(p2003, 0.3, 88);

    TqrEvPesticider s(env());
    // One earlier period is asked for, so columns 1 and 2 hold 2004 and 2003 and the labels of
    // column 3 stay empty.
    const std::string t = Print(s, 1);
    EXPECT_EQ(LinesOf(t, "memNavn1"), (Lines{"Roundup"}));
    EXPECT_EQ(LinesOf(t, "memMaengde1"), (Lines{"4,0"}));
    EXPECT_EQ(LinesOf(t, "memFareklasse1"), (Lines{"Xi"}));
    EXPECT_EQ(LinesOf(t, "memFareklasse2"), (Lines{"N"}));
    EXPECT_EQ(LinesOf(t, "memFareklasse3"), (Lines{"Xn, N"}));
    EXPECT_EQ(LinesOf(t, "memEnhed3"), (Lines{"tabl."}));
    EXPECT_EQ(LinesOf(t, "memNavn4"), (Lines{"Cycocel", "Bejds"}));
    // A product of another type is in no band; the previous period's products are not listed.
    EXPECT_EQ(t.find("Andet"), std::string::npos) << t;
    EXPECT_EQ(LinesOf(t, "memNavn2"), (Lines{"Amistar"}));
    // Rounding differs by row: 12.34 kg prints with one decimal as 12,3, while 0.456 per hectare
    // and the reference 0.5 get two, 0,46 and 0,50.
    EXPECT_EQ(TextOf(t, "qrlAktivstof1_2"), "12,3");
    EXPECT_EQ(TextOf(t, "qrlAktivstof2_2"), "0,46");
    EXPECT_EQ(TextOf(t, "qrlAktivstof3_2"), "0,50");
    EXPECT_EQ(TextOf(t, "qrlAktivstofStart3"), "");
    // Each period's treatment index was recomputed and stored while it was current for a moment.
    EXPECT_EQ(TextOf(t, "qrlIndexBI1_1"), "1,50");
    EXPECT_EQ(TextOf(t, "qrlIndexBI1_2"), "0,80");
    EXPECT_EQ(TextOf(t, "qrlIndexMaal1_2"), "2,00");
    EXPECT_EQ(TextOf(t, "qrlBI2"), "BI");
    EXPECT_EQ(TextOf(t, "qrlBI3"), "");
    EXPECT_EQ(session.CurrentPeriodId, p2004);
    // The test itself stores no totals row for 2003, so the single row counted here was made by
    // the run.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM tbl_pesticider_beh_index_kons WHERE f_pbk_per_id = :p1",
                     {Variant::Int(p2003)})
                  .AsInt(),
              1);
    // The glyphosate target by its norm id; an id the norms lack prints nothing.
    EXPECT_EQ(TextOf(t, "qrlIndexBI6_1"), "0,40");
    EXPECT_EQ(TextOf(t, "qrlIndexMaal6_1"), "1,25");
    EXPECT_EQ(TextOf(t, "qrlIndexBI6_2"), "0,30");
    EXPECT_EQ(TextOf(t, "qrlIndexMaal6_2"), "");
    // Per crop of the current period, the totals with two decimals always.
    EXPECT_EQ(Memo(s, "cbSkadevoldere", "memAfgroede"), (Lines{"Vinterhvede"}));
    // The memos run in pairs of BI and Mål: 1 and 2 are the first group, 3 opens the second, which
    // has no figure here, and 9 and 10 are the fifth pair.
    EXPECT_EQ(Memo(s, "cbSkadevoldere", "memIndex1"), (Lines{"1,50"}));
    EXPECT_EQ(Memo(s, "cbSkadevoldere", "memIndex3"), (Lines{""}));
    EXPECT_EQ(Memo(s, "cbSkadevoldere", "memIndex9"), (Lines{"1,50"}));
    EXPECT_EQ(Memo(s, "cbSkadevoldere", "memIndex10"), (Lines{"2,00"}));
    EXPECT_EQ(TextOf(t, "qrlBedrift2_12"), "1,25");
    EXPECT_TRUE(Printed(t, "cbIndledning")) << t;
}

TEST_F(PesticideSectionTest, PeriodsEndingOnTheSameDayTakeTheirColumnsLatestMadeFirst) {
    // Made after 2003 and ending the same day: it comes first, as in the period list.
    const int tied = AddPeriod(EncodeDate(2003, 7, 1), EncodeDate(2003, 12, 31));
    for (const auto& [period, kg] : {std::pair{p2003, 12.34}, std::pair{tied, 7.5}}) {
        Exec("INSERT INTO tbl_pesticider_aktivstof_kons (f_pak_per_id, f_pak_kg_aktivstof_ialt) VALUES (:p1, "
             ":p2)",
             {Variant::Int(period), Variant::Float(kg)});
    }
    TqrEvPesticider s(env());
    const std::string t = Print(s, 2);
    EXPECT_EQ(TextOf(t, "qrlAktivstof1_2"), "7,5") << t;
    EXPECT_EQ(TextOf(t, "qrlAktivstof1_3"), "12,3") << t;
}

TEST_F(PesticideSectionTest, AFailingPeriodStillRestoresTheCurrentPeriod) {
    CropIndex(p2003, 0.8, 2);
    auto& index = section::Module<TdmPesticiderBehandlingsindex>(app, EvSlot::dmPesticiderBehandlingsindex);
    // The 2003 totals cannot be stored, and the box that says so ends the run.
    index.OnKonsFigure = [this](const std::string&) {
        // Throws only while 2003 is the current period, that is in the middle of the momentary
        // switch; this hook lets the totals of 2004 through.
        if (session.CurrentPeriodId == p2003) {
            throw Exception("brud");
        }
    };
    // Turning the error box into an exception lets the failure leave Run, where the test can catch
    // it.
    session.Dialogs.Error = [](const std::string& text) { throw Exception(text); };
    TqrEvPesticider s(env());
    s.PreviousPeriods = 2;
    EXPECT_THROW(s.Run(), Exception);
    EXPECT_EQ(session.CurrentPeriodId, p2004);
    // Id, start and end are three separate session values; restoring the id alone would leave the
    // 2003 dates behind.
    EXPECT_EQ(session.CurrentPeriodStart, EncodeDate(2004, 1, 1));
    EXPECT_EQ(session.CurrentPeriodEnd, EncodeDate(2004, 12, 31));
    index.OnKonsFigure = nullptr;
    session.Dialogs.Error = nullptr;
}

TEST_F(PesticideSectionTest, NoGlyphosateNormsLeaveTheTargetEmpty) {
    ExecNorm("DELETE FROM tbl_norm_maaltal_glyphosatmidler");
    Glyphosate(p2004, 0.4, 77);
    CropIndex(p2004, 1, 1);
    TqrEvPesticider s(env());
    const std::string t = Print(s, 0);
    EXPECT_EQ(TextOf(t, "qrlIndexMaal6_1"), "");
    EXPECT_EQ(TextOf(t, "qrlIndexStart2"), "");
    EXPECT_EQ(TextOf(t, "qrlBehandlingsIndexStart2"), "");
    EXPECT_FALSE(Printed(t, "cbUkrudtsmidler")) << t;
}

} // namespace
} // namespace kv
