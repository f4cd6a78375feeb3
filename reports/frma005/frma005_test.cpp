// FrmA005 through kvhost: the 2004/05 field list, the nitrogen block, Skema A1's yields and the
// switch between Skema A2 and A3, on a small property.
#include "reports/hosttesting/report_host_run.h"
#include "reports/hosttesting/stored_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kv::reports::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The height the trace gives a band where it first prints.
std::string BandHeight(const std::string& trace, const std::string& band) {
    const size_t at = trace.find("  band " + band + " ");
    if (at == std::string::npos)
        return "<none>";
    // Seven is the length of "height="; the value runs to the end of the line and is compared as
    // text, such as "145.0".
    const size_t height = trace.find("height=", at) + 7;
    return trace.substr(height, trace.find('\n', height) - height);
}

// Holds the host that a test changes through SetField or SetDataSet before it prints. Googletest
// builds a new fixture object for each test, so every test starts with its own ReportHost.
class FrmA005Test : public ::testing::Test {
protected:
    HostRun Print() {
        HostRun run = host_.Run("print", host_.Folder().parent_path() / "skema.pdf");
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; the host's output is shown when the run fails.
        EXPECT_EQ(run.exitCode, 0) << run.out;
        return run;
    }
    ReportHost host_{KVHOST, KV_REPORT_LIBRARY, KV_FIXTURES};
};

TEST_F(FrmA005Test, InfoNamesTheEditionAndItsSixteenRequests) {
    const HostRun run = host_.Info();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.out, HasSubstr("No: 130\nValidFrom: 2004-08-01\nValidTo: 1901-01-01\n"
                                   "Title: Skema A (+ evt. A1 og A2/A3)\nDataSet: EjendomInfo\n"));
    // The Param line directly after ForarbejdetHusdyrGdn proves that this request comes last,
    // behind those of Skema A.
    EXPECT_THAT(run.out, HasSubstr("DataSet: Arealsum\nDataSet: ForarbejdetHusdyrGdn\n"
                                   "Param: PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)\n"));
    EXPECT_EQ(Count(run.out, "DataSet: "), 16u);
}

// Reads the figure printed beside a rubric, so a letter on the wrong line fails as surely as a
// wrong number. The caller gives the bare letter and the brackets are added here; an empty rubric
// stays without them.
double Figure(const std::string& trace, const std::string& figure, const std::string& rubric) {
    return FigureBesideRubric(trace, figure, rubric.empty() ? "" : "(" + rubric + ")");
}

// The 2004/05 letters start the quota from the field list's b as l: every caption's formula holds
// for the figures printed beside the letters.
TEST_F(FrmA005Test, TheNitrogenBlocksLettersSatisfyTheirCaptions) {
    const HostRun run = Print();
    const std::string& t = run.trace;
    EXPECT_EQ(Printed(t, "NumNbehovIAltTekst"),
              "Virksomhedens samlede kvælstofkvote (det maksimalt tilladte forbrug) rubrik l - m + n");
    const double l = Figure(t, "numMaxKvaelstof", "l"), m = Figure(t, "NumForFrugtsvaerdisum", "m");
    const double n = Figure(t, "numSumProdukt", "n"), o = Figure(t, "NumNbehovIAlt", "o");
    // Exact comparison of doubles works because the figures are read back as printed whole
    // numbers: 2950 - 126 + 50 = 2874.
    EXPECT_EQ(o, l - m + n);
    const double p = Figure(t, "numUdnytKravKgNIaltAndenOrgGdn", "p");
    const double q = Figure(t, "numPlanlagtNIHandelsGdn", "q");
    const double r = Figure(t, "numUdnytKravKgNIaltHusdyrGdn", "r");
    EXPECT_EQ(Figure(t, "numHandelsGdnMaxForPrognose", "p+q+r"), p + q + r);
    EXPECT_THAT(t, HasSubstr("rubrik o - (p+q+r)"));
    EXPECT_EQ(Figure(t, "numMaxKvaelstofPL", ""), o - (p + q + r));
    // The difference has an empty rubric, which must not come out as a pair of empty brackets.
    EXPECT_THAT(t, Not(HasSubstr(": ()\n")));
}

TEST_F(FrmA005Test, PrintsWithoutTextOverText) {
    ExpectPagesLaidOut(Print());
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using FrmA005StretchedTest = kv::reports::testing::Stretched<FrmA005Test>;

TEST_P(FrmA005StretchedTest, PrintsWithoutTextOverText) {
    // The data have to be stretched before printing, since the host reads them during the run.
    host_.StretchToTheLongest(GetParam());
    ExpectPagesLaidOut(Print());
}
KV_INSTANTIATE_STRETCHED(FrmA005StretchedTest);

TEST_F(FrmA005Test, FieldListRowsCarryTheQuotaParts) {
    const HostRun run = Print();
    // 100 kg N/ha, no agreed correction, 20 extra on 2.5 ha.
    EXPECT_EQ(Printed(run.trace, "numMaxN"), "100");
    EXPECT_EQ(Printed(run.trace, "numIAlt"), "120");
    EXPECT_EQ(Printed(run.trace, "numMaxNIAlt"), "300");
    EXPECT_EQ(Printed(run.trace, "numAftaltKorr"), "20");
    EXPECT_EQ(Printed(run.trace, "txtAfgroede1"), "(11) Vinterhvede");
    EXPECT_EQ(Printed(run.trace, "txtForfrugt"), "(1) Vårbyg");
    // The phosphorus and potassium needs have their columns, as in 2003/04.
    EXPECT_EQ(Printed(run.trace, "hdnumP"), "kg [bold]");
    EXPECT_EQ(Printed(run.trace, "numP"), "20");
    EXPECT_EQ(Printed(run.trace, "numK"), "60");
    // A sub-field with three crops: the line on its first row, the catch crop on its last,
    // counted once into c; b is the sum of the printed quotas.
    EXPECT_EQ(Count(run.trace, "line shSkillelinieIMark"), 2u);
    // The first sub-field has one crop and prints its 0,5 at once; the second prints its 3,0 on
    // the last of three rows. Counting it on every row would make the sum 9,5 instead of 3,5.
    EXPECT_THAT(AllPrinted(run.trace, "numArealEfterAfgr"), ElementsAre("0,5", " ", " ", "3,0"));
    EXPECT_EQ(Printed(run.trace, "numArealEfterAfgrSum"), "3,5");
    EXPECT_EQ(Printed(run.trace, "numMaxNBehov_Sum"), "2950");
    EXPECT_EQ(Printed(run.trace, "numArealEfterAfgrSumRubrik"), "(c)");
    EXPECT_EQ(Printed(run.trace, "numMaxNBehov_SumRubrik"), "(b)");
    // Both bands are disabled in TSkemaA005::StartRun.
    EXPECT_THAT(run.trace, Not(HasSubstr("band ChlbMarkListeChildBand")));
    EXPECT_THAT(run.trace, Not(HasSubstr("band CHBOphoerFelter")));
    EXPECT_EQ(Count(run.trace, "band CHBMarkPlanUdarbjedet"), 1u);
}

// Crop id 99 finds no norms, so FieldRow returns before either sum. The totals drop by exactly
// that row's share: 3,5 - 0,5 = 3,0 and 2950 - 300 = 2650.
TEST_F(FrmA005Test, ACropWithoutNormsLeavesItsNitrogenColumnsBlankAndSumsNothing) {
    host_.SetField("MarkAfgrInfo", 0, "AfgroedeId", "99");
    const HostRun run = Print();
    for (const char* column :
         {"numMaxN", "numForfrugt", "numForhUdb", "numAftaltKorr", "numIAlt", "numMaxNIAlt"})
        EXPECT_EQ(Printed(run.trace, column), " ") << column;
    EXPECT_EQ(Printed(run.trace, "numArealEfterAfgrSum"), "3,0");
    EXPECT_EQ(Printed(run.trace, "numMaxNBehov_Sum"), "2650");
}

TEST_F(FrmA005Test, NitrogenBlockOfTheEdition) {
    const HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "NumForFrugtsvaerdisum"), "126"); // 10.5 ha x 12
    EXPECT_EQ(Printed(run.trace, "numSumProdukt"), "50");
    EXPECT_EQ(Printed(run.trace, "NumNbehovIAlt"), "2.874"); // 2950 - 126 + 50
    EXPECT_EQ(Printed(run.trace, "numHandelsGdnMaxForPrognose"), "4.950");
    // The difference may be negative and is printed with its sign: 2874 - 4950 = -2076.
    EXPECT_EQ(Printed(run.trace, "numMaxKvaelstofPL"), "-2.076");
    EXPECT_EQ(Printed(run.trace, "numUdnytKravKgNIaltAndenOrgGdn"), "0");
    EXPECT_EQ(Printed(run.trace, "lblUdbragtDESidsteAar"), "Ja: X");
    EXPECT_EQ(Printed(run.trace, "lblFritagetEftAfgr"), "Ja:");
    EXPECT_EQ(Printed(run.trace, "lblEfterAfgrOverskudEftIAar"), "2,7");
    EXPECT_THAT(run.trace, Not(HasSubstr("label mmoErklaering")));
    // Without the declaration the footnote moves up to 139 and the band ends 6 below it, at 145.
    EXPECT_EQ(BandHeight(run.trace, "FooterArealOgNBeregn"), "145.0");
}

// The footnote now stays below the declaration at 144, so the band is 5 taller than without it.
TEST_F(FrmA005Test, TheDeclarationPrintsWhenMade) {
    host_.SetField("Harmoni", 0, "Erklaering", "1");
    const HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "lblAnvendtJa"), "Ja : X");
    EXPECT_THAT(run.trace, HasSubstr("label mmoErklaering: "));
    EXPECT_EQ(BandHeight(run.trace, "FooterArealOgNBeregn"), "150.0");
}

// Emptying these fields must not turn the difference into a blank: SubM with a missing planned use
// returns the quota unchanged, here 2874.
TEST_F(FrmA005Test, AMissingPlannedUseLeavesTheQuotaAsTheDifference) {
    for (const char* field : {"UdnytKravHusdyrGdn", "PlanHandelsGdn1", "PlanHandelsGdn2"})
        host_.SetField("NKvote", 0, field, "");
    const HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "numMaxKvaelstofPL"), "2.874");
}

// One row of the yield table. The entries of bold pair with those of yields by index, so both
// vectors need the same length.
struct YieldCase {
    // Googletest finds this function by argument-dependent lookup and prints the case's name
    // instead of its raw bytes.
    friend void PrintTo(const YieldCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    std::vector<int> yields; // hkg/ha of the years before the harvest year, the last one last
    std::vector<bool> bold;
    std::string expected;
};

class FrmA005YieldTest : public FrmA005Test, public ::testing::WithParamInterface<YieldCase> {};

TEST_P(FrmA005YieldTest, ExpectedYieldAndTheBoldYields) {
    const YieldCase& c = GetParam();
    std::string records;
    // The years run up to 2004, so three yields become 2002, 2003 and 2004.
    const int first = 2005 - static_cast<int>(c.yields.size());
    for (size_t i = 0; i < c.yields.size(); ++i)
        records += "Aar=" + std::to_string(first + static_cast<int>(i)) +
                   "\nAfgroede=Vinterhvede\nAreal=2.5\nUdbytte=" + std::to_string(c.yields[i]) + "\n---\n";
    // The harvest year carries an expected yield of 70, which none of the cases expects, so a
    // report that merely copied it would fail.
    records += "Aar=2005\nAfgroede=Vinterhvede\nAreal=2.5\nForventetUdbytte=70\nRelevant=1\n";
    host_.SetDataSet("PldAfgrOpgorelse PERIODE(-4,0)", records);
    const HostRun run = Print();
    EXPECT_EQ(Printed(run.trace, "numForventetUdbytte"), c.expected);
    // Five yield columns are filled from the right: three yields stand in numUdbytte3 to
    // numUdbytte5, the latest always in the fifth.
    const size_t skipped = 5 - c.yields.size();
    for (size_t i = 0; i < c.yields.size(); ++i) {
        const std::string label = "numUdbytte" + std::to_string(skipped + i + 1);
        EXPECT_EQ(Printed(run.trace, label), std::to_string(c.yields[i]) + (c.bold[i] ? " [bold]" : ""))
            << label;
    }
    EXPECT_EQ(Printed(run.trace, "txtAfgroede2"), "Vinterhvede");
    EXPECT_EQ(Count(run.trace, "label txtAfgroede2: "), 1u);
    EXPECT_EQ(Printed(run.trace, "lblOversigt"), "Oversigt over høstudbytter til brug for 2004/2005 [bold]");
}

// In both five-year cases the larger of two means is expected. For 50, 60, 61, 62, 90 all five
// give 64.6, printed as 65, against 61 for the middle three; for 40, 60, 61, 62, 63 the middle
// three give 61 against 57.2. The bold yields are those in the mean used.
INSTANTIATE_TEST_SUITE_P(
    Yields, FrmA005YieldTest,
    ::testing::Values(
        YieldCase{"MeanOfFive", {50, 60, 61, 62, 90}, {true, true, true, true, true}, "65"},
        YieldCase{"MeanOfTheMiddleThree", {40, 60, 61, 62, 63}, {false, true, true, true, false}, "61"},
        YieldCase{"MeanOfThreeYears", {50, 60, 70}, {true, true, true}, "60"}),
    [](const ::testing::TestParamInfo<YieldCase>& param) { return std::string(param.param.name); });

TEST_F(FrmA005Test, WithoutSkemaA1TheYieldOverviewIsLeftOut) {
    host_.SetField("NKvote", 0, "SkemaA1", "0");
    const HostRun run = Print();
    EXPECT_THAT(run.trace, Not(HasSubstr("band grpSkemaA1")));
    EXPECT_THAT(run.trace, Not(HasSubstr("band sdtlhoestudbytter")));
    EXPECT_THAT(run.trace, HasSubstr("label txtAfkryds: Forventet højere udbytter - skema A1 udfyldt ____"));
}

// Runs the same property twice, with one field changed between the runs. Both forms must show the
// same nitrogen figures, 3.000 and 3.750, because they list the same records.
TEST_F(FrmA005Test, ProcessedManureChoosesSkemaA3OverSkemaA2) {
    HostRun run = Print();
    EXPECT_THAT(run.trace, HasSubstr("band grpAdresseSkemaA2"));
    EXPECT_THAT(run.trace, Not(HasSubstr("band GrpA3Adresse")));
    EXPECT_EQ(Printed(run.trace, "numKorrNIAltHDH"), "3.000");
    EXPECT_EQ(Printed(run.trace, "numKgNMinUdnyttesIAlt"), "3.750");

    // The value is 0 and not empty on purpose: the switch looks for a missing value in the second
    // record, so zero already selects Skema A3.
    host_.SetField("ForarbejdetHusdyrGdn", 1, "StartKgN", "0");
    run = Print();
    EXPECT_THAT(run.trace, Not(HasSubstr("band grpAdresseSkemaA2")));
    EXPECT_THAT(run.trace, HasSubstr("band GrpA3Adresse"));
    EXPECT_THAT(run.trace, HasSubstr("label lblRapportNavn: Skema A3 (obligatorisk) [bold]"));
    EXPECT_EQ(Printed(run.trace, "numA3KorrNIAltHDH"), "3.000");
    EXPECT_EQ(Printed(run.trace, "lblSumA3NettoKgNPrHusdyrHoldGdnType"), "3.000,0");
    EXPECT_EQ(Printed(run.trace, "numA3KgNMinUdnyttesIAlt"), "3.750");
}

TEST_F(FrmA005Test, BadInputEndsTheRunWithTheListsIndexError) {
    // With a single record StartRun fails on index 1. That is after the data were accepted, so the
    // exit code is the one of print or preview and no PDF may be left behind.
    host_.SetDataSet("ForarbejdetHusdyrGdn", "Aar=2005\n");
    const auto pdf = host_.Folder().parent_path() / "skema.pdf";
    HostRun run = host_.Run("print", pdf);
    EXPECT_EQ(run.exitCode, 9);
    EXPECT_THAT(run.out, HasSubstr("List index out of bounds (1)"));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    run = host_.Run("preview");
    EXPECT_EQ(run.exitCode, 8);

    // The short manure list is still in place, yet the exit code becomes 6, because an empty
    // Harmoni list is caught earlier, while the data are being set.
    host_.SetDataSet("Harmoni", "");
    run = host_.Run("print", pdf);
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_THAT(run.out, HasSubstr("SetData gav fejl 6: List index out of bounds (-1)"));
}

TEST_F(FrmA005Test, PrintWritesThePdf) {
    // The blank and the Danish letters check that the path reaches the file system unharmed.
    const auto pdf = host_.Folder().parent_path() / "skema æøå.pdf";
    const HostRun run = host_.Run("print", pdf);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_THAT(run.trace, HasSubstr("page 5\n"));
}

TEST_F(FrmA005Test, PreviewThenPrintLayOutTheSamePages) {
    ExpectPreviewLaysOutAsPrint(host_);
}

// The fixture property as printed: every page's text and the first page's picture.
TEST_F(FrmA005Test, ThePrintedPagesMatchTheStoredOnes) {
    ExpectStoredPages(host_, KV_GOLDEN_DIR, KV_GOLDEN_FAILURES);
}

} // namespace
} // namespace kv::reports::testing
