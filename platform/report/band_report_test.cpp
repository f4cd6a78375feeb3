/*
 * Builds small reports in code, prepares them and compares the bands, texts and positions that
 * come out with the figures of the design. Three helpers reduce a PreparedReport to band names,
 * one band or a control's texts. Positions are in mm from the paper's edge, so portrait A4 with
 * the default margins has its body between 10 and 287. Prepare lays a report out twice, so state
 * captured by a handler has to be reset at the start of a run or counted for both. The PDF tests
 * write into a temporary folder, and those that read the text back skip themselves when pdftotext
 * is not installed.
 */
#include "platform/report/band_report.h"

#include "platform/date_time.h"
#include "platform/delphi_format.h"
#include "platform/platform_errors.h"
#include "platform/report/gui_test_application.h"
#include "platform/report/report_output.h"
#include "platform/report/text_measure.h"
#include "testing/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QTextDocument>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace kv::report {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A band printed several times is listed each time. A page that does not exist throws from at(),
// which fails the test instead of reading past the end.
std::vector<std::string> BandsOfPage(const PreparedReport& prepared, size_t page) {
    std::vector<std::string> names;
    for (const PreparedBand& band : prepared.pages.at(page).bands)
        names.push_back(band.name);
    return names;
}

// Gives the first print of the band in page order, or nullptr when it did not print; page is then
// left as it was. The result points into prepared, which must outlive it.
const PreparedBand* FindBand(const PreparedReport& prepared, const std::string& name,
                             size_t* page = nullptr) {
    for (size_t p = 0; p < prepared.pages.size(); ++p)
        for (const PreparedBand& band : prepared.pages[p].bands)
            if (band.name == name) {
                if (page != nullptr)
                    *page = p;
                return &band;
            }
    return nullptr;
}

// The layout makes one item per printed line, so a wrapped label or a memo gives one string for
// each of its lines. Rich text is an item of another kind and is not collected.
std::vector<std::string> TextsOf(const PreparedReport& prepared, const std::string& control) {
    std::vector<std::string> texts;
    for (const PreparedPage& page : prepared.pages)
        for (const PreparedBand& band : page.bands)
            for (const PreparedItem& item : band.items)
                if (item.control == control && item.kind == ItemKind::Text)
                    texts.push_back(item.text);
    return texts;
}

TEST(BandReportTest, ChildSuppressedInBeforePrintIsAbsentAndTheNextBandMovesUp) {
    BandReport report;
    // With neither recordCount nor needData set, the detail prints once.
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 10);
    ReportBand& first = report.AddChild(detail, "child1", 8);
    ReportBand& second = report.AddChild(detail, "child2", 6);
    first.AddLabel("lblChild1", 0, 0, 40, 5, "første barn");
    second.AddLabel("lblChild2", 0, 0, 40, 5, "andet barn");
    first.beforePrint = [](ReportBand&, bool& print) { print = false; };

    const PreparedReport prepared = report.Prepare();
    ASSERT_EQ(prepared.pages.size(), 1u);
    EXPECT_EQ(BandsOfPage(prepared, 0), (std::vector<std::string>{"detail", "child2"}));
    EXPECT_THAT(prepared.Trace(), Not(HasSubstr("første barn")));
    const PreparedBand* moved = FindBand(prepared, "child2");
    ASSERT_NE(moved, nullptr);
    // 10 mm of margin and 10 mm of detail put the second child at 20; had the suppressed child
    // kept its 8 mm it would stand at 28.
    EXPECT_DOUBLE_EQ(moved->top, report.page.topMargin + 10);
}

TEST(BandReportTest, HandlersMayHideMoveAndResizeControlsAndSetTheBandHeight) {
    BandReport report;
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 10);
    detail.AddLabel("lblHidden", 0, 0, 40, 5, "skjult");
    Label& moved = detail.AddLabel("lblMoved", 0, 0, 40, 5, "flyttet");
    report.AddBand(BandType::Summary, "summary", 5);
    // The handler runs in the counting run too, so it sets fixed values; adding to them would move
    // the label twice.
    detail.beforePrint = [](ReportBand& band, bool&) {
        band.Find("lblHidden")->visible = false;
        band.Find("lblMoved")->left = 50;
        band.height = 30;
    };
    const PreparedReport prepared = report.Prepare();
    EXPECT_THAT(prepared.Trace(), Not(HasSubstr("skjult")));
    const PreparedBand* band = FindBand(prepared, "detail");
    ASSERT_NE(band, nullptr);
    // The hidden label leaves no item behind, so the one that remains is the moved label.
    ASSERT_EQ(band->items.size(), 1u);
    EXPECT_DOUBLE_EQ(band->items[0].rect.left(), report.page.leftMargin + 50);
    // The summary follows the height set by the handler, 10 + 30 = 40, not the 10 mm of the
    // design.
    EXPECT_DOUBLE_EQ(FindBand(prepared, "summary")->top, report.page.topMargin + 30);
    // What a handler changes stays changed in the report after the run.
    EXPECT_EQ(moved.left, 50);
}

TEST(BandReportTest, BandThatDoesNotFitStartsTheNextPageWithItsKeepWithNextBand) {
    BandReport report;
    report.recordCount = 1;
    ReportBand& title = report.AddBand(BandType::Title, "title", 250);
    (void)title;
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 20);
    ReportBand& summary = report.AddBand(BandType::Summary, "summary", 20);
    // Together the two bands need 40 mm, so both have to go to the next page although the detail
    // alone has room.
    detail.keepWithNext = &summary;
    // 297 - 20 margins - 250 title leaves 27 mm: the detail fits alone, not with the summary.
    const PreparedReport prepared = report.Prepare();
    ASSERT_EQ(prepared.pages.size(), 2u);
    EXPECT_EQ(BandsOfPage(prepared, 0), (std::vector<std::string>{"title"}));
    EXPECT_EQ(BandsOfPage(prepared, 1), (std::vector<std::string>{"detail", "summary"}));

    // A page number in the band that moved is the number of the page it moved to.
    SystemData& number = detail.Add<SystemData>("sdSide", 0, 0, 30, 5);
    // No kind is set, and the text expected below shows that the control then prints the page
    // number.
    number.text = "Side ";
    EXPECT_EQ(TextsOf(report.Prepare(), "sdSide"), std::vector<std::string>{"Side 2"});

    detail.keepWithNext = nullptr;
    const PreparedReport apart = report.Prepare();
    // Without the tie the detail's 20 mm go into the 27 mm left under the title. The 7 mm that
    // remain are too little for the summary.
    EXPECT_EQ(BandsOfPage(apart, 0), (std::vector<std::string>{"title", "detail"}));
}

TEST(BandReportTest, MemoLongerThanAPageContinuesOnTheNextWithNoLineLost) {
    BandReport report;
    report.AddBand(BandType::PageHeader, "header", 15).AddLabel("lblHeader", 0, 0, 50, 5, "Sidehoved");
    report.AddBand(BandType::PageFooter, "footer", 10);
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 10);
    Memo& memo = detail.Add<Memo>("memo", 0, 2, 100, 5);
    for (int i = 1; i <= 150; ++i)
        memo.lines.push_back("Linje " + std::to_string(i));
    report.AddBand(BandType::Summary, "summary", 5).AddLabel("lblEnd", 0, 0, 40, 5, "Slut");

    const PreparedReport prepared = report.Prepare();
    // Only a lower bound, since the number of lines on a page depends on the height of the font.
    ASSERT_GE(prepared.pages.size(), 3u);
    const std::vector<std::string> lines = TextsOf(prepared, "memo");
    // The count is checked before the contents: a lost or repeated line shows here, a swapped one
    // in the loop.
    ASSERT_EQ(lines.size(), 150u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "Linje " + std::to_string(i + 1));
    // Every page keeps its header and footer; the memo's lines stay between them.
    for (const PreparedPage& page : prepared.pages) {
        EXPECT_EQ(page.bands.front().name, "header");
        EXPECT_EQ(page.bands.back().name, "footer");
        for (const PreparedBand& band : page.bands) {
            if (band.name != "detail")
                continue;
            // The body ends at 297 - 10 - 10 = 277, above the bottom margin and the footer. The
            // small allowance takes up rounding in the sums of line heights.
            for (const PreparedItem& item : band.items)
                EXPECT_LE(item.rect.bottom(), 297 - 10 - 10 + 1e-6);
        }
    }
    // The header label is one line, so as many texts as pages means it printed once on each.
    EXPECT_EQ(TextsOf(prepared, "lblHeader").size(), prepared.pages.size());
}

// Columns of a band over many pages (the treatment index of a large farm): every page shows, in the
// band's control order, the lines of each column that reach it, in their order, none twice.
TEST(BandReportTest, ColumnsOfABandOverManyPagesKeepTheirOrderOnEveryPage) {
    BandReport report;
    report.AddBand(BandType::PageFooter, "footer", 10);
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 10);
    // The middle column ends long before its neighbours, so later pages go from the first column
    // straight to the third. The order check below has to allow for a column that is absent.
    const struct {
        const char* name;
        int left;
        int lines;
    } columns[] = {{"memMark", 0, 400}, {"memAfgroede", 40, 130}, {"memIndeks", 80, 400}};
    for (const auto& column : columns) {
        Memo& memo = detail.Add<Memo>(column.name, column.left, 2, 35, 5);
        for (int i = 1; i <= column.lines; ++i)
            memo.lines.push_back(std::string(column.name) + " " + std::to_string(i));
    }
    detail.Add<Shape>("shpRamme", 0, 0, 120, 10);

    const PreparedReport prepared = report.Prepare();
    ASSERT_GE(prepared.pages.size(), 6u);
    std::map<std::string, int> next;
    int frames = 0;
    for (const PreparedPage& page : prepared.pages)
        for (const PreparedBand& band : page.bands) {
            if (band.name != "detail")
                continue;
            // Starts over for each piece of the band and only moves forward. An item of an earlier
            // column after a later one therefore runs past the end of the list and stops the test.
            size_t column = 0;
            std::string lastControl;
            for (const PreparedItem& item : band.items) {
                // The frame is the only control here that gives no text item.
                if (item.kind != ItemKind::Text) {
                    ++frames;
                    continue;
                }
                while (column < std::size(columns) && item.control != columns[column].name)
                    ++column;
                ASSERT_LT(column, std::size(columns)) << item.text << " after " << lastControl;
                lastControl = item.control;
                EXPECT_EQ(item.text, item.control + " " + std::to_string(++next[item.control]));
                EXPECT_LE(item.rect.bottom(), 297 - 10 - 10 + 1e-6) << item.text;
            }
        }
    // The running check cannot see a column that stops too early; the final counts do.
    for (const auto& column : columns)
        EXPECT_EQ(next[column.name], column.lines) << column.name;
    // The band is divided over many pages, but its frame is expected once.
    EXPECT_EQ(frames, 1);
}

TEST(BandReportTest, RichTextLongerThanAPageContinuesAtALineBoundary) {
    BandReport report;
    report.AddBand(BandType::PageFooter, "footer", 10);
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 10);
    RichText& rich = detail.Add<RichText>("rtTekst", 0, 0, 120, 10);
    for (int i = 1; i <= 120; ++i)
        rich.html += "<p>Afsnit " + QString::number(i) + " om <b>gødning</b> og <i>vand</i></p>";
    const PreparedReport prepared = report.Prepare();
    ASSERT_GE(prepared.pages.size(), 2u);
    // The height of the pieces seen so far. Each piece has to begin in the document where the
    // previous one ended, so a gap or an overlap shows at the piece where it arises.
    double expectedTop = 0;
    double total = 0;
    const double bodyBottom = 297 - 10 - 10;
    for (const PreparedPage& page : prepared.pages)
        for (const PreparedBand& band : page.bands)
            for (const PreparedItem& item : band.items) {
                if (item.kind != ItemKind::RichText)
                    continue;
                EXPECT_NEAR(item.documentTop, expectedTop, 1e-6);
                EXPECT_LE(item.rect.bottom(), bodyBottom + 1e-6);
                expectedTop += item.rect.height();
                // The document's height is in pixels at the reference resolution and is converted
                // to mm to be comparable with the pieces.
                total = PixelsToMm(item.document->size().height(), ReferenceDpi);
            }
    // Every line is on some page: the pieces add up to the whole document.
    EXPECT_NEAR(expectedTop, total, 0.5);
}

TEST(BandReportTest, ALineTallerThanAPagePrintsCutOffInsteadOfLooping) {
    BandReport report;
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 10);
    Label& huge = detail.AddLabel("lblKaempe", 0, 0, 150, 10, "Kæmpe");
    huge.font = ReportFont("Arial", 900);
    huge.wordWrap = true;
    const PreparedReport prepared = report.Prepare();
    // Divided between letters, each line taller than the page gets a page of its own.
    const std::vector<std::string> lines = TextsOf(prepared, "lblKaempe");
    ASSERT_FALSE(lines.empty());
    // Equal counts mean that no page is left empty and that no two lines share one.
    EXPECT_EQ(prepared.pages.size(), lines.size());
    std::string joined;
    // A hyphen at the end of a line was added where the word was divided, as the word has none of
    // its own. Without these the pieces must give the word back.
    for (const std::string& line : lines)
        joined += line.back() == '-' ? line.substr(0, line.size() - 1) : line;
    EXPECT_EQ(joined, "Kæmpe");
}

// A band taller than a page whose texts all fit on it, below them only a frame that runs past the
// page's end: the texts print on the page and the frame is cut at its end.
TEST(BandReportTest, ABandTallerThanAPageWithOnlyAFrameBelowItsTextsKeepsTheTexts) {
    BandReport report;
    // The frame is 400 mm high and the paper 297, so it cannot fit on any page.
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 400);
    detail.AddLabel("lblMark", 2, 2, 60, 5, "Mark 1, Vårbyg");
    detail.Add<Shape>("shpRamme", 0, 0, 100, 400);
    const PreparedReport prepared = report.Prepare();
    // The rest of the frame does not open a second page.
    ASSERT_EQ(prepared.pages.size(), 1u);
    EXPECT_EQ(TextsOf(prepared, "lblMark"), std::vector<std::string>{"Mark 1, Vårbyg"});
    const PreparedBand* band = FindBand(prepared, "detail");
    ASSERT_NE(band, nullptr);
    // The search may find nothing, so the end is ruled out before the item is read.
    const auto frame = std::find_if(band->items.begin(), band->items.end(),
                                    [](const PreparedItem& item) { return item.control == "shpRamme"; });
    ASSERT_NE(frame, band->items.end());
    EXPECT_EQ(frame->kind, ItemKind::Rectangle);
    // The bound is the height of the paper, which is looser than the 277 mm between the margins.
    EXPECT_LE(band->height, 297 + 1e-6);
}

TEST(BandReportTest, EmptySubDetailPrintsItsHeaderAndFooter) {
    BandReport report;
    report.recordCount = 2;
    report.AddBand(BandType::Detail, "master", 6);
    SubDetail& sub = report.AddSubDetail("lines", 5);
    report.AddSubDetailHeader(sub, "linesHeader", 5);
    report.AddSubDetailFooter(sub, "linesFooter", 5);
    int rows = 0;
    // Runs after each master record, before its first line is asked for: record 1 gets two lines
    // and record 2 none. As it sets the count afresh, the second run of Prepare sees the same
    // lines as the first.
    sub.first = [&] { rows = report.RecordNumber() == 1 ? 2 : 0; };
    // From 2 the answers are true, true, false, which gives two lines.
    sub.needData = [&](bool& more) { more = rows-- > 0; };

    const PreparedReport prepared = report.Prepare();
    EXPECT_EQ(BandsOfPage(prepared, 0),
              (std::vector<std::string>{"master", "linesHeader", "lines", "lines", "linesFooter", "master",
                                        "linesHeader", "linesFooter"}));
    // Only the second record is affected: its header and footer go, while the first record, which
    // has lines, prints as before.
    sub.printIfEmpty = false;
    EXPECT_EQ(BandsOfPage(report.Prepare(), 0),
              (std::vector<std::string>{"master", "linesHeader", "lines", "lines", "linesFooter", "master"}));
}

TEST(BandReportTest, GroupHeaderPrintsWhenItsExpressionChangesAndMayStartANewPage) {
    BandReport report;
    // Three stretches of equal values, so three headers are due, though there are five records.
    const std::vector<std::string> crops = {"Byg", "Byg", "Hvede", "Raps", "Raps"};
    report.recordCount = static_cast<int>(crops.size());
    // Record numbers start at 1 and the vector at 0: record 3 reads element 2, Hvede, which
    // differs from Byg and starts a new group.
    ReportGroup& group =
        report.AddGroup("grpCrop", 6, [&] { return crops[static_cast<size_t>(report.RecordNumber() - 1)]; });
    report.AddGroupFooter(group, "grpCropFooter", 4);
    report.AddBand(BandType::Detail, "detail", 5);
    EXPECT_EQ(BandsOfPage(report.Prepare(), 0),
              (std::vector<std::string>{"grpCrop", "detail", "detail", "grpCropFooter", "grpCrop", "detail",
                                        "grpCropFooter", "grpCrop", "detail", "detail", "grpCropFooter"}));

    group.header->forceNewPage = true;
    const PreparedReport paged = report.Prepare();
    // Three groups give three pages, not four: the first header already stands on a fresh page and
    // does not leave an empty one before it.
    ASSERT_EQ(paged.pages.size(), 3u);
    // The middle group has one record, and its footer stays on its page rather than following the
    // next header's page break.
    EXPECT_EQ(BandsOfPage(paged, 1), (std::vector<std::string>{"grpCrop", "detail", "grpCropFooter"}));
}

TEST(BandReportTest, EveryRunStartsWithBeforePrintAndPagesWithOnStartPage) {
    BandReport report;
    // Two bands of 200 mm do not fit in the 277 mm between the margins, so each of the three
    // records takes a page.
    report.AddBand(BandType::Detail, "detail", 200);
    report.recordCount = 3;
    int runs = 0;
    int starts = 0;
    report.beforePrint = [&](BandReport&, bool&) { ++runs; };
    report.onStartPage = [&](BandReport&) { ++starts; };
    const PreparedReport prepared = report.Prepare();
    EXPECT_EQ(prepared.pages.size(), 3u);
    EXPECT_EQ(runs, 2); // the counting run and the run with the page count
    // Three pages in each of two runs: the counting run starts its pages with the event as well.
    EXPECT_EQ(starts, 6);

    // A refusal ends both runs before any page is made.
    report.beforePrint = [](BandReport&, bool& print) { print = false; };
    EXPECT_TRUE(report.Prepare().pages.empty());
}

TEST(BandReportTest, PageNumbersRunAcrossAJobAndTheHookSeesTheJobsPageCount) {
    // Reports cannot be copied, so they stay in the array, and both the job and the handlers refer
    // to them there.
    BandReport reports[3];
    const int pages[3] = {1, 2, 1};
    std::vector<BandReport*> job;
    for (int i = 0; i < 3; ++i) {
        BandReport& report = reports[i];
        // A detail of 250 mm under a 10 mm header leaves no room for another, so the number of
        // records is also the number of pages.
        report.recordCount = pages[i];
        report.AddBand(BandType::Detail, "detail", 250);
        ReportBand& header = report.AddBand(BandType::PageHeader, "header", 10);
        SystemData& number = header.Add<SystemData>("sdSide", 100, 0, 50, 5);
        // Captures the report in the array, which outlives the loop. In the counting run the page
        // count it reads is 0; the texts compared below come from the second run, where it is 4.
        number.onPrint = [&report](TextControl&, std::string& text) {
            text = Format("Side %2d af %2d", {report.PageNumber(), report.PageCount()});
        };
        job.push_back(&report);
    }
    const PreparedReport prepared = PrepareJob(job);
    ASSERT_EQ(prepared.pages.size(), 4u);
    // The format pads each number to two places, hence the double blanks.
    EXPECT_EQ(TextsOf(prepared, "sdSide"),
              (std::vector<std::string>{"Side  1 af  4", "Side  2 af  4", "Side  3 af  4", "Side  4 af  4"}));
    // The third page of the job is the second page of the second report, so its number counts the
    // page of the report before it.
    EXPECT_EQ(prepared.pages[2].number, 3);
}

TEST(BandReportTest, SystemDataPrintsThePageNumberAndTheClocksDateAndTime) {
    BandReport report;
    // A fixed moment makes the printed date and time predictable. A TDateTime is days plus a
    // fraction of a day, so date and time are simply added.
    report.clock = [] { return EncodeDate(2004, 7, 5) + EncodeTime(13, 45, 10, 0); };
    ReportBand& footer = report.AddBand(BandType::PageFooter, "footer", 10);
    footer.Add<SystemData>("sdDate", 0, 0, 30, 5).data = SystemDataKind::Date;
    footer.Add<SystemData>("sdTime", 40, 0, 30, 5).data = SystemDataKind::Time;
    SystemData& page = footer.Add<SystemData>("sdPage", 80, 0, 30, 5);
    page.text = "Side: ";
    const PreparedReport prepared = report.Prepare();
    // The day comes first: this is 5 July, encoded above as year, month, day.
    EXPECT_EQ(TextsOf(prepared, "sdDate"), std::vector<std::string>{"05-07-2004"});
    EXPECT_EQ(TextsOf(prepared, "sdTime"), std::vector<std::string>{"13:45:10"});
    EXPECT_EQ(TextsOf(prepared, "sdPage"), std::vector<std::string>{"Side: 1"});
}

TEST(BandReportTest, WithoutPrintIfEmptyARunWithNoRecordGivesNoPage) {
    BandReport report;
    // Zero means no record at all, unlike the default of -1, with which the detail prints once.
    report.recordCount = 0;
    report.AddBand(BandType::Title, "title", 10);
    report.AddBand(BandType::Detail, "detail", 10);
    // With printIfEmpty on, as it is by default, the title still gives a page.
    EXPECT_EQ(BandsOfPage(report.Prepare(), 0), std::vector<std::string>{"title"});
    report.printIfEmpty = false;
    EXPECT_TRUE(report.Prepare().pages.empty());
    report.recordCount = 1;
    // With a record present the option changes nothing.
    EXPECT_EQ(report.Prepare().pages.size(), 1u);
    EXPECT_EQ(report.Bands().size(), 2u);
}

TEST(BandReportTest, FirstPageHeaderAndLastPageFooterOptions) {
    BandReport report;
    report.recordCount = 2;
    report.AddBand(BandType::PageHeader, "header", 10);
    report.AddBand(BandType::PageFooter, "footer", 10);
    report.AddBand(BandType::Detail, "detail", 200);
    // Added after the detail, yet printed right after the header: the chain decides the place, not
    // the order of adding.
    report.AddChild(*report.Band(BandType::PageHeader), "headerChild", 5);
    report.firstPageHeader = false;
    report.lastPageFooter = false;
    const PreparedReport prepared = report.Prepare();
    ASSERT_EQ(prepared.pages.size(), 2u);
    // Page one lacks the header and, with it, the header's child; it keeps its footer because it
    // is not the last page. On the last page it is the other way round.
    EXPECT_EQ(BandsOfPage(prepared, 0), (std::vector<std::string>{"detail", "footer"}));
    EXPECT_EQ(BandsOfPage(prepared, 1), (std::vector<std::string>{"header", "headerChild", "detail"}));
    // The detail ends at 10 + 200 = 210, but the footer stands at 277, at the foot of the body and
    // not right below the last band.
    EXPECT_DOUBLE_EQ(FindBand(prepared, "footer")->top, 297 - 10 - 10);
}

TEST(BandReportTest, PageFooterChildBandsStandAtTheFootOfEveryPage) {
    BandReport report;
    // Thirty details of 20 mm make 600 mm, more than a page holds.
    report.recordCount = 30;
    ReportBand& footer = report.AddBand(BandType::PageFooter, "footer", 10);
    report.AddChild(footer, "footerChild", 6);
    report.AddBand(BandType::Detail, "detail", 20);
    const PreparedReport prepared = report.Prepare();
    ASSERT_GE(prepared.pages.size(), 2u);
    for (const PreparedPage& page : prepared.pages) {
        const auto& bands = page.bands;
        ASSERT_GE(bands.size(), 2u);
        EXPECT_EQ(bands[bands.size() - 2].name, "footer");
        // Footer and child take 16 mm together, so the footer begins at 297 - 10 - 16 = 271 and
        // the child at 281, where the footer ends.
        EXPECT_DOUBLE_EQ(bands[bands.size() - 2].top, 297 - 10 - 16);
        EXPECT_EQ(bands.back().name, "footerChild");
        EXPECT_DOUBLE_EQ(bands.back().top, 297 - 10 - 6);
        // No detail reaches into the footer's room.
        for (const PreparedBand& band : bands) {
            if (band.name == "detail") {
                EXPECT_LE(band.top + band.height, 297 - 10 - 16 + 1e-6);
            }
        }
    }
}

TEST(BandReportTest, NeedDataDrivesTheDetailAndLandscapeTurnsThePage) {
    BandReport report;
    report.page.orientation = Orientation::Landscape;
    int left = 4;
    report.needData = [&](bool& more) { more = left-- > 0; };
    // The counting run uses the records up, so each run has to refill them. Without this the
    // second run, whose pages are kept, would find none.
    report.first = [&] { left = 4; };
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 5);
    DataText& number = detail.Add<DataText>("dtNr", 0, 0, 20, 5);
    // Read as each record prints, so the same control gives a new number every time.
    number.value = [&] { return std::to_string(report.RecordNumber()); };
    const PreparedReport prepared = report.Prepare();
    EXPECT_EQ(prepared.pageSize, QSizeF(297, 210));
    EXPECT_EQ(TextsOf(prepared, "dtNr"), (std::vector<std::string>{"1", "2", "3", "4"}));
    // Landscape is 297 mm wide; less two margins of 10 that is 277.
    EXPECT_DOUBLE_EQ(report.PrintableWidth(), 277);
}

TEST(BandReportTest, WordWrapAndRichTextStretchTheirBand) {
    BandReport report;
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 5);
    Label& label =
        detail.AddLabel("lblLong", 0, 0, 30, 5, "en lang tekst der må brydes over flere linjer i feltet");
    label.wordWrap = true;
    RichText& rich = detail.Add<RichText>("rtNote", 40, 0, 60, 5);
    rich.html = "<p>Første afsnit</p><p>Andet <b>afsnit</b></p><p>Tredje</p>";
    const PreparedReport prepared = report.Prepare();
    EXPECT_GT(TextsOf(prepared, "lblLong").size(), 2u);
    const PreparedBand* band = FindBand(prepared, "detail");
    // The design gives the band 5 mm, so a height above 12 can only come from the text in it.
    EXPECT_GT(band->height, 12);
    // The trace shows a rich text as plain words, without its tags.
    EXPECT_THAT(prepared.Trace(), HasSubstr("richtext rtNote: Første afsnit"));
}

// A rich text is laid out once for its font and width: a second run shares the first's layout,
// while another width or font is laid out for itself.
TEST(BandReportTest, ARichTextIsLaidOutOncePerFontAndWidth) {
    const std::string html = "<p>Kvælstofoverskuddet er faldet med to kilo pr. hektar siden sidste år</p>";
    // Builds a new report at each call, so a layout found again cannot have been kept by the
    // report itself.
    auto laidOut = [&](double width, bool bold) {
        BandReport report;
        ReportBand& detail = report.AddBand(BandType::Detail, "detail", 5);
        RichText& rich = detail.Add<RichText>("rtNote", 0, 0, width, 5);
        rich.stretch = true;
        rich.font = ReportFont("Arial", 10, bold);
        rich.html = QString::fromStdString(html);
        const PreparedReport prepared = report.Prepare();
        for (const PreparedBand& band : prepared.pages.at(0).bands)
            for (const PreparedItem& item : band.items)
                if (item.kind == ItemKind::RichText)
                    return std::make_pair(item.document, item.rect.height());
        // Reached only when no rich text was printed; the check for null after the first call
        // catches it.
        return std::make_pair(std::shared_ptr<QTextDocument>(), 0.0);
    };
    // Holding on to this result keeps its document alive, so an equal pointer later means the same
    // document and not a new one at a reused address.
    const auto wide = laidOut(150, false);
    ASSERT_NE(wide.first, nullptr);
    EXPECT_EQ(laidOut(150, false).first, wide.first);
    const auto narrow = laidOut(30, false);
    EXPECT_NE(narrow.first, wide.first);
    EXPECT_GT(narrow.second, wide.second) << "the narrow text wraps onto more lines";
    // The width is the same as in the first call, so only the bold font sets this layout apart.
    EXPECT_NE(laidOut(150, true).first, wide.first);
}

TEST(BandReportTest, TheTraceMarksBoldAndItalicText) {
    BandReport report;
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 5);
    detail.AddLabel("lblFed", 0, 0, 30, 5, "65").font = ReportFont("Arial", 8, true);
    detail.AddLabel("lblKursiv", 40, 0, 30, 5, "61").font = ReportFont("Arial", 8, false, true);
    detail.AddLabel("lblBegge", 80, 0, 30, 5, "60").font = ReportFont("Arial", 8, true, true);
    detail.AddLabel("lblNormal", 120, 0, 30, 5, "59");
    const std::string trace = report.Prepare().Trace();
    // The marks follow the text, bold before italic. The line break in the expected strings makes
    // sure that nothing comes after them, so the normal label is seen to have no mark.
    EXPECT_THAT(trace, HasSubstr("    label lblFed: 65 [bold]\n"));
    EXPECT_THAT(trace, HasSubstr("    label lblKursiv: 61 [italic]\n"));
    EXPECT_THAT(trace, HasSubstr("    label lblBegge: 60 [bold] [italic]\n"));
    EXPECT_THAT(trace, HasSubstr("    label lblNormal: 59\n"));
}

// Gives what the command writes to its standard output. A command that cannot be started and one
// that prints nothing both give an empty string, and the exit status is not looked at.
std::string RunTool(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        // The buffer is not closed by a null character, so the number of bytes read decides how
        // much is appended.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// The test framework builds the fixture anew for each test, so no two tests share a folder object.
class ReportFolder : public ::testing::Test {
protected:
    kvtest::TempFolder folder_{"kv_report_"};
};

using ReportPdfTest = ReportFolder;

// The layout measures a text as the PDF prints it: a wrapped line ends in the PDF where the
// layout said, inside its label, not a few per cent further as at the screen's 96 dpi.
TEST_F(ReportPdfTest, ALineEndsInThePdfWhereTheLayoutMeasuredIt) {
    // The shell prints the tool's path when it finds it and nothing otherwise.
    if (RunTool("command -v pdftotext").empty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    BandReport report;
    ReportBand& band = report.AddBand(BandType::Detail, "bndNote", 10);
    Label& note =
        band.AddLabel("lblNote", 0, 0, 190, 4,
                      "(2) Du har valgt undtagelsen med 2,3 DE/ha for kvægbrug. Bemærk, at programmet ikke "
                      "kontrollerer for 70 % arealkravet og for at mindst 2/3 af dyreenhederne er kvæg. "
                      "Derudover gælder flere betingelser, se mere herom i vejledningen.");
    note.font = ReportFont("Arial", 7);
    note.wordWrap = true;
    const PreparedReport prepared = report.Prepare();
    // The label is the band's only control, so its first item is the first line of the wrapped
    // text.
    const PreparedItem& first = prepared.pages.at(0).bands.at(0).items.at(0);
    const double measured = TextWidthMm(first.font, QString::fromStdString(first.text));
    ASSERT_LE(measured, 190.0);
    const std::filesystem::path pdf = folder_ / "note.pdf";
    WritePdf(prepared, pdf, 1, "note");
    // The words of the first line as the PDF placed them: their right edge, in points.
    const std::string boxes = RunTool("pdftotext -bbox " + pdf.string() + " -");
    // The word after the last blank is the one whose right edge ends the line.
    const std::string lastWord = first.text.substr(first.text.rfind(' ') + 1);
    const std::size_t at = boxes.find(">" + lastWord + "</word>");
    ASSERT_NE(at, std::string::npos) << boxes;
    // In the tool's output a word's box stands in the tag before its text, so searching backwards
    // from the word finds its own xMax.
    const std::size_t xMax = boxes.rfind("xMax=\"", at);
    // Skips the six characters of the attribute's name, equals sign and quote; the number ends at
    // the closing quote. Points become mm at 72 to the inch: 72 points are 25.4 mm.
    const double right = std::stod(boxes.substr(xMax + 6)) * 25.4 / 72;
    EXPECT_NEAR(right, first.rect.left() + measured, 0.3);
}

TEST_F(ReportPdfTest, ThreeCopiesGiveThePagesThriceCollated) {
    if (RunTool("command -v pdftotext").empty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    BandReport report;
    report.recordCount = 2;
    // At 250 mm each record fills a page, so the prepared report has two.
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 250);
    DataText& text = detail.Add<DataText>("dtPage", 0, 0, 80, 8);
    text.value = [&] { return "Blad nummer " + std::to_string(report.RecordNumber()); };
    const PreparedReport prepared = report.Prepare();
    const auto pdf = folder_ / "kopier.pdf";
    WritePdf(prepared, pdf, 3, "Kopier");
    std::vector<std::string> pages;
    // Three copies of two pages make six. The seventh is asked for as well, to show that nothing
    // follows them.
    for (int page = 1; page <= 7; ++page) {
        std::string pageText = RunTool("pdftotext -q -f " + std::to_string(page) + " -l " +
                                       std::to_string(page) + " '" + pdf.string() + "' - 2>/dev/null");
        // The tool ends lines with a line break and pages with a form feed; neither belongs to the
        // text compared.
        std::erase_if(pageText, [](char c) { return c == '\n' || c == '\f'; });
        pages.push_back(pageText);
    }
    // Collated means that each copy is complete before the next begins: 1, 2, 1, 2, 1, 2 and not
    // 1, 1, 1, 2, 2, 2.
    EXPECT_EQ(pages, (std::vector<std::string>{"Blad nummer 1", "Blad nummer 2", "Blad nummer 1",
                                               "Blad nummer 2", "Blad nummer 1", "Blad nummer 2", ""}));
}

TEST_F(ReportPdfTest, UnwritablePathRaisesWithTheReasonAndLeavesNoFile) {
    BandReport report;
    report.AddBand(BandType::Detail, "detail", 10);
    // The folder between is never made, so the file cannot be created.
    const auto target = folder_ / "mangler" / "rapport.pdf";
    try {
        WritePdf(report.Prepare(), target, 1, "x");
        // Reached only when writing raised nothing. FAIL records the failure and leaves the test,
        // so the handler below does not hide it.
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(ReportImageTest, PageImageHasThePapersSizeAndShowsFramesAndFills) {
    BandReport report;
    ReportBand& detail = report.AddBand(BandType::Detail, "detail", 40);
    Shape& frame = detail.Add<Shape>("shpFrame", 0, 0, 50, 20);
    frame.fill = QColor(200, 0, 0);
    const PreparedReport prepared = report.Prepare();
    // At 72 dpi a pixel is a point: 210 / 25.4 * 72 = 595.3 and 297 / 25.4 * 72 = 841.9, rounded
    // to 595 by 842.
    const QImage image = RenderPageImage(prepared, 0, 72);
    EXPECT_EQ(image.size(), QSize(595, 842));
    // The frame starts at the margins, 10 mm = 28.3 pixels at 72 dpi.
    EXPECT_EQ(image.pixelColor(50, 50), QColor(200, 0, 0));
    // The frame ends about 170 pixels across and 85 down, so this point is bare paper.
    EXPECT_EQ(image.pixelColor(300, 300), QColor(Qt::white));
}

} // namespace
} // namespace kv::report

namespace kv::report {
namespace {

// Rows of a band whose captions wrap: with growthMovesBelow each row stands below the lines the
// row above took, as far below its last line as the design put it below the first, the figures
// beside a caption stay on its first line, and the band grows by the lines the caption added.
TEST(BandReportTest, WrappedCaptionsPushTheRowsBelowThemDown) {
    // The same rows are laid out with both settings; only the places of the lower rows may differ.
    for (const bool moves : {false, true}) {
        BandReport report;
        ReportBand& band = report.AddBand(BandType::Detail, "bndRubrikker", 14);
        band.growthMovesBelow = moves;
        Label& first = band.AddLabel("lblTekst1", 0, 0, 40, 4,
                                     "Husdyrgødningsaftaler: afsat i perioden, overføres fra skema B1");
        first.wordWrap = true;
        band.AddLabel("lblTal1", 150, 0, 20, 4, "500");
        band.AddLabel("lblTekst2", 0, 6, 40, 4, "Handelsgødning");
        Shape& rule = band.Add<Shape>("shpLinje", 0, 12, 190, 1);
        rule.shape = ShapeType::HorizontalLine;
        const PreparedReport prepared = report.Prepare();
        const PreparedBand* laid = FindBand(prepared, "bndRubrikker");
        ASSERT_NE(laid, nullptr);
        // Gives the place of a control's first item below the top of the band. A control that did
        // not print gives -1, which matches none of the expected places.
        auto top = [&](const std::string& name) {
            for (const PreparedItem& item : laid->items)
                if (item.control == name)
                    return item.rect.top() - laid->top;
            return -1.0;
        };
        const double lines = static_cast<double>(TextsOf(prepared, "lblTekst1").size());
        // With fewer lines the caption would add little or nothing, and the two settings could
        // hardly be told apart.
        ASSERT_GE(lines, 3);
        // The design has room for the first line, so only the further ones add height: three lines
        // add two line heights.
        const double extra = (lines - 1) * LineHeightMm(first.font);
        EXPECT_DOUBLE_EQ(top("lblTal1"), 0) << moves;
        EXPECT_NEAR(top("lblTekst2"), moves ? 6 + extra : 6, 1e-9) << moves;
        // The rule's box is 1 mm high from 12, and a horizontal line is drawn through its middle,
        // hence 12.5.
        EXPECT_NEAR(top("shpLinje"), moves ? 12.5 + extra : 12.5, 1e-9) << moves;
        // Moved or not, the rows keep the room the design left under them.
        EXPECT_NEAR(laid->height, 14 + extra, 1e-9) << moves;
    }
}

} // namespace
} // namespace kv::report

namespace kv::report {
namespace {

// A name wider than its box is cut and ends in an ellipsis; one that fits stands whole.
TEST(BandReportTest, ANameTooWideForItsBoxIsShortenedToIt) {
    BandReport report;
    ReportBand& band = report.AddBand(BandType::Detail, "bndFod", 5);
    Label& longName = band.AddLabel("lblLang", 0, 0, 40, 4, "Landbrugscenter Østergård-Kjærsgaard");
    longName.shortenToFit = true;
    Label& shortName = band.AddLabel("lblKort", 50, 0, 20, 4, "ÅBJ");
    shortName.shortenToFit = true;
    const PreparedReport prepared = report.Prepare();
    const std::vector<std::string> cut = TextsOf(prepared, "lblLang");
    // One item means that the name was cut and not wrapped onto a second line.
    ASSERT_EQ(cut.size(), 1u);
    // Compared as a QString, where the ellipsis is one character; in the UTF-8 string it takes
    // three bytes.
    EXPECT_EQ(QString::fromStdString(cut[0]).right(1), QString(QChar(0x2026)));
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // name was cut at its end.
    EXPECT_EQ(cut[0].rfind("Landbrugscenter", 0), 0u);
    // The text is measured with its ellipsis, which has to fit in the 40 mm as well.
    EXPECT_LE(TextWidthMm(longName.font, QString::fromStdString(cut[0])), 40.0);
    EXPECT_EQ(TextsOf(prepared, "lblKort"), std::vector<std::string>{"ÅBJ"});
}

} // namespace
} // namespace kv::report
