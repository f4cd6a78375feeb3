/*
 * Runs the cover section on its own and checks the printed trace, first with a full address and a
 * selected period, then with a changed session. One cover object serves both runs, so the second
 * also shows that the memo lines and the period text are built afresh.
 */
#include "evledger/reports/qr_ev_forside.h"

#include <gtest/gtest.h>

#include "evledger/reports/reports_fixture_test_support.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

using namespace report;

class CoverTest : public ReportsFixture {};

TEST_F(CoverTest, NameAddressAndPeriodWithoutPageNumber) {
    UsePeriod(AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31)));
    TqrEvForside cover(env());
    // Four pages in total are known to the job, so the missing "Side" below is not just due to an
    // unset page count.
    env().Job.TotalPages = 4;
    const PreparedReport r = cover.Run();
    ASSERT_EQ(r.pages.size(), 1u);
    const std::string trace = r.Trace();
    EXPECT_NE(trace.find("label lblEvledger: EVLEDGER [bold]"), std::string::npos) << trace;
    EXPECT_NE(trace.find("label lblPeriode: 01.01.03 - 31.12.03"), std::string::npos) << trace;
    EXPECT_NE(trace.find("label lblMedlemsnavn: Søren Østergård"), std::string::npos) << trace;
    EXPECT_NE(trace.find("qrlAdresse: Ågade 1"), std::string::npos) << trace;
    EXPECT_NE(trace.find("qrlAdresse: 8000 Aarhus C"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("Side"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("qrlEvTopPeriode"), std::string::npos) << trace;
    EXPECT_EQ(cover.qrlAdresse.lines, (std::vector<std::string>{"Ågade 1", "8000 Aarhus C"}));

    // No post code: the address ends with an empty line; lines 2 and 3 print when given.
    session.PostCode = 0;
    session.Address3 = "Østerby";
    // Period id 0 means that no period is selected, and the label then prints its fixed text.
    env().Job.PeriodId = 0;
    const std::string second = cover.Run().Trace();
    EXPECT_EQ(cover.qrlAdresse.lines, (std::vector<std::string>{"Ågade 1", "Østerby", ""}));
    EXPECT_NE(second.find("lblPeriode: (Ingen periode valgt)"), std::string::npos) << second;
}

} // namespace
} // namespace kv
