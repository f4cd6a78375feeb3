/*
 * Runs whole print jobs against sections with a known number of pages and checks what reaches the
 * output. The fake section is registered under real class names, so the job finds it through the
 * ordinary report tree, while a recording output stands in for preview and printer. A test marks
 * nodes in the tree, sets flags on the section objects, calls Produce and then compares page
 * numbers, run counts, progress calls and error texts. The section objects outlive a job, so their
 * counters and settings carry over when one test produces several times.
 */
#include "evledger/reports/report_production.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "evledger/reports/qr_ev_forside.h"
#include "evledger/reports/reports_fixture_test_support.h"
#include "evledger/reports/section_classes.h"
#include "platform/platform_errors.h"
#include "platform/report/gui_test_application.h"
#include "platform/sqlite/sqlite_database.h"

namespace kv {
namespace {

using namespace report;

// A section of a given number of pages (per variant), which notes the choice it saw when it ran.
class TqrPages : public TqrEv {
public:
    // The map gives the page count per variant, with key -1 as the count for every variant not
    // listed. Each page comes from one detail line that forces a new page before it.
    TqrPages(TReportEnvironment& env, std::string className, std::map<int, int> pages)
        : TqrEv(env, std::move(className), "Sider"), pages_(std::move(pages)),
          line(DetailBand1.AddLabel("lblLine", 0, 0, Px(200), Px(14), "linje")) {
        // The post-increment makes printed_ the number of the current line while its band prints.
        // With two pages wanted the calls answer true, true, false, and printed_ ends at 3.
        Report.needData = [this](bool& more) { more = printed_++ < Wanted(); };
        // A section can run twice in a job. Without this reset the second run would start at 3 of
        // 2 wanted and print no lines.
        Report.first = [this] { printed_ = 0; };
        // The first line stays on the page already begun; from the second on, each line starts its
        // own page, so lines and pages match in number.
        DetailBand1.beforePrint = [this](ReportBand& band, bool&) { band.forceNewPage = printed_ > 1; };
    }
    void SelectNode(int variant) override { variant_ = variant; }
    // The variant is noted before the throw, so a section whose follow-up step fails still counts
    // as output here.
    void AfterOutput() override {
        outputs.push_back(variant_);
        if (failAfterOutput) {
            throw Exception("kravene kunne ikke skrives");
        }
    }
    // With {0: 2, -1: 1}, variant 0 gives 2 pages and variant 6 gives 1. A map without key -1
    // makes at() throw for an unlisted variant.
    int Wanted() const {
        const auto it = pages_.find(variant_);
        return it != pages_.end() ? it->second : pages_.at(-1);
    }

    // One entry per run of the report, so its size tells how often the section ran, over all jobs
    // of the test.
    std::vector<std::set<std::string>> seen;
    std::vector<int> outputs;
    bool failRun = false, failAfterOutput = false;

protected:
    // Notes the job's choice at the start of the run and only then fails, so a failed run is
    // counted too.
    void QuickRepBeforePrint(bool& printReport) override {
        TqrEv::QuickRepBeforePrint(printReport);
        seen.push_back(Env().Job.ChosenReports);
        if (failRun) {
            throw Exception("data mangler");
        }
    }

private:
    std::map<int, int> pages_;
    int variant_ = -1;
    int printed_ = 0;
    Label& line;
};

struct Recorded {
    std::string className;
    std::vector<std::string> numbers;
    int copies;
    std::string printedAt; // the first page's print time
};

// Keeps the texts the tests compare instead of the pages themselves. The failure is raised before
// anything is recorded, so sections then holds just what was output earlier.
class RecordingOutput : public TReportOutput {
public:
    void Output(TqrEv& section, PreparedReport pages, int copies) override {
        if (failOn == section.ClassName()) {
            throw Exception("printeren svarer ikke");
        }
        sections.push_back({section.ClassName(), PageNumbers(pages), copies,
                            PrintedText(pages, "qrsdEvUdskriftstidspunkt")});
    }
    void Finish() override { finished = true; }
    std::vector<Recorded> sections;
    std::string failOn;
    bool finished = false;
};

class ProductionTest : public ReportsFixture {
protected:
    // The base fixture goes first because it creates the module that udskrifter() returns. The
    // front page is the real class, and its page carries no number; the other sections are fakes
    // with fixed page counts.
    void SetUp() override {
        ReportsFixture::SetUp();
        UsePeriod(AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31)));
        classes.Add<TqrEvForside>("TqrEvForside");
        AddPages("TqrEvindledning", {{-1, 2}});
        AddPages("TqrVand", {{-1, 1}});
        // Two pages for the N variant and one for the others, so a mix-up between nodes sharing
        // this object shows in the numbers.
        AddPages("TqrEvStaldOgMarkbalance", {{0, 2}, {-1, 1}});
        AddPages("TqrEvKvaelstofregnskab", {{-1, 1}});
        AddPages("TqrEvKaliumregnskab", {{-1, 1}});
        udskrifter().UseSectionClasses(classes);
        production.ShowError = [this](const std::string& text) { errors.push_back(text); };
        production.ProgressStart = [this](int max) { progress.push_back("start " + std::to_string(max)); };
        production.ProgressStep = [this] { progress.push_back("step"); };
        production.ProgressEnd = [this] { progress.push_back("end"); };
    }
    void AddPages(const std::string& name, std::map<int, int> pages) {
        // Name and page counts are captured by value because the factory is called after AddPages
        // has returned.
        classes.Add(name, [name, pages](TReportEnvironment& e) -> std::unique_ptr<TqrEv> {
            return std::make_unique<TqrPages>(e, name, pages);
        });
    }
    // The cast throws for a section that is not a fake, such as the front page. Flags set through
    // this reference before a job are seen by the job, since both get the same object.
    TqrPages& Pages(const std::string& name) { return dynamic_cast<TqrPages&>(*udskrifter().Section(name)); }
    // Only adds choices; nodes chosen earlier stay chosen until the test resets them. The two
    // group nodes get the group image, and their children must be named separately.
    void Choose(std::initializer_list<int> nodes) {
        for (int i : nodes)
            tree[i].Image = ReportNodes()[i].Parent < 0 && (i == 7 || i == 15) ? imgChosenGroup : imgChosen;
    }

    TSectionClasses classes;
    TReportProduction production;
    TReportTreeState tree{};
    RecordingOutput output;
    std::vector<std::string> errors, progress;
};

// The front page shows no number but still counts: 1 + 2 + 1 pages make 4, so the introduction has
// 2 and 3 and the last section has 4.
TEST_F(ProductionTest, PageNumbersRunThroughTheJob) {
    Choose({0, 1, 25});
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    ASSERT_EQ(output.sections.size(), 3u);
    EXPECT_EQ(output.sections[0].numbers, (std::vector<std::string>{"-"}));
    EXPECT_EQ(output.sections[1].numbers, (std::vector<std::string>{"Side  2 af  4", "Side  3 af  4"}));
    EXPECT_EQ(output.sections[2].numbers, (std::vector<std::string>{"Side  4 af  4"}));
    EXPECT_EQ(env().Job.TotalPages, 4);
    EXPECT_TRUE(output.finished);
    EXPECT_EQ(progress, (std::vector<std::string>{"start 3", "step", "step", "step", "end"}));
}

// Nodes 16 and 22 differ only in variant, 0 and 6, and use one section object. The page counts
// therefore have to be kept per node, and the variant selected again before each output.
TEST_F(ProductionTest, SharedStableFieldObjectKeepsEachNodesPages) {
    Choose({0, 15, 16, 22});
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    ASSERT_EQ(output.sections.size(), 3u);
    EXPECT_EQ(output.sections[1].numbers, (std::vector<std::string>{"Side  2 af  4", "Side  3 af  4"}));
    EXPECT_EQ(output.sections[2].numbers, (std::vector<std::string>{"Side  4 af  4"}));
    EXPECT_EQ(tree[16].Data, tree[22].Data);
    EXPECT_EQ(tree[16].Pages, 2);
    EXPECT_EQ(tree[22].Pages, 1);
    EXPECT_EQ(Pages("TqrEvStaldOgMarkbalance").outputs, (std::vector<int>{0, 6}));
}

// Every section must see the full set of instance names in each run, including the first one
// prepared. The two stable/field nodes run once for preparation and once for output, which gives 4
// runs.
TEST_F(ProductionTest, ChosenReportsAreCompleteBeforeThePreparation) {
    Choose({7, 8, 10, 15, 16, 18});
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    const std::set<std::string> all{"qrEvKaliumregnskab", "qrEvKvaelstofregnskab", "qrEvStaldOgMarkK",
                                    "qrEvStaldOgMarkN"};
    for (const char* name : {"TqrEvKvaelstofregnskab", "TqrEvKaliumregnskab", "TqrEvStaldOgMarkbalance"})
        for (const auto& seen : Pages(name).seen)
            EXPECT_EQ(seen, all) << name;
    // The stable/field object is prepared and output once per nutrient.
    EXPECT_EQ(Pages("TqrEvStaldOgMarkbalance").seen.size(), 4u);

    // A next job with P alone holds only P.
    for (int i : {7, 8, 10, 16, 18})
        tree[i].Image = imgNotChosen;
    // Group 15 is still on from the first job. P is variant 1, which falls back to the one-page
    // entry.
    Choose({17});
    output.sections.clear();
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    EXPECT_EQ(env().Job.ChosenReports, (std::set<std::string>{"qrEvStaldOgMarkP"}));
    ASSERT_EQ(output.sections.size(), 1u);
    EXPECT_EQ(output.sections[0].numbers, (std::vector<std::string>{"Side  1 af  1"}));
}

TEST_F(ProductionTest, AGroupThatIsOffProducesNoneOfItsChildren) {
    TqrEv* before = reinterpret_cast<TqrEv*>(&output); // a marker the job must leave alone
    tree[8].Image = imgChosen;
    // The pointer does not lead to a section, so the job may neither call through it nor clear it
    // while group 7 is off.
    tree[8].Data = before;
    tree[9].Image = imgNotChosen;
    Choose({16}); // group 15 off
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    EXPECT_TRUE(output.sections.empty());
    EXPECT_TRUE(env().Job.ChosenReports.empty());
    EXPECT_EQ(tree[8].Data, before);
    // A group on with no child chosen: nothing either; a chosen node with no section: nothing.
    Choose({7, 27});
    tree[8].Image = imgNotChosen;
    // With group 7 on, its child's old Data is cleared even though the child is not chosen. A job
    // without sections still counts as a success and shows no error.
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    EXPECT_TRUE(output.sections.empty());
    EXPECT_EQ(tree[8].Data, nullptr);
    EXPECT_TRUE(errors.empty());
}

// The count is handed to the output in one call per section; the job does not repeat the call for
// each copy.
TEST_F(ProductionTest, CopiesGoToEverySection) {
    Choose({0, 25});
    production.Copies = 3;
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    ASSERT_EQ(output.sections.size(), 2u);
    EXPECT_EQ(output.sections[0].copies, 3);
    EXPECT_EQ(output.sections[1].copies, 3);
}

TEST_F(ProductionTest, PreviousPeriodsReachTheSectionsOnlyWhenChosen) {
    Choose({25});
    production.PreviousPeriods = 2;
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    EXPECT_EQ(Pages("TqrVand").PreviousPeriods, 2);
    // The value 2 is left from the job before, because the same section object is used again.
    production.PreviousPeriods = -1; // a stored choice outside 0..2: the section keeps its value
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    EXPECT_EQ(Pages("TqrVand").PreviousPeriods, 2);
}

// The failing section is the last of three, so the two before it were already prepared and must
// still not be output. The progress dialog is closed on this path as well.
TEST_F(ProductionTest, APreparationErrorOutputsNothing) {
    Choose({0, 1, 25});
    Pages("TqrVand").failRun = true;
    EXPECT_FALSE(production.Produce(udskrifter(), tree, output));
    EXPECT_TRUE(output.sections.empty());
    EXPECT_FALSE(output.finished);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Der opstod en fejl under initialisering udskrift: TqrVand\n\nFejl: data mangler\n\n"
                         "Hjælp: Såfremt du kan genskabe denne fejl systematisk, bedes du venligst sende den "
                         "pågældende ejendom til Quorvane.");
    EXPECT_EQ(progress.back(), "end");
}

TEST_F(ProductionTest, AnOutputErrorSkipsTheLaterSections) {
    Choose({0, 1, 15, 16, 25});
    output.failOn = "TqrEvindledning";
    EXPECT_FALSE(production.Produce(udskrifter(), tree, output));
    // Only the front page came before the failing section.
    ASSERT_EQ(output.sections.size(), 1u);
    EXPECT_FALSE(output.finished);
    ASSERT_EQ(errors.size(), 1u);
    // rfind from position 0 tests that the text starts this way and leaves its remainder open.
    EXPECT_EQ(errors[0].rfind("Der opstod en fejl under visning/udskrivning af udskrift: TqrEvindledning\n\n"
                              "Fejl: printeren svarer ikke",
                              0),
              0u);
    // A failing step after a section's output (the requirements of the N balance) counts alike.
    output.failOn.clear();
    output.sections.clear();
    errors.clear();
    Pages("TqrEvStaldOgMarkbalance").failAfterOutput = true;
    EXPECT_FALSE(production.Produce(udskrifter(), tree, output));
    // The front page, the introduction and the stable/field section were recorded before the
    // throw; the water section after them is skipped.
    EXPECT_EQ(output.sections.size(), 3u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("TqrEvStaldOgMarkbalance"), std::string::npos);
}

// A section that prints the same pages on every run of a job runs once in it: the output sends
// out its prepared pages with the job's page count and the output's print time filled in.
TEST_F(ProductionTest, ASectionThatReusesItsPagesRunsOnceAJob) {
    Choose({0, 1, 25});
    Pages("TqrEvindledning").ReusesPreparedPages = true;
    Pages("TqrVand").ReusesPreparedPages = true;
    TDateTime now = EncodeDate(2004, 3, 1) + EncodeTime(10, 30, 0, 0);
    env().Clock = [&now] { return now; };
    // ProgressEnd falls between preparation and output, so the clock moves from 10:30 to 10:35
    // there. The pages must show the later time although the sections ran at the earlier one.
    production.ProgressEnd = [&now] { now += EncodeTime(0, 5, 0, 0); };
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    EXPECT_EQ(Pages("TqrEvindledning").seen.size(), 1u);
    EXPECT_EQ(Pages("TqrVand").seen.size(), 1u);
    ASSERT_EQ(output.sections.size(), 3u);
    EXPECT_EQ(output.sections[1].numbers, (std::vector<std::string>{"Side  2 af  4", "Side  3 af  4"}));
    EXPECT_EQ(output.sections[2].numbers, (std::vector<std::string>{"Side  4 af  4"}));
    const std::string atOutput = "Udskrevet: " + DateTimeToStr(now, env().Format);
    EXPECT_EQ(output.sections[1].printedAt, atOutput);
    EXPECT_EQ(output.sections[2].printedAt, atOutput);
}

// A write to the property or norm file after a section was prepared, by another program or by
// the job, runs the section again for its output.
TEST_F(ProductionTest, AWriteAfterThePreparationRunsTheSectionAgain) {
    Choose({0, 1, 25});
    Pages("TqrEvindledning").ReusesPreparedPages = true;
    Pages("TqrVand").ReusesPreparedPages = true;
    production.ProgressEnd = [this] {
        // A separate connection to the same property file, closed again before the output pass
        // begins.
        SqliteDatabase other(dm().dbEvEjendom.DatabaseName, SqliteOpenMode::ExistingOnly, 1000);
        other.Exec("UPDATE tbl_periode SET f_per_bem_ns_staldmark_n_indl = 'Ændret af et andet program'");
    };
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    EXPECT_EQ(Pages("TqrEvindledning").seen.size(), 2u);
    EXPECT_EQ(Pages("TqrVand").seen.size(), 2u);

    int texts = 0;
    // This time the write goes to the norm file through the program's own connection. Both jobs
    // run each section twice, so the counts go from 2 to 4.
    production.ProgressEnd = [this, &texts] { AddNormText(900 + ++texts, 1, "Ny normtekst"); };
    output.sections.clear();
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    EXPECT_EQ(Pages("TqrEvindledning").seen.size(), 4u);
    EXPECT_EQ(Pages("TqrVand").seen.size(), 4u);
    ASSERT_EQ(output.sections.size(), 3u);
    EXPECT_EQ(output.sections[2].numbers, (std::vector<std::string>{"Side  4 af  4"}));

    // Nothing written in between: the pages go out as prepared.
    production.ProgressEnd = nullptr;
    // A single run takes the count from 4 to 5. The callback is empty here, which Produce has to
    // accept.
    ASSERT_TRUE(production.Produce(udskrifter(), tree, output));
    EXPECT_EQ(Pages("TqrVand").seen.size(), 5u);
}

TEST_F(ProductionTest, PdfHoldsTheJobOrNothing) {
    Choose({0, 1, 25});
    const auto pdf = base / "regnskab æø.pdf";
    production.Copies = 2;
    TPdfReportOutput good(pdf.string(), "Evledger");
    ASSERT_TRUE(production.Produce(udskrifter(), tree, good));
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);

    // The folder does not exist, so the file cannot be written after the sections have been
    // output. The user gets the same text as for a failed section, and no file appears.
    const auto missing = base / "ingen mappe" / "regnskab.pdf";
    TPdfReportOutput bad(missing.string(), "Evledger");
    EXPECT_FALSE(production.Produce(udskrifter(), tree, bad));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Der opstod en fejl under visning/udskrivning af udskrift: "),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
} // namespace kv
