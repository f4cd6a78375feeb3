// The subsidy field lists through kvhost: which fields each list prints, with what figures.
#include "reports/fieldlists/toeko_ansoeg.h"
#include "reports/framework/report_library.h"
#include "reports/framework/value_helpers.h"
#include "reports/hosttesting/report_host_run.h"

#include "platform/report/golden/golden_pages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

using kv::reports::FieldBlockText;
using kv::reports::testing::AllPrinted;
using kv::reports::testing::Count;
using kv::reports::testing::HostRun;
using kv::reports::testing::Printed;
using kv::reports::testing::ReportHost;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Takes the bare library name: "EnvSub2004" becomes the path KV_REPORTS_DIR/EnvSub2004.so.
std::string Library(const std::string& name) {
    return std::string(KV_REPORTS_DIR) + "/" + name + ".so";
}

// Organic001 is handed the period of the year before (PERIODE(-1,0)).
const std::map<std::string, std::string> Organic2002Period = {{"Periode", "FraAar=2003\nTilAar=2004\n"}};

// Runs one command on a host of its own, so a data set replaced in one call does not carry over to
// the next. The keys of files are request names and the values are records as text; a request not
// named there keeps the records of the fixtures.
HostRun Print(const std::string& library, const std::map<std::string, std::string>& files = {},
              const std::string& command = "print") {
    ReportHost host(KVHOST, Library(library), KV_FIXTURES);
    for (const auto& [request, records] : files)
        host.SetDataSet(request, records);
    return host.Run(command, host.Folder() / "marker.pdf");
}

TEST(SubsidyListTest, EachLibraryAnswersItsIdentity) {
    // The tails show where the editions differ: the two that leave out main fields ask for
    // HovedMarker and the HovedMark parameter, while Organic001 asks for neither and so lists main
    // fields like the others.
    const struct {
        const char* library;
        const char* head;
        const char* tail;
    } cases[] = {
        {"Organic001",
         "No: 10000\nValidFrom: 2002-08-01\nValidTo: 2003-07-31\nTitle: Økologi tilsagnsansøgning\n",
         "DataSet: MarkAfgrInfo\nParam: PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)\n"},
        {"Organic002",
         "No: 10000\nValidFrom: 2003-08-01\nValidTo: 2004-07-31\nTitle: Økologi tilsagnsansøgning\n",
         "DataSet: MarkAfgrInfo\nDataSet: HovedMarker\nParam: HovedMark\nParam: PeriodeFlereAar NOTVISIBLE "
         "PERIODE(0,0)\n"},
        {"EnvSub2004",
         "No: 10008\nValidFrom: 2003-08-01\nValidTo: 2004-07-31\nTitle: MB-tilskud (afsnit C i "
         "ansøgningen)\n",
         "DataSet: MarkAfgrInfo\nDataSet: HovedMarker\nParam: HovedMark\n"},
    };
    for (const auto& c : cases) {
        const HostRun info = ReportHost(KVHOST, Library(c.library), KV_FIXTURES).Info();
        // Head, tail and the five shared data sets are looked for as separate substrings. Order is
        // checked within each part but not between the parts.
        EXPECT_EQ(info.exitCode, 0) << info.out;
        EXPECT_THAT(info.out, HasSubstr(c.head)) << c.library;
        EXPECT_THAT(info.out, HasSubstr(c.tail)) << c.library;
        EXPECT_THAT(info.out, HasSubstr("DataSet: EjendomInfo\nDataSet: Periode\nDataSet: AddresseInfo\n"
                                        "DataSet: DelMarkListe\nDataSet: MarkAfgrListe\n"));
    }
}

TEST(SubsidyListTest, FieldBlockNumbersPrintTheSuffixWithTwoDigits) {
    // The last two digits are the suffix and the rest stands before the dash: 12305 splits into
    // 123 and 5, and the 5 is padded to "05". A number below 100 still gets a leading 0, so 7
    // gives "0-07".
    EXPECT_EQ(FieldBlockText(67890), "678-90");
    EXPECT_EQ(FieldBlockText(12305), "123-05");
    EXPECT_EQ(FieldBlockText(7), "0-07");
    EXPECT_EQ(FieldBlockText(kv::reports::MissingInt), "");
}

// 7-1 is a main field, 5-1 has status 3, 0-0 is left out, 9-1 is of the year before.
TEST(SubsidyListTest, OrganicListLeavesOutMainFieldsAndTotalsTheRest) {
    const HostRun run = Print("Organic002");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Printed(run.trace, "lblPeriode"), "Planperiode 2003/2004");
    // ElementsAre checks the order as well as the content. 3-2 comes before 12-1, which a
    // comparison of the numbers as text would reverse.
    EXPECT_THAT(AllPrinted(run.trace, "lblMarkNr"), ElementsAre("3-2", "12-1"));
    EXPECT_THAT(AllPrinted(run.trace, "lblMarkblok"), ElementsAre("123-05", "678-90"));
    EXPECT_THAT(AllPrinted(run.trace, "lblAreal"), ElementsAre("2,25", "4,50"));
    EXPECT_THAT(AllPrinted(run.trace, "lblAfgroede"), ElementsAre("Kløvergræs, eget", "Vårbyg"));
    // Conversion in 1995: the year and a blank month; March 2001: "2001", "03".
    EXPECT_THAT(AllPrinted(run.trace, "lblAar"), ElementsAre("1995", "2001"));
    EXPECT_THAT(AllPrinted(run.trace, "lblMaaned"), ElementsAre(" ", "03"));
    // The total covers just the two printed fields: 2,25 + 4,50 = 6,75. A left-out field that
    // still added its area would show here.
    EXPECT_EQ(Printed(run.trace, "lblIAltAreal"), "6,75 [bold]");
    EXPECT_THAT(run.trace, HasSubstr("Afgrøde i 2004"));
    EXPECT_EQ(Printed(run.trace, "lblOverskrift2"), "Tilsagnsperioden begynder den 1. januar 2004 [bold]");
}

// The area in all stands under the areas it sums, in column [4], not under a column further right.
TEST(SubsidyListTestGolden, TheAreaInAllStandsUnderTheAreaColumn) {
    if (!kv::report::PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    ReportHost host(KVHOST, Library("Organic002"), KV_FIXTURES);
    const std::vector<kv::report::PdfWord> words =
        kv::reports::testing::PrintedPageWords(host, host.Folder().parent_path() / "marker.pdf", 1);
    const kv::report::PdfWord* area = kv::report::TopmostWord(words, "4,50");
    const kv::report::PdfWord* total = kv::report::TopmostWord(words, "6,75");
    const kv::report::PdfWord* next = kv::report::TopmostWord(words, "[5]");
    // A word not found on the page comes back as null, so all three are checked before their edges
    // are read.
    ASSERT_TRUE(area && total && next);
    EXPECT_NEAR(total->right, area->right, 1.5); // right-aligned with the areas, points
    EXPECT_LT(total->right, next->left);
}

// Eighty fields of one hectare are more than one page holds, which is what makes the check of
// repeated heads mean something. The sub-field ids run from 1 to 80, so the fixture's main field 7
// falls among them and 80 - 1 = 79 lines remain.
TEST(SubsidyListTest, EnvironmentListPrintsNumbersAndAreaOnlyWithHeadsOnEveryPage) {
    std::string fields;
    for (int i = 1; i <= 80; ++i)
        fields += "Aar=2004\nDelmarkId=" + std::to_string(i) + "\nMarkNr=" + std::to_string(i) +
                  "\nDelmarkNr=1\nAreal=1\n---\n";
    const HostRun run = Print("EnvSub2004", {{"DelMarkListe", fields}});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(AllPrinted(run.trace, "lblMarkNr").size(), 79u); // without the main field 7
    EXPECT_EQ(Printed(run.trace, "lblAfgroede"), "<none>");
    EXPECT_EQ(Printed(run.trace, "lblAar"), "<none>");
    EXPECT_EQ(Printed(run.trace, "lblIAltAreal"), "<none>");
    // The first page's line opens the trace with no line break before it, so the search misses it
    // and the 1 adds it back.
    const size_t pages = Count(run.trace, "\npage ") + 1;
    // With a single page the comparison below would hold without showing that the heads come again
    // on a following page.
    ASSERT_GE(pages, 2u);
    EXPECT_EQ(Count(run.trace, "band bndHeaderband "), pages);
    EXPECT_EQ(Printed(run.trace, "lblRapportNavn"),
              "C. Miljøbetinget tilskud, marker der søges tilskud til [bold]");
}

TEST(SubsidyListTest, OrganicList2002ListsEveryFieldOfItsYearAndSignsOff) {
    const HostRun run = Print("Organic001", Organic2002Period);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Printed(run.trace, "lblPeriode"), "Planperiode 2003/2004");
    // This edition prints all four fields of the year, also the main field 7-1 and the 0-0 that
    // Organic002 leaves out. The two fields without a crop name print a single blank, and there is
    // no total.
    EXPECT_THAT(AllPrinted(run.trace, "lblMarkNr"), ElementsAre("0-0", "3-2", "7-1", "12-1"));
    EXPECT_THAT(AllPrinted(run.trace, "lblAfgroede"), ElementsAre(" ", "Kløvergræs, eget", " ", "Vårbyg"));
    EXPECT_EQ(Printed(run.trace, "lblIAltAreal"), "<none>");
    EXPECT_EQ(Printed(run.trace, "lblNavn"), "Navn: Søren Ærø");
    EXPECT_EQ(Printed(run.trace, "lblFrist"),
              "Skemaet skal være Direktoratet for FødevareErhverv i hænde senest den 31. december 2003.");

    // Without a field it prints its empty line rather than refuse.
    auto empty = Organic2002Period;
    // A data set with only a comment line is present but has no records. The empty line that
    // results has two blanks in its columns, which tells it from a field without a crop, where one
    // blank is printed.
    empty["DelMarkListe"] = "# ingen marker\n";
    const HostRun none = Print("Organic001", empty);
    ASSERT_EQ(none.exitCode, 0) << none.out;
    EXPECT_THAT(AllPrinted(none.trace, "lblMarkNr"), ElementsAre("  "));
    EXPECT_THAT(AllPrinted(none.trace, "lblAfgroede"), ElementsAre("  "));
}

// Three failures at three steps, each with its own code. The only field is of 2003 while the list
// is for 2004, so printing stops with 52. A data set that cannot be found stops SetData with 6 and
// index -1. An address list that is present but has no record fails with 8 when its first record,
// index 0, is read during the preview.
TEST(SubsidyListTest, RefusesWithoutAFieldOfTheYearOrADataSet) {
    const HostRun none = Print("Organic002", {{"DelMarkListe", "Aar=2003\nMarkNr=1\n"}});
    EXPECT_EQ(none.exitCode, 52);
    EXPECT_THAT(none.out, HasSubstr("Print gav fejl 52: No data to print"));
    const HostRun missing = Print("EnvSub2004", {{"HovedMarker", ""}});
    EXPECT_EQ(missing.exitCode, 6);
    EXPECT_THAT(missing.out, HasSubstr("SetData gav fejl 6: List index out of bounds (-1)"));
    const HostRun noAddress = Print("Organic002", {{"AddresseInfo", "# tom\n"}}, "preview");
    EXPECT_EQ(noAddress.exitCode, 8);
    EXPECT_THAT(noAddress.out, HasSubstr("Preview gav fejl 8: List index out of bounds (0)"));
}

// The organic list numbers its nine columns as the form does: year and month are one column
// under the time heading, so the applicant's crosses are [7] to [9].
TEST(SubsidyListTest, OrganicColumnsAreNumberedOneToNineUnderTheirHeads) {
    const HostRun run = Print("Organic002");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::string> numbers;
    std::istringstream in(run.trace);
    // Picks the trace lines that begin with a label whose name starts with lblNr; rfind with
    // position 0 matches at the start of the line only. The caption is what follows the first ":
    // ", and the numbers are compared in the order the trace gives them.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("    label lblNr", 0) == 0)
            numbers.push_back(line.substr(line.find(": ") + 2));
    EXPECT_THAT(numbers, ElementsAre("[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]"));
    EXPECT_EQ(Printed(run.trace, "lblNrTidspunkt"), "[6]");
    EXPECT_EQ(Printed(run.trace, "lblKolTidspunkt"), "Tidspunkt for [bold]");
    EXPECT_EQ(Printed(run.trace, "lblNrKryds1"), "[7]");
    EXPECT_EQ(Printed(run.trace, "lblNrKryds3"), "[9]");
    // The head breaks at its soft hyphen, the one before it not shown.
    EXPECT_EQ(Printed(run.trace, "lblKolKryds1"), "Omlægnings- [bold]");
}

// Every text at the characters its column holds in each form, every figure at the largest of
// its kind and at its most negative, and every optional field empty.
using SubsidyListStretchedTest = kv::reports::testing::Stretched<::testing::Test>;

TEST_P(SubsidyListStretchedTest, EveryListPrintsWithoutTextOverText) {
    for (const char* library : {"Organic001", "Organic002", "EnvSub2004"}) {
        // Names the library in a failure message, since the same checks run for three of them.
        SCOPED_TRACE(library);
        ReportHost host(KVHOST, Library(library), KV_FIXTURES);
        // The std::string makes this a comparison of the characters; two plain char pointers would
        // be compared by address.
        if (library == std::string("Organic001"))
            host.SetDataSet("Periode", "FraAar=2003\nTilAar=2004\n");
        host.StretchToTheLongest(GetParam());
        kv::reports::testing::ExpectPagesLaidOut(host.Run("print", host.Folder() / "marker.pdf"));
    }
}
// A TEST_P runs only for the parameters an instantiation supplies, so the stretched layouts are
// checked because of this line.
KV_INSTANTIATE_STRETCHED(SubsidyListStretchedTest);

// The same layout check on the fixtures' ordinary figures, without stretching, so that a fault in
// the normal page is not mistaken for one that needs extreme values.
TEST(SubsidyListTest, EveryListPrintsWithoutTextOverText) {
    kv::reports::testing::ExpectPagesLaidOut(Print("Organic001", Organic2002Period));
    kv::reports::testing::ExpectPagesLaidOut(Print("Organic002"));
    kv::reports::testing::ExpectPagesLaidOut(Print("EnvSub2004"));
}

// These forms' previews have no key handler: the paging keys do nothing there.
TEST(SubsidyListTest, ThePreviewTakesNoPagingKeys) {
    // Has to come before EnsureApplication, because Qt chooses its platform plugin when the
    // application object is created. The last argument 0 keeps a value already set in the
    // environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kv::reports::EnsureApplication();
    // Works on the form class directly instead of through the host. The form keeps a reference to
    // its edition, so the edition must outlive it; the pointers here are to objects the three
    // functions return by reference.
    for (const auto* edition :
         {&kv::reports::Organic2002(), &kv::reports::Organic2003(), &kv::reports::EnvironmentSubsidy2003()}) {
        kv::reports::TOekoAnsoeg form(*edition);
        form.CreateForm();
        EXPECT_FALSE(form.PreviewPagesWithKeys()) << edition->title;
    }
}

TEST(SubsidyListTest, PrintAfterPreviewGivesTheSameList) {
    // One command runs the preview and then the print, and each leaves its own trace. If the
    // preview's area were carried into the print, the total would be 13,50 instead of 6,75.
    const HostRun run = Print("Organic002", {}, "preview-print");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(AllPrinted(run.previewTrace, "lblMarkNr"), AllPrinted(run.trace, "lblMarkNr"));
    EXPECT_EQ(Printed(run.previewTrace, "lblIAltAreal"), Printed(run.trace, "lblIAltAreal"));
}

// Each library's first page as the fixture prints it to PDF.
TEST(SubsidyListTestGolden, TheFirstPageMatchesTheStoredPage) {
    if (!kv::report::PopplerAvailable())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils, tools/setup.sh) are not installed";
    const std::filesystem::path golden = KV_GOLDEN_DIR;
    for (const char* library : {"Organic001", "Organic002", "EnvSub2004"}) {
        ReportHost host(KVHOST, Library(library), KV_FIXTURES);
        if (library == std::string("Organic001"))
            host.SetDataSet("Periode", "FraAar=2003\nTilAar=2004\n");
        const auto pdf = host.Folder().parent_path() / "side.pdf";
        // A failed print ends the whole test here, as there would be no page to compare. A
        // differing text below is only recorded, so the remaining libraries are still compared.
        const HostRun run = host.Run("print", pdf);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        // Compares the text of page 1, not its image, with a stored file named after the library,
        // such as Organic001-page-1.txt.
        const auto text = kv::report::CompareWithStoredText(kv::report::PdfPageText(pdf, 1),
                                                            golden / (std::string(library) + "-page-1.txt"),
                                                            KV_GOLDEN_FAILURES);
        EXPECT_TRUE(text.ok) << library << ": " << text.message;
    }
}

} // namespace
