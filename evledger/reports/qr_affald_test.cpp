/*
 * Prints the waste section from rows put straight into tbl_affald, then checks both the printed
 * text and the memo lines left in the section's bands. The rows all point at norm text 501 and
 * unit 1, so a test that expects names or units has to add those norms before it prints.
 */
#include "evledger/reports/qr_affald.h"

#include <gtest/gtest.h>

#include "evledger/registration/dm_affald.h"
#include "evledger/reports/section_layout.h"
#include "evledger/reports/sections_fixture_test_support.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

class WasteSectionTest : public SectionsFixture {
protected:
    void Waste(const Variant& amount) {
        Exec("INSERT INTO tbl_affald (f_aff_per_id, f_aff_tek_affald_id, f_aff_maengde_pr_aar, f_aff_enh_id) "
             "VALUES (:p1, 501, :p2, 1)",
             {Variant::Int(p2004), amount});
    }
};

TEST_F(WasteSectionTest, OneLinePerRowAmountsRoundedAndZeroEmpty) {
    AddNorm("tbl_norm_tekster", "tek", 501,
            {{"f_tek_teg_id", Variant::Int(90)}, {"f_tek_tekst", Variant::Text("Spildolie")}});
    AddNorm("tbl_norm_enheder", "enh", 1, {{"f_enh_enhed", Variant::Text("kg")}});
    Waste(Variant::Float(1234.6));
    Waste(Variant::Float(0));
    SetText(p2004, "f_per_bem_affald_afslutning", "Slut på \"affald\"");
    TqrAffald waste(env());
    const std::string t = Print(waste, 2);
    EXPECT_EQ(Bands(t), (std::vector<std::string>{"qrbEvHeader", "QRBand1", "DetailBand1", "cbIndledning",
                                                  "cbAffald", "cbAfslutning", "qrbEvFooter"}))
        << t;
    // Both rows use norm 501 and the name must come twice: rows of one kind are not merged.
    EXPECT_EQ(LinesOf(t, "memAffaldArt"), (std::vector<std::string>{"Spildolie", "Spildolie"}));
    // The amount memo keeps its empty line for 0, so the lines stay aligned.
    auto* amounts = static_cast<report::Memo*>(waste.Report.FindBand("cbAffald")->Find("memAffaldMaengde"));
    // 1234.6 rounds to 1235 and prints with a point between the thousands.
    EXPECT_EQ(amounts->lines, (std::vector<std::string>{"1.235", ""}));
    auto* disposal =
        static_cast<report::Memo*>(waste.Report.FindBand("cbAffald")->Find("memAffaldBortskaffelse"));
    // The inserted rows set no disposal, yet each still takes an empty line, which keeps this
    // column as long as the others.
    EXPECT_EQ(disposal->lines, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(LinesOf(t, "memEnhed"), (std::vector<std::string>{"kg", "kg"}));
    EXPECT_NE(t.find("Slut på \"affald\""), std::string::npos) << t;
    // The section leaves the waste lines closed as it found them.
    EXPECT_FALSE(section::Module<TdmAffald>(app, EvSlot::dmAffald).cdsAffald.Active());
}

TEST_F(WasteSectionTest, NoRowsPrintsTheHeadings) {
    TqrAffald waste(env());
    const std::string t = Print(waste, 0);
    // The band prints although the period has no waste, so the headings stand over an empty list.
    EXPECT_TRUE(Printed(t, "cbAffald")) << t;
    EXPECT_EQ(TextOf(t, "qrlAffaldMaengde"), "Mængde pr. år");
    EXPECT_EQ(TextOf(t, "memAffaldArt"), "");
}

} // namespace
} // namespace kv
