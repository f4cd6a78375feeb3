// Upg16 run through kvhost: generation-1 property and norm databases (16 and 7) become
// generation-2 ones (17 and 8).
#include <gtest/gtest.h>

#include "datalayer/buffers/init_record.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "maintenance/converters/converter_fixture_test_support.h"
#include "maintenance/converters/step_tables_test_support.h"

namespace kv::upg::test {
namespace {

// Plants generation-1 rows on both sides of each limit in the step, runs it through kvhost and
// reads the result back with the generation-2 records. The property database is checked for
// converted values, deleted rows, added defaults and layout, the norm database for its widened
// comments and version. One test instead expects a refusal and compares the file's bytes before
// and after. Rows must be planted before the run, because the old record types no longer fit the
// converted tables.
constexpr auto G1 = TSchemaGeneration::Gen1;
constexpr auto G2 = TSchemaGeneration::Gen2;

class Upg16 : public ConverterTest {
protected:
    // Takes the database name because standard treatments live in both the norm and the property
    // database, and both callbacks of the step widen their comments.
    void StandardTreatment(const std::string& dsn, const std::string& comment) {
        gen1::TRec_M_STDBEHANDLING row;
        InitRecord(TCatalogueGeneration{G1}, M_STDBEHANDLING, &row);
        SetText(row.SBH_STDPLANREF, "PLAN1");
        row.SBH_ID = 1;
        SetText(row.SBH_KOMMENTAR, comment);
        row.SBH_VAEKSTSTADIE = 31;
        Insert(dsn, G1, M_STDBEHANDLING, row);
    }
};

TEST_F(Upg16, SubFieldYearsConsumptionsAndLivestockOfAPropertyDatabase) {
    MakeDatabase("markdb", G1);
    // The step multiplies by 7 and then caps at 3000: 400 gives 2800, 428 gives 2996, while 429
    // gives 3003 and is cut to 3000. A missing value is skipped by both updates. The last row
    // gives -2147483646, one above the missing marker, so it still counts as a number.
    const struct {
        int32_t id;
        int32_t orgn2;
        int32_t expected;
    } orgn[] = {{1, 500, 3000},
                {2, 400, 2800},
                {3, MissingInt, MissingInt},
                {4, 428, 2996},
                {5, 429, 3000},
                {6, 306783378, 3000}, // 7 times it is 2147483646, the largest that fits
                {7, -306783378, -2147483646}};
    // Only row 1 carries the old subsidy mark J, so the copy into DMA_OKO_KONV_MARK can be told
    // from a constant.
    for (const auto& o : orgn)
        SubFieldYear("markdb", o.id, o.id == 1 ? "J" : "N", o.orgn2);
    gen1::TRec_M_MARKFORBRUG use;
    InitRecord(TCatalogueGeneration{G1}, M_MARKFORBRUG, &use);
    use.MFB_ID = 7;
    SetText(use.MFB_EJENDOM_ID, "12345678");
    // An odd number of tenths: 25 must become 2.5, where an integer division would give 2.
    use.MFB_TID = 25;
    SetText(use.MFB_KOMMENTAR, "Sprøjtet \"før\" regn");
    Insert("markdb", G1, M_MARKFORBRUG, use);
    // The same record is reused, so the second row keeps the first one's comment and property and
    // differs in its number and times. Each row has one time missing and the other set.
    use.MFB_ID = 8;
    use.MFB_TID = MissingInt;
    use.MFB_TIDEFF = 40;
    Insert("markdb", G1, M_MARKFORBRUG, use);
    gen1::TRec_M_BEHANDLING treatment;
    InitRecord(TCatalogueGeneration{G1}, M_BEHANDLING, &treatment);
    treatment.BHD_ID = 3;
    SetText(treatment.BHD_EJENDOM_ID, "12345678");
    SetText(treatment.BHD_KOMMENTAR, "Ærø");
    Insert("markdb", G1, M_BEHANDLING, treatment);
    StandardTreatment("markdb", "Std");
    for (int32_t year : {2002, 2003}) {
        gen1::TRec_M_HUSDYRHOLD herd;
        InitRecord(TCatalogueGeneration{G1}, M_HUSDYRHOLD, &herd);
        herd.HDH_ID = year;
        SetText(herd.HDH_EJENDOM_ID, "12345678");
        herd.HDH_AAR = year;
        Insert("markdb", G1, M_HUSDYRHOLD, herd);
    }
    // Gives 31 July and 1 August 2002, the last day before harvest year 2003 and its first day.
    for (int16_t day : {31, 1}) {
        gen1::TRec_M_GRAESNINGSPERIODE grazing;
        InitRecord(TCatalogueGeneration{G1}, M_GRAESNINGSPERIODE, &grazing);
        // Both periods belong to the herd of 2002, which stays, so it is the start date alone that
        // decides which one goes.
        grazing.GPO_HUSDYRHOLD_ID = 2002;
        SetText(grazing.GPO_EJENDOM_ID, "12345678");
        grazing.GPO_STARTDATO =
            TDateRec{2002, static_cast<uint16_t>(day == 31 ? 7 : 8), static_cast<uint16_t>(day)};
        Insert("markdb", G1, M_GRAESNINGSPERIODE, grazing);
        gen1::TRec_M_PRODUKTIONSPROFIL profile;
        InitRecord(TCatalogueGeneration{G1}, M_PRODUKTIONSPROFIL, &profile);
        profile.PPR_HUSDYRHOLD_ID = 2002;
        SetText(profile.PPR_EJENDOM_ID, "12345678");
        profile.PPR_STARTDATO = grazing.GPO_STARTDATO;
        Insert("markdb", G1, M_PRODUKTIONSPROFIL, profile);
    }
    // Manure events of the livestock (types 0, 1 and 7) from harvest year 2003 go; others stay.
    const struct {
        int32_t id, type, year;
    } events[] = {{1, 0, 2003}, {2, 1, 2003}, {3, 7, 2003}, {4, 3, 2003}, {5, 0, 2002}, {6, 7, 2004}};
    // Events 1, 2, 3 and 6 match both the type and the year. Event 4 is kept by its type 3 and
    // event 5 by its year 2002.
    for (const auto& e : events) {
        auto event = ManureEventRow(G1, e.id, e.type, e.year);
        Insert("markdb", G1, M_HUSDYRGDNHAEND, event);
    }
    const TLayouts before = Layouts("markdb");

    const TUpgRun run = Run(16, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    // Ordered by id so that the rows line up with the orgn table by index.
    const auto years = Rows<gen2::TRec_M_DELMARKAAR>("markdb", G2, M_DELMARKAAR, "order by DMA_DELMARK_ID");
    ASSERT_EQ(years.size(), std::size(orgn));
    for (size_t i = 0; i < std::size(orgn); ++i) {
        EXPECT_EQ(years[i].DMA_ORGN2, orgn[i].expected) << orgn[i].orgn2;
        // The step copies the old mark before it drops DMA_OKOTILSKUD; the other order would lose
        // it.
        EXPECT_STREQ(years[i].DMA_OKO_KONV_MARK, i == 0 ? "J" : "N");
        EXPECT_STREQ(years[i].DMA_ORGNINDBERET, "N");
    }
    const auto uses = Rows<gen2::TRec_M_MARKFORBRUG>("markdb", G2, M_MARKFORBRUG, "order by MFB_ID");
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_DOUBLE_EQ(uses[0].MFB_TID, 2.5);
    // MFB_TIDEFF was not set on the first row, and the missing integer must become the missing
    // real, not a tenth of the marker.
    EXPECT_TRUE(IsMissingFloat(uses[0].MFB_TIDEFF));
    EXPECT_TRUE(IsMissingFloat(uses[1].MFB_TID));
    EXPECT_DOUBLE_EQ(uses[1].MFB_TIDEFF, 4);
    EXPECT_EQ(Text(uses[0].MFB_KOMMENTAR), "Sprøjtet \"før\" regn");
    const auto treatments = Rows<gen2::TRec_M_BEHANDLING>("markdb", G2, M_BEHANDLING);
    ASSERT_EQ(treatments.size(), 1u);
    EXPECT_EQ(Text(treatments[0].BHD_KOMMENTAR), "Ærø");
    // Read once more by a plain select, apart from the record buffer, to show that the Danish
    // letters are stored right.
    EXPECT_EQ(Column("markdb", "select BHD_KOMMENTAR from M_BEHANDLING"), std::vector<std::string>{"Ærø"});
    const auto herds = Rows<gen2::TRec_M_HUSDYRHOLD>("markdb", G2, M_HUSDYRHOLD);
    ASSERT_EQ(herds.size(), 1u) << "harvest year 2003 and later is deleted";
    EXPECT_EQ(herds[0].HDH_AAR, 2002);
    EXPECT_STREQ(herds[0].HDH_NKORRFORPRODUKTION, "J");
    const auto grazing = Rows<gen2::TRec_M_GRAESNINGSPERIODE>("markdb", G2, M_GRAESNINGSPERIODE);
    ASSERT_EQ(grazing.size(), 1u) << "grazing from 1 August 2002 on is deleted";
    EXPECT_EQ(grazing[0].GPO_STARTDATO.month, 7);
    EXPECT_EQ(Column("markdb", "select PPR_STARTDATO from M_PRODUKTIONSPROFIL"),
              std::vector<std::string>{"2002-07-31"})
        << "production profiles from 1 August 2002 on are deleted";
    EXPECT_EQ(Column("markdb", "select GHN_ID from M_HUSDYRGDNHAEND order by GHN_ID"),
              (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(Rows<gen2::TRec_M_ADMEJDDATA>("markdb", G2, M_ADMEJDDATA).at(0).AED_STRUKTUR_VERS, 17);

    ExpectLayouts(before, Layouts("markdb"), FreshLayouts("markdb", G2), Upg16s, NotUpg16s);
    // The last column of the widened table.
    EXPECT_EQ(Layouts("markdb").at("M_MARKFORBRUG").back(),
              std::make_pair(std::string("MFB_KOMMENTAR"), std::string("char(254)")));
}

// Seven times the organic nitrogen must fit its 32-bit column: a value that would not stops the
// step, naming the row, and the database stays as it was.
TEST_F(Upg16, AnOrganicNitrogenWhoseSevenfoldLeavesItsColumnStopsTheStep) {
    // The first two are one past the limit 306783378 on either side: 7 times 306783379 is
    // 2147483653, above 2147483647. The last is one above the missing marker, so the query must
    // not pass over it as missing.
    for (const int32_t orgn2 : {306783379, -306783379, -400000000, -2147483646}) {
        SCOPED_TRACE(orgn2);
        MakeDatabase("markdb", G1);
        // A row that fits stands beside the one that does not, so the message has to pick out
        // sub-field year 2.
        SubFieldYear("markdb", 1, "N", 400);
        SubFieldYear("markdb", 2, "N", orgn2);
        const std::string before = Bytes("markdb");

        const TUpgRun run = Run(16, 2);
        EXPECT_FALSE(run.Ok);
        EXPECT_EQ(run.Code, 3);
        EXPECT_EQ(run.Text,
                  "Delmarkår 2 i høstår 2002 på ejendom 12345678: DMA_ORGN2 " + std::to_string(orgn2) +
                      " gange 7 giver " + std::to_string(int64_t{orgn2} * 7) +
                      ", som ikke kan gemmes i kolonnen (32-bit heltal). Databasen er ikke konverteret.");
        // The range check runs after the step has issued its first column changes and updates, so
        // equal bytes show that none of these remain.
        EXPECT_EQ(Bytes("markdb"), before);
    }
}

TEST_F(Upg16, TheColumnsItAddsHoldTheirDefaultsInTheRowsThatWereThere) {
    MakeDatabase("markdb", G1);
    // DMA_OKO_KONV_MARK is left out because the step overwrites its default with the old subsidy
    // mark. MFB_TID and MFB_TIDEFF reach theirs by way of the temporary MFB_TIDX and MFB_TIDEFFX.
    const std::vector<TAddedColumn> added = {{"M_MARKFORBRUG", "MFB_TID", "-1E+125"},
                                             {"M_MARKFORBRUG", "MFB_TIDEFF", "-1E+125"},
                                             {"M_HUSDYRHOLD", "HDH_NKORRFORPRODUKTION", "'J'"},
                                             {"M_HUSDYRHOLD", "HDH_BESKRIVELSE", "' '"},
                                             {"M_GDNLAGER", "GLG_PROJEKTERETKAPACITET", "-2147483647"},
                                             {"M_GDNLAGER", "GLG_KAPACITETMDR", "-2147483647"},
                                             {"M_NAVNLISTE", "NLT_DEBEDRIFT", "-2147483647"},
                                             {"M_NAVNLISTE", "NLT_ANTALDE", "-2147483647"},
                                             {"M_NAVNLISTE", "NLT_KGN", "-2147483647"},
                                             {"M_EJENDOMAAR", "EAA_FORHOJEDEUDBYTTE", "'N'"}};
    PlantEmptyRows("markdb", added);
    const TUpgRun run = Run(16, 2);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;
    ExpectDefaults("markdb", added);
}

TEST_F(Upg16, TheNormDatabaseGetsBothCommentsWidenedAndVersion8) {
    MakeDatabase("m_norm", G1);
    StandardTreatment("m_norm", std::string(65, 'k'));
    const TLayouts before = Layouts("m_norm");

    // Type 1 takes the norm path, which runs WidenStandardComments and nothing else of the
    // conversion.
    const TUpgRun run = Run(16, 1);
    ASSERT_TRUE(run.Ok) << run.Child.Out << run.Child.Err;

    const auto rows = Rows<gen2::TRec_M_STDBEHANDLING>("m_norm", G2, M_STDBEHANDLING);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::string(rows[0].SBH_KOMMENTAR), std::string(65, 'k'));
    EXPECT_EQ(rows[0].SBH_VAEKSTSTADIE, 31);
    EXPECT_EQ(Column("m_norm", "select STV_STRUKVERS from M_STRUKVERS"), std::vector<std::string>{"8"});
    // Upg16s would be wrong here: the norm path leaves its other seven tables alone.
    ExpectLayouts(before, Layouts("m_norm"), FreshLayouts("m_norm", G2),
                  {"M_STDBEHANDLING", "M_STDMARKFORBRUG", "M_STRUKVERS"}, NotUpg16s);
}

} // namespace
} // namespace kv::upg::test
