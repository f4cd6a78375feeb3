#include "platform/report/layout_check.h"

#include "platform/report/band_report.h"
#include "platform/report/gui_test_application.h"
#include "platform/report/text_measure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kv::report {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

std::vector<std::string> Findings(BandReport& report) {
    std::vector<std::string> lines;
    for (const LayoutFinding& finding : CheckLayout(report.Prepare()))
        lines.push_back(finding.Describe());
    return lines;
}

TEST(LayoutCheckTest, CleanPageAndTextOverFramesAndLinesPass) {
    BandReport report;
    ReportBand& band = report.AddBand(BandType::Detail, "bndRad", 12);
    band.Add<Shape>("shpRamme", 0, 0, 100, 12);
    Shape& line = band.Add<Shape>("shpLinje", 0, 6, 100, 1);
    line.shape = ShapeType::HorizontalLine;
    band.AddLabel("lblNavn", 2, 1, 60, 5, "Søren Ærø");
    band.AddLabel("lblBy", 2, 6.5, 60, 5, "Århus");
    Label& figure = band.AddLabel("lblTal", 70, 1, 28, 5, "1.234.567");
    figure.alignment = TextAlign::Right;
    EXPECT_THAT(Findings(report), IsEmpty());
}

TEST(LayoutCheckTest, TextOverTextIsFoundByWhatTheFontPrintsNotByTheBoxes) {
    BandReport report;
    ReportBand& band = report.AddBand(BandType::Detail, "bndRad", 14);
    // The boxes overlap, the printed words do not.
    band.AddLabel("lblKort", 0, 1, 80, 5, "Ja");
    band.AddLabel("lblNabo", 20, 1, 30, 5, "Nej");
    // A long caption runs over the figure beside it.
    band.AddLabel("lblTekst", 0, 8, 40, 5, "Handelsgødning i alt, kvælstof til afgrøderne");
    band.AddLabel("lblTal", 40, 8.5, 30, 5, "2.950");
    EXPECT_THAT(Findings(report),
                ElementsAre("page 1 overlap lblTekst lblTal: \"Handelsgødning i alt, kvælstof til "
                            "afgrøderne\" / \"2.950\""));
}

TEST(LayoutCheckTest, TextPastTheMarginOrItsBandAndAWordBrokenInsideAreFound) {
    BandReport report;
    const double width = report.PrintableWidth();
    ReportBand& band = report.AddBand(BandType::Detail, "bndNote", 5);
    band.AddLabel("lblHoejre", width - 20, 0, 20, 4, "Totaler ud over margenen");
    band.AddLabel("lblUnder", 0, 3, 40, 5, "Under båndet");
    ReportBand& narrowBand = report.AddChild(band, "bndSmal", 5);
    // Too narrow for a letter and the hyphen that would mark the break.
    Label& narrow = narrowBand.AddLabel("lblSmal", 50, 0, 1.5, 4, "Forfrugtsværdi");
    narrow.wordWrap = true;
    const std::vector<std::string> findings = Findings(report);
    ASSERT_GT(findings.size(), 2u);
    EXPECT_EQ(findings[0], "page 1 outside-page lblHoejre: \"Totaler ud over margenen\"");
    EXPECT_EQ(findings[1], "page 1 outside-band lblUnder bndNote: \"Under båndet\"");
    // A letter a line.
    EXPECT_THAT(std::vector<std::string>(findings.begin() + 2, findings.end()),
                Each(StartsWith("page 1 broken-word lblSmal: ")));
}

// Two figures in adjoining columns read as one number unless a blank's width parts them.
TEST(LayoutCheckTest, TextsSideBySideThatDoNotStandABlankApartAreFound) {
    struct Row {
        double gap; // mm between the first text's last glyph and the second's first
        const char* fault;
    };
    const Row rows[] = {{0.6, ""},         {0.5, ""},          {0.4, "touching"},
                        {0.0, "touching"}, {-0.2, "touching"}, {-0.5, "overlap"}};
    for (const Row& row : rows) {
        BandReport report;
        ReportBand& band = report.AddBand(BandType::Detail, "bndRad", 6);
        Label& first = band.AddLabel("lblK", 10, 1, 20, 5, "999");
        band.AddLabel("lblIAlt", 10 + TextWidthMm(first.font, "999") + row.gap, 1, 30, 5, "9.989.990");
        const std::vector<std::string> findings = Findings(report);
        if (*row.fault == '\0')
            EXPECT_THAT(findings, IsEmpty()) << row.gap;
        else
            EXPECT_THAT(findings, ElementsAre(std::string("page 1 ") + row.fault +
                                              " lblK lblIAlt: \"999\" / \"9.989.990\""))
                << row.gap;
    }
}

TEST(LayoutCheckTest, ATextThatBeginsInAFrameEndsInsideItAndNoVerticalLineRunsThroughIt) {
    BandReport report;
    ReportBand& band = report.AddBand(BandType::Detail, "bndHoved", 30);
    band.Add<Shape>("shpRamme", 10, 0, 60, 12);
    // Right-aligned to the frame's right line: the last glyph touches the line.
    band.AddLabel("lblMg", 50, 1, 20, 5, "Mg").alignment = TextAlign::Right;
    // A millimetre inside, and a head whose leading blank starts on the left line: both clear.
    band.AddLabel("lblK", 40, 1, 19, 5, "K").alignment = TextAlign::Right;
    band.AddLabel("lblAfgiver", 10, 6, 30, 5, " Afgiver");
    // A text that runs out of the frame below it.
    band.AddLabel("lblLang", 60, 6, 40, 5, "Kvælstof i alt");
    Shape& column = band.Add<Shape>("shpKolonne", 30, 14, 1, 10);
    column.shape = ShapeType::VerticalLine;
    band.AddLabel("lblOverLinje", 20, 16, 30, 5, "Tværs over linjen");
    band.AddLabel("lblVedLinje", 31, 20, 30, 5, "Ved siden af");
    EXPECT_THAT(Findings(report),
                ElementsAre("page 1 crosses-frame lblMg shpRamme: \"Mg\"",
                            "page 1 crosses-frame lblLang shpRamme: \"Kvælstof i alt\"",
                            "page 1 crosses-frame lblOverLinje shpKolonne: \"Tværs over linjen\""));
}

TEST(LayoutCheckTest, WrappedTextThatGrowsItsBandStaysInsideIt) {
    BandReport report;
    ReportBand& band = report.AddBand(BandType::Detail, "bndNote", 5);
    Memo& memo = band.Add<Memo>("memNote", 0, 0, 40, 5);
    memo.lines = {"En fodnote der er for lang til én linje og derfor brydes mellem ordene"};
    memo.stretch = true;
    EXPECT_THAT(Findings(report), IsEmpty());
}

} // namespace
} // namespace kv::report

namespace kv::report {
namespace {

// A head too wide for its column breaks after the form's hyphens, not inside a syllable.
TEST(LayoutCheckTest, AHyphenatedWordBreaksAfterItsHyphens) {
    const QFont font = ReportFont("Arial", 6, true);
    const std::vector<QString> lines = WrapText(font, "Omlæg-nings-tilskud søges", 12);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Omlæg-");
    EXPECT_EQ(lines[1], "nings-");
    BandReport report;
    ReportBand& band = report.AddBand(BandType::Detail, "bndKolonner", 10);
    Label& head = band.AddLabel("lblKol", 0, 0, 12, 4, "Omlæg-nings-tilskud søges");
    head.font = font;
    head.wordWrap = true;
    EXPECT_THAT(Findings(report), IsEmpty());
}

} // namespace
} // namespace kv::report
