// The six period sections as one job of the ordering dialog: prepared, output in the tree's
// order, numbered through the job.
#include <gtest/gtest.h>

#include "evledger/reports/dm_udskrifter.h"
#include "evledger/reports/qr_ev.h"
#include "evledger/reports/report_production.h"
#include "evledger/reports/sections_fixture_test_support.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

// Runs the six sections through a TReportProduction job and prints them one by one without a
// period. This output stands in for a printer: it records each section's class name and the text
// trace of its pages, so order and numbering can be compared as plain strings. The first test
// marks the tree nodes, produces the job twice and compares the traces. The second clears the
// period and prints through the fixture instead of a job.
class TraceOutput : public TReportOutput {
public:
    void Output(TqrEv& section, report::PreparedReport pages, int copies) override {
        classes.push_back(section.ClassName());
        // The trace is appended once per copy, so the page counts below hold for a job of one
        // copy.
        for (int c = 0; c < copies; ++c) {
            trace += pages.Trace();
        }
    }
    std::vector<std::string> classes;
    std::string trace;
};

class SectionsJobTest : public SectionsFixture {};

TEST_F(SectionsJobTest, TheSixSectionsPrintAsOneNumberedJob) {
    Exec("INSERT INTO tbl_vand_oevrigt_detail (f_vod_per_id, f_vod_vandmaaler, f_vod_vandforbrug_registr_m3) "
         "VALUES (:p1, 'A', 100)",
         {Variant::Int(p2004)});
    // The state is indexed by tree node number, and a node takes part in the job when its Image is
    // imgChosen.
    TReportTreeState tree{};
    for (int node : {5, 6, 23, 24, 25, 26}) {
        tree[std::size_t(node)].Image = imgChosen;
    }
    TReportProduction job;
    job.PreviousPeriods = 2;
    std::vector<std::string> errors;
    job.ShowError = [&errors](const std::string& t) { errors.push_back(t); };
    TraceOutput out;
    // The message checks for an empty list first, because front() on an empty vector is undefined.
    ASSERT_TRUE(job.Produce(udskrifter(), tree, out)) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(out.classes,
              (std::vector<std::string>{"TqrEvArealOgProduktion", "TqrTekniskeAnlaeg", "TqrEvPesticider",
                                        "TqrEnergi", "TqrVand", "TqrAffald"}));
    const int total = env().Job.TotalPages;
    EXPECT_GE(total, 6);
    // One page-number line per page: a section that restarted the count or was left out of the
    // total would break the match.
    EXPECT_EQ(SectionsFixture::LinesOf(out.trace, "qrsdEvSidenr").size(), std::size_t(total));
    // Numbers below 10 are padded with a space: a total of 8 gives "Side  8 af  8", a total of 12
    // gives "Side 12 af 12".
    EXPECT_EQ(SectionsFixture::LinesOf(out.trace, "qrsdEvSidenr").back(),
              "Side " + std::string(total < 10 ? " " : "") + std::to_string(total) + " af " +
                  std::string(total < 10 ? " " : "") + std::to_string(total));
    // A std::set is sorted by name, so this checks which reports were chosen and says nothing of
    // their order; out.classes covers that.
    EXPECT_EQ(env().Job.ChosenReports,
              (std::set<std::string>{"qrAffald", "qrEnergi", "qrEvArealOgProduktion", "qrEvPesticider",
                                     "qrTekniskeAnlaeg", "qrVand"}));
    // A second job reuses the objects and gives the same pages.
    TraceOutput again;
    ASSERT_TRUE(job.Produce(udskrifter(), tree, again));
    EXPECT_EQ(again.trace, out.trace);
    EXPECT_EQ(session.CurrentPeriodId, p2004);
}

TEST_F(SectionsJobTest, WithoutAPeriodEverySectionPrintsItsHeadingsAlone) {
    // The period is held by the session and by the job's environment, so both are cleared before
    // printing.
    session.CurrentPeriodId = 0;
    session.CurrentPeriodStart = session.CurrentPeriodEnd = 0;
    env().Job.PeriodId = 0;
    for (const char* name : {"TqrAffald", "TqrEnergi", "TqrEvArealOgProduktion", "TqrEvPesticider",
                             "TqrTekniskeAnlaeg", "TqrVand"}) {
        TqrEv* section = udskrifter().Section(name);
        ASSERT_NE(section, nullptr) << name;
        std::string trace;
        ASSERT_NO_THROW(trace = Print(*section, 2)) << name;
        EXPECT_EQ(TextOf(trace, "qrlEvTopPeriode"), "(Ingen periode valgt)") << name;
    }
}

} // namespace
} // namespace kv
