#include "evledger/reports/qr_ev.h"

#include <gtest/gtest.h>

#include "evledger/reports/reports_fixture_test_support.h"
#include "platform/dao/dao_query.h"
#include "platform/report/gui_test_application.h"

namespace kv {
namespace {

using namespace report;

// A section with one child band of value labels and a band of text only.
class TqrProbe : public TqrEv {
public:
    explicit TqrProbe(TReportEnvironment& env)
        : TqrEv(env, "TqrProbe", "Prøve"), values(Report.AddChild(DetailBand1, "chbValues", Px(16))),
          texts(Report.AddChild(DetailBand1, "chbTexts", Px(16))),
          number(values.AddLabel("lblNumber", 0, 0, Px(80), Px(14), "")),
          text(values.AddLabel("lblText", Px(100), 0, Px(120), Px(14), "")),
          only(texts.AddLabel("lblOnly", 0, 0, Px(120), Px(14), "Kun tekst")) {
        values.beforePrint = [this](ReportBand&, bool& print) {
            number.caption = numberCaption;
            text.caption = textCaption;
            print = valuesPrint;
        };
        texts.beforePrint = [this](ReportBand&, bool& print) { print = textsPrint; };
    }
    ReportBand& values;
    ReportBand& texts;
    Label& number;
    Label& text;
    Label& only;
    std::string numberCaption = "0", textCaption = "Kvælstof";
    bool valuesPrint = true, textsPrint = true;
};

class BaseReportTest : public ReportsFixture {};

TEST_F(BaseReportTest, ZeroHookEmptiesZerosAndDropsBandsOfZeros) {
    TqrProbe probe(env());
    struct Case {
        std::string number, text;
        bool ownPrint;
        bool printed;
        std::string numberAfter, textAfter;
    };
    const Case cases[] = {
        {"0", "Kvælstof", true, false, "", "Kvælstof"},
        {"0", "12", true, true, "", "12"},
        {"-0,0", "1.234", true, true, "", "1.234"},
        {"0", "Kvælstof", false, false, "0", "Kvælstof"}, // its own handler left it out: untouched
        {"12.500 l", "40,0 ha", true, true, "12.500 l", "40,0 ha"},
        {"", "", true, true, "", ""},
    };
    for (const Case& c : cases) {
        probe.numberCaption = c.number;
        probe.textCaption = c.text;
        probe.valuesPrint = c.ownPrint;
        const PreparedReport r = probe.Run();
        EXPECT_EQ(HasBand(r, "chbValues"), c.printed) << c.number << " + " << c.text;
        EXPECT_EQ(probe.number.caption, c.numberAfter) << c.number << " + " << c.text;
        EXPECT_EQ(probe.text.caption, c.textAfter) << c.number << " + " << c.text;
    }
    // A band of text only keeps its own decision.
    probe.textsPrint = true;
    EXPECT_TRUE(HasBand(probe.Run(), "chbTexts"));
    probe.textsPrint = false;
    EXPECT_FALSE(HasBand(probe.Run(), "chbTexts"));
}

TEST_F(BaseReportTest, HeaderShowsPeriodMemberAndPageOfTheJob) {
    UsePeriod(AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31)));
    TqrProbe probe(env());
    probe.numberCaption = "12";
    env().Job.TotalPages = 12;
    probe.PageNumber = 4;
    const std::string trace = probe.Run().Trace();
    EXPECT_NE(trace.find("label qrlEvTopPeriode: 01.01.03 - 31.12.03"), std::string::npos) << trace;
    EXPECT_NE(trace.find("qrsdEvSidenr: Side  5 af 12"), std::string::npos) << trace;
    EXPECT_NE(trace.find("qrlEvTopMedlemsnavn: Søren Østergård"), std::string::npos) << trace;
    EXPECT_NE(trace.find("qrlEvTopAdresse: Ågade 1"), std::string::npos) << trace;
    EXPECT_NE(trace.find("qrlEvTopUdskriftnavn: Prøve [bold]"), std::string::npos) << trace;
    EXPECT_NE(trace.find("qrlEvBundBruger: Åse Ærø"), std::string::npos) << trace;
    EXPECT_NE(trace.find("qrlEvBundMedlemsnr: 4711"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Udskrevet: 01-03-2004 10:30"), std::string::npos) << trace;
    // The format is an argument: the process's settings stay as they were.
    EXPECT_EQ(DefaultFormatSettings().dateSeparator, DanishFormatSettings().dateSeparator);

    env().Job.PeriodId = 0;
    EXPECT_NE(probe.Run().Trace().find("qrlEvTopPeriode: (Ingen periode valgt)"), std::string::npos);
}

TEST_F(BaseReportTest, PeriodFilterTakesTheCurrentAndEarlierPeriods) {
    AddPeriod(EncodeDate(2001, 1, 1), EncodeDate(2001, 12, 31), 2);
    AddPeriod(EncodeDate(2002, 1, 1), EncodeDate(2002, 12, 31), 5);
    AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31), 7);
    TqrProbe probe(env());
    TDAOQuery periods;
    periods.SetDatabase(&dm().dbEvEjendom);
    periods.SetSQL("SELECT f_per_id FROM tbl_periode");
    periods.Open();
    const char* expected[] = {"(F_PER_ID = 7) ", "(F_PER_ID = 7)  OR (F_PER_ID = 5) ",
                              "(F_PER_ID = 7)  OR (F_PER_ID = 5)  OR (F_PER_ID = 2) "};
    UsePeriod(7);
    for (int previous = 0; previous <= 2; ++previous) {
        probe.SetPeriodFilter(periods, previous);
        EXPECT_EQ(periods.Filter(), expected[previous]);
        EXPECT_TRUE(periods.Filtered());
        EXPECT_EQ(periods.RecordCount(), previous + 1);
    }
    // Only two periods up to the current one: the filter holds the two.
    UsePeriod(5);
    probe.SetPeriodFilter(periods, 2);
    EXPECT_EQ(periods.Filter(), "(F_PER_ID = 5)  OR (F_PER_ID = 2) ");
    // No period of the member: the dataset keeps its filter.
    session.CurrentMemberId = 999;
    probe.SetPeriodFilter(periods, 2);
    EXPECT_EQ(periods.Filter(), "(F_PER_ID = 5)  OR (F_PER_ID = 2) ");
}

TEST_F(BaseReportTest, ServicesOfTheSections) {
    TqrProbe probe(env());
    EXPECT_EQ(probe.FormatNumber(1, 1234.56), "1.234,6");
    EXPECT_EQ(probe.Number(1234.4, 0), "1.234");
    EXPECT_EQ(probe.ReportPeriodCaption(EncodeDate(2003, 12, 31), EncodeDate(2003, 1, 1)),
              "01.01.03 - 31.12.03");
    TextControl& sender = probe.number;
    for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
             {"0", ""}, {"0,00", ""}, {"", ""}, {"12", "12"}, {"abc", "abc"}}) {
        std::string value = in;
        probe.PrintVaerdi(sender, value);
        EXPECT_EQ(value, out) << in;
    }
    EXPECT_TRUE(TqrEv::PeriodTextHtml("<b>fed</b> tekst").contains("<b>fed</b>"));
    EXPECT_TRUE(TqrEv::PeriodTextHtml("a < b & c").contains("a &lt; b &amp; c"));

    // ReopenDataSet: a closed dataset is opened and reported closed; an open one applied and opened.
    AddPeriod(EncodeDate(2003, 1, 1), EncodeDate(2003, 12, 31));
    TClientDataSet& periods = grund().cdsPeriode();
    bool wasClosed = false;
    TqrEv::ReopenDataSet(periods, wasClosed);
    EXPECT_TRUE(wasClosed);
    EXPECT_TRUE(periods.Active());
    TqrEv::ReopenDataSet(periods, wasClosed);
    EXPECT_FALSE(wasClosed);
    EXPECT_EQ(periods.RecordCount(), 1);
    Memo memo("memProbe");
    periods.First();
    TqrEv::FillMemo(memo, periods, "f_per_id");
    ASSERT_EQ(memo.lines.size(), 1u);
    EXPECT_TRUE(periods.Eof());
}

} // namespace
} // namespace kv
