/*
 * Fills a property's periods through the fixture, prints the technical installations section for
 * the current period alone and checks the printed text by label and band name. The rows are chosen
 * so that one run shows a capacity, a zero capacity, a NULL capacity and a row of another period.
 * One dataset is opened beforehand, so the end of the test can tell whether the section puts back
 * the state it found.
 */
#include "evledger/reports/qr_tekniske_anlaeg.h"

#include <gtest/gtest.h>

#include "evledger/registration/dm_tekniske_anlaeg.h"
#include "evledger/reports/section_layout.h"
#include "evledger/reports/sections_fixture_test_support.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

class InstallationsSectionTest : public SectionsFixture {};

TEST_F(InstallationsSectionTest, SixListsWithCapacitiesAndComments) {
    // The fuel tanks below point to norm 601 as their type, and its text is what the first tank
    // column prints.
    AddNorm("tbl_norm_tekster", "tek", 601,
            {{"f_tek_teg_id", Variant::Int(70)}, {"f_tek_tekst", Variant::Text("Overjordisk tank")}});
    Exec("INSERT INTO tbl_braendstoftanke (f_bst_per_id, f_bst_tek_type_id, f_bst_kapacitet_l) VALUES (:p1, "
         "601, 12500)",
         {Variant::Int(p2004)});
    // Capacity 0 leaves only the unit, "l", where the tank above prints "12.500 l".
    Exec("INSERT INTO tbl_braendstoftanke (f_bst_per_id, f_bst_tek_type_id, f_bst_kapacitet_l) VALUES (:p1, "
         "601, 0)",
         {Variant::Int(p2004)});
    // No capacity is given, so it is NULL and the storage line prints just "m³".
    Exec("INSERT INTO tbl_opbev_anlaeg_husdg (f_oah_per_id, f_oah_byggetidspunkt_aarstal) VALUES (:p1, 1998)",
         {Variant::Int(p2004)});
    // A tank of the previous period is not the current period's.
    Exec("INSERT INTO tbl_braendstoftanke (f_bst_per_id, f_bst_kapacitet_l) VALUES (:p1, 777)",
         {Variant::Int(p2003)});
    // Only waste water gets a comment, so its text band must print while the one for stable
    // installations stays away.
    SetText(p2004, "f_per_bem_teknanl_spildevand", "Ingen spildevand");
    auto& area = section::Module<TdmTekniskeAnlaeg>(app, EvSlot::dmTekniskeAnlaeg);
    // With one list open and the others closed, a section that closed or opened them all alike
    // would fail the checks at the end.
    area.Staldanlaeg.cds.Open();

    TqrTekniskeAnlaeg installations(env());
    const std::string t = Print(installations, 0);
    EXPECT_EQ(LinesOf(t, "qrdbBraendstoftanke1"),
              (std::vector<std::string>{"Overjordisk tank", "Overjordisk tank"}));
    EXPECT_EQ(LinesOf(t, "qrdbBraendstoftanke2"), (std::vector<std::string>{"12.500 l", "l"}));
    EXPECT_EQ(LinesOf(t, "qrdbOpbevAnlaegHusdg2"), (std::vector<std::string>{"m³"}));
    EXPECT_EQ(LinesOf(t, "qrdbOpbevAnlaegHusdg3"), (std::vector<std::string>{"1998"}));
    // Every kind prints its heading and titles, also without installations.
    for (const char* heading : {"hbOpbevAnlaegHusdg", "hbSpildevandsanlaeg", "hbFyldeRengoeringspladser",
                                "hbBraendstoftanke", "hbVandindvindingsanlaeg", "hbStaldanlaeg"}) {
        EXPECT_TRUE(Printed(t, heading)) << heading;
    }
    EXPECT_EQ(TextOf(t, "qrlStaldanlaeg2"), "Stipladser/båse");
    EXPECT_TRUE(Printed(t, "cbSpildevandsanlaegTekst")) << t;
    EXPECT_FALSE(Printed(t, "cbStaldanlaegTekst")) << t;
    EXPECT_TRUE(Printed(t, "cbIndledning")) << t;
    // The lists are back as they were: the stable list open, the others closed.
    EXPECT_TRUE(area.Staldanlaeg.cds.Active());
    EXPECT_FALSE(area.Braendstoftanke.cds.Active());
    EXPECT_FALSE(area.OpbevAnlaegHusdg.cds.Active());
}

} // namespace
} // namespace kv
