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
    ReportBand& band = report.AddBand(BandType::Detail, "bndRad", 13);
    band.Add<Shape>("shpRamme", 0, 0, 100, 13);
    Shape& line = band.Add<Shape>("shpLinje", 0, 6, 100, 1);
    line.shape = ShapeType::HorizontalLine;
    band.AddLabel("lblNavn", 2, 1, 60, 5, "Søren Ærø");
    band.AddLabel("lblBy", 2, 7.5, 60, 5, "Århus");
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

// Two texts side by side keep a blank of their font between them, or they read as one phrase;
// two figures keep three (closer, adjoining columns read as one number with a thousands gap);
// a column of wrapped lines keeps two from the text beside it.
TEST(LayoutCheckTest, TextsSideBySideThatDoNotStandFarEnoughApartAreFound) {
    struct Row {
        const char* first;
        const char* second;
        bool wrapped;  // the first text wraps in its column
        double blanks; // the gap, in blanks of the font
        double more;   // and mm more
        const char* fault;
    };
    const Row rows[] = {
        {"Andel", "Kg kvælstof", false, 1, 0.1, ""},
        {"Andel", "Kg kvælstof", false, 1, 0, ""},
        {"Andel", "Kg kvælstof", false, 1, -0.1, "touching"},
        {"999", "9.989.990", false, 3, 0.1, ""},
        {"999", "9.989.990", false, 3, 0, ""},
        {"999", "9.989.990", false, 3, -0.1, "touching"},
        {"999", "9.989.990", false, 0, 0, "touching"},
        {"999", "9.989.990", false, 0, -0.2, "touching"},
        {"999", "9.989.990", false, 0, -0.5, "overlap"},
        {"-999", "Kg N", false, 1, 0, ""}, // a figure beside a text is a text
        {"Gødningsregnskabet i alt", "Kg N", true, 2, 0.1, ""},
        {"Gødningsregnskabet i alt", "Kg N", true, 2, 0, ""},
        {"Gødningsregnskabet i alt", "Kg N", true, 2, -0.1, "touching"},
    };
    for (const Row& row : rows) {
        BandReport report;
        ReportBand& band = report.AddBand(BandType::Detail, "bndRad", 12);
        Label& first = band.AddLabel("lblA", 10, 1, 30, 5, row.first);
        first.font = ReportFont("Arial", 8);
        // A wrapped column: its first line is as wide as the text on one line would be.
        const QString firstLine =
            row.wrapped ? QString::fromUtf8(row.first).section(' ', 0, 0) : QString::fromUtf8(row.first);
        if (row.wrapped) {
            first.wordWrap = true;
            first.width = TextWidthMm(first.font, firstLine);
        }
        const double gap = row.blanks * TextWidthMm(first.font, " ") + row.more;
        Label& second =
            band.AddLabel("lblB", 10 + TextWidthMm(first.font, firstLine) + gap, 1, 40, 5, row.second);
        second.font = first.font;
        const std::vector<std::string> findings = Findings(report);
        const std::string what =
            std::string(row.first) + " " + std::to_string(row.blanks) + " " + std::to_string(row.more);
        if (*row.fault == '\0')
            EXPECT_THAT(findings, IsEmpty()) << what;
        else
            EXPECT_THAT(findings,
                        ElementsAre(StartsWith(std::string("page 1 ") + row.fault + " lblA lblB: ")))
                << what;
    }
}

// A memo's lines are a column of rows, not a text wrapped in its box: a figure of it keeps a
// blank from the unit beside it, as a single line does.
TEST(LayoutCheckTest, AMemosLinesBesideTheirUnitsStandABlankApart) {
    BandReport report;
    ReportBand& band = report.AddBand(BandType::Detail, "bndForbrug", 12);
    Memo& figures = band.Add<Memo>("memForbrug", 0, 0, 15, 8);
    figures.font = ReportFont("Arial", 8);
    figures.alignment = TextAlign::Right;
    figures.lines = {"1.000", "100"};
    Memo& units = band.Add<Memo>("memEnhed", 15 + TextWidthMm(figures.font, " "), 0, 7, 8);
    units.font = figures.font;
    units.lines = {"kWh", "l"};
    EXPECT_THAT(Findings(report), IsEmpty());
}

// Lines of two texts one above the other: a heading under an address keeps a line's gap from it;
// texts in one type may stand as a paragraph's lines do, but not over each other. The lines of
// one paragraph and texts side by side do not count; a row of a list counts against the row
// above it, even where both are the same control's.
TEST(LayoutCheckTest, TextsOneAboveTheOtherThatTouchAreFound) {
    const QFont font = ReportFont("Arial", 8);
    struct Row {
        bool heading; // the lower text is a heading in bold 10 pt
        double gap;   // mm between the upper text's glyph box and the lower's
        bool found;
    };
    const Row rows[] = {{true, 0.3, false},  {true, 0.2, false}, {true, 0.1, true},  {true, -0.2, true},
                        {false, 0.1, false}, {false, 0, false},  {false, -0.1, true}};
    for (const Row& row : rows) {
        BandReport report;
        ReportBand& band = report.AddBand(BandType::Detail, "bndAdresse", 20);
        Memo& address = band.Add<Memo>("memAdresse", 0, 0, 60, 4);
        address.font = font;
        address.lines = {"Nørre Strandvej 12", "5960 Marstal"};
        const double bottom = LineHeightMm(font) + GlyphHeightMm(font);
        Label& below = band.AddLabel("lblUnder", 0, bottom + row.gap, 100, 5, "Opgørelse af efterafgrøder");
        below.font = row.heading ? ReportFont("Arial", 10, true) : font;
        const std::vector<std::string> findings = Findings(report);
        const std::string what = std::to_string(row.heading) + " " + std::to_string(row.gap);
        if (row.found)
            EXPECT_THAT(findings, ElementsAre(StartsWith(
                                      "page 1 lines-touching memAdresse lblUnder: \"5960 Marstal\"")))
                << what;
        else
            EXPECT_THAT(findings, IsEmpty()) << what;
    }
    // Two rows of a list: the second line of the first row's name reaches into the second row.
    BandReport report;
    ReportBand& list =
        report.AddBand(BandType::Detail, "bndRad", LineHeightMm(font) + GlyphHeightMm(font) - 0.1);
    Memo& name = list.Add<Memo>("memNavn", 0, 0, 60, LineHeightMm(font) * 2);
    name.font = font;
    name.lines = {"Nørre", "Strandvej 12"};
    name.stretch = false;
    Memo& next = report.AddChild(list, "bndRad2", 5).Add<Memo>("memNavn", 0, 0, 60, 4);
    next.font = font;
    next.lines = {"Ågård"};
    EXPECT_THAT(Findings(report),
                ElementsAre("page 1 lines-touching memNavn memNavn: \"Strandvej 12\" / \"Ågård\""));
}

// A horizontal line under or over a text keeps a line's gap from its glyphs, as a rule under
// column heads must from their last line.
TEST(LayoutCheckTest, AHorizontalLineThatTouchesATextIsFound) {
    const QFont font = ReportFont("Arial", 8);
    struct Row {
        double gap; // mm between the text's glyph box and the line's pen
        bool found;
    };
    const Row rows[] = {{0.3, false}, {0.2, false}, {0.1, true}, {-1, true}};
    for (const Row& row : rows) {
        BandReport report;
        ReportBand& band = report.AddBand(BandType::Detail, "bndKolonner", 12);
        band.AddLabel("lblKol", 0, 1, 30, 4, "(4)").font = font;
        const double pen = 0.2;
        Shape& rule = band.Add<Shape>("shpKolonner", 0, 1 + GlyphHeightMm(font) + row.gap, 190, pen);
        rule.shape = ShapeType::HorizontalLine;
        rule.penWidth = pen;
        const std::vector<std::string> findings = Findings(report);
        if (row.found)
            EXPECT_THAT(findings, ElementsAre("page 1 crosses-frame lblKol shpKolonner: \"(4)\"")) << row.gap;
        else
            EXPECT_THAT(findings, IsEmpty()) << row.gap;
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
    band.AddLabel("lblVedLinje", 31, 21, 30, 5, "Ved siden af");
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
