// A sub-field year's irrigations, plant protection, fertiliser and manure rows over member 4711's
// field database, its property-level norms and the RAVN source.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fieldplan/ravn/ravn_field_fixture.h"

namespace kv::test {
namespace {

// Converts one sub-field year of a fixture holding irrigations, sprayings, fertiliser and manure
// events, then compares target rows and log lines. SetUp loads the fixture and changes the source
// before it starts the conversion. Each test calls ConvertFirstSubFieldYear before it reads the
// target, and the full-store test takes up link numbers before that call. Link ids are handed out
// during the run, so expected rows are built from ids read back through Id.
class RavnApplicationsTest : public RavnFieldTest {
protected:
    void SetUp() override {
        RavnFieldTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // fixture would still be loaded for a skipped test.
        if (IsSkipped())
            return;
        LoadFixture({"minimal.txt", "applications.txt"});
        // This is the NytteGrp 1 that the manure test expects in its log line about a missing
        // NORM_NYTTIG row.
        UpdateSource("update LK_AFGROEDETYPE set L1AGT_NYTTEGRP = 1");
        StartConversion();
    }

    std::string Id(const std::string& sql) { return std::to_string(Int(Target(), sql)); }
};

TEST_F(RavnApplicationsTest, IrrigationsTakeTheMachinesNormWhereTheQuantityIsFromTheNorm) {
    ConvertFirstSubFieldYear();
    // Each string is one row with its columns joined by tabs. Comparing the whole vector also
    // fixes the number and order of the rows, so an extra row fails the test.
    EXPECT_EQ(RowsOf(AAD_MARKVANDING),
              (std::vector<std::string>{"12030101\t20030601\t25", "12030101\t20030615\t30"}));
}

TEST_F(RavnApplicationsTest, FertiliserRowsTakeTheirNormsContentsAndMinimumForAQuantityFromTheNorm) {
    ConvertFirstSubFieldYear();
    EXPECT_EQ(RowsOf(AAD_HANDGOEDN),
              (std::vector<std::string>{
                  "12030101\t   800  0E4711\t20030410\t250\t27\t0\t0\t10\tKalkammonsalpeter",
                  "12030101\t   800  0E4711\t20030410\t300\t27\t0\t0\t8\tKalkammonsalpeter"}));
}

TEST_F(RavnApplicationsTest, ASprayingGetsItsTreatmentIdSprayerRemarkAndActiveSubstances) {
    ConvertFirstSubFieldYear();
    const std::string behId =
        Id("select L2BEH_BEH_LBNR from LK_BEHANDLING where L2BEH_DELMARK_ID = 10 and L2BEH_BEHANDL_ID = 44");
    ASSERT_NE(behId, "-1");
    EXPECT_EQ(Rows(Target(), LK_BEHANDLING), 1) << "the unknown product gets no treatment link";
    const std::vector<std::string> rows = RowsOf(AAD_PLANTEVAERN);
    // This must be an ASSERT, because rows[0] is read next and an empty vector has no first
    // element.
    ASSERT_EQ(rows.size(), 1u);
    // Only the start and the end of the row are compared; the columns between them are not checked
    // by this test.
    EXPECT_THAT(rows[0], testing::StartsWith("12030101\t" + behId + "\t   700  0E4711\t1\t"));
    EXPECT_THAT(rows[0],
                testing::EndsWith("\t3\t1.5\t1\t20030515\t10\t    10  0LQV\t31\t3\tTørt vejr - halv dosis"));
    EXPECT_EQ(RowsOf(AAD_AKTIVSTOF), (std::vector<std::string>{"12030101\t" + behId + "\t5\t360\t2",
                                                               "12030101\t" + behId + "\t9\t0.5\t2"}));
    EXPECT_THAT(logLines,
                testing::Contains(testing::EndsWith(
                    "Kunne ikke finde post i M_MIDDELHANDNAVN:    799  0E4711 Pr. 20030520 på mark: 1-0")));
}

TEST_F(RavnApplicationsTest, AManureApplicationWithItsSpreaderIncorporationEfficiencyAndManureTypeShares) {
    ConvertFirstSubFieldYear();
    const std::string gdnId =
        Id("select L2GDU_UDBR_LBNR from LK_GDNUDBRINGNING where L2GDU_HUSDGDNHAEND_ID = 5");
    const std::string lagerId = Id("select L2GDL_LAGERID from LK_GDNLAGER where L2GDL_GDNLAGER_ID = 2");
    // Group 1: 60 corrected by 10 for the spreader's method; group 3 has no value and counts 100.
    EXPECT_THAT(RowsOf(AAD_HUSDGOEDN), testing::Contains("12030101\t" + gdnId + "\t" + lagerId +
                                                         "\t20030320\t2\t20030330\t30\t5\t1\t4\t82\t1\t10"));
    EXPECT_THAT(RowsOf(AAD_PRODFORHOLD), testing::IsSupersetOf({"12030101\t" + gdnId + "\t1\t0.6",
                                                                "12030101\t" + gdnId + "\t3\t0.4"}));
    EXPECT_THAT(logLines,
                testing::Contains(testing::EndsWith(
                    "Der findes ingen record i NORM_NYTTIG for år: 2003 måned: 3 NytteGrp: 1 GdnGruppe: "
                    "3(GHN_ID=5)")));
}

TEST_F(RavnApplicationsTest, AnEventWithoutStoreWritesNoRowThatPointsNowhere) {
    ConvertFirstSubFieldYear();
    EXPECT_EQ(Rows(Target(), AAD_HUSDGOEDN, "where DAHUG_UDBRDATO = 20030420"), 0);
    // Catches 0 and the look-up's negative codes such as -2 written as a store id. The condition
    // lets -99 through, so the check by date above is the one that covers this event.
    EXPECT_EQ(Rows(Target(), AAD_HUSDGOEDN, "where DAHUG_LAGERID < 1 and DAHUG_LAGERID <> -99"), 0);
    EXPECT_THAT(logLines, testing::Contains(
                              testing::EndsWith("Fejl ved udtagning af LagerID på: 4711 returkode: -99")));
}

// Stores 101 to 199 make 99 links and leave out store 2, which the manure test finds linked. That
// store therefore still needs a new link when the sub-field year converts, and gets -2.
TEST_F(RavnApplicationsTest, AFullStoreGroupLogsTheReturnCodeAndWritesNoRow) {
    // The property's 99 store links of the year are taken.
    for (int32_t store = 101; store <= 199; ++store)
        ASSERT_GT(conversion->LkGdnLager(2003, "4711", store), 0);
    ConvertFirstSubFieldYear();
    // Other tests find rows for both dates, so their absence here comes from the full group.
    EXPECT_EQ(Rows(Target(), AAD_HUSDGOEDN, "where DAHUG_UDBRDATO in (20030320, 20030425)"), 0);
    EXPECT_EQ(Rows(Target(), AAD_PRODFORHOLD), 0);
    EXPECT_THAT(logLines,
                testing::Contains(testing::EndsWith("Fejl ved udtagning af LagerID på: 4711 returkode: -2")));
}

TEST_F(RavnApplicationsTest, AnApplicationWithoutItsQuantityIsLoggedAndWrittenWithoutEfficiency) {
    ConvertFirstSubFieldYear();
    // The five conditions must hold in one row: the application is kept, with -99 in the quantity
    // and in the columns that go with it.
    EXPECT_EQ(Rows(Target(), AAD_HUSDGOEDN,
                   "where DAHUG_UDBRDATO = 20030425 and DAHUG_MAENGDE = -99 and DAHUG_NYTTEV = -99 and "
                   "DAHUG_NYT_GRP = -99 and DAHUG_UDBRMAADE = -99 and DAHUG_NEDBRDATO = -99"),
              1);
    EXPECT_THAT(logLines, testing::Contains(testing::EndsWith(
                              "Der mangler mængdeangivelse ved gødningsudbringning 20030425 på mark: 1-0")));
}

TEST_F(RavnApplicationsTest, TheIncorporatingPloughIsAFieldOperation) {
    ConvertFirstSubFieldYear();
    // The date 20030330 is also the second date in the manure test's AAD_HUSDGOEDN row, so the
    // operation and the application must agree on it.
    EXPECT_EQ(RowsOf(AAD_MARKOPERA), (std::vector<std::string>{"12030101\t1\t20030330\t1"}));
}

} // namespace
} // namespace kv::test
