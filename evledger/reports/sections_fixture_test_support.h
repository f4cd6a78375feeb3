// The section tests' program: the reports fixture with three yearly periods (2002, 2003, 2004;
// 2004 current), and helpers to write norm rows and period texts and to read the render trace.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "evledger/reports/qr_ev.h"
#include "evledger/reports/reports_fixture_test_support.h"

namespace kv {

class SectionsFixture : public ReportsFixture {
protected:
    void SetUp() override;

    // A levelled norm row valid from 2000 (open end unless end is given), at level 1.
    void AddNorm(const std::string& table, const std::string& tag, int id,
                 const std::vector<std::pair<std::string, Variant>>& values, TDateTime end = -1);
    // A period text of period id.
    void SetText(int periodId, const std::string& field, const std::string& text);

    // One run of the section as the output run of a one-section job; its trace.
    std::string Print(TqrEv& section, int previousPeriods);
    // The names of the bands printed, in order.
    static std::vector<std::string> Bands(const std::string& trace);
    static bool Printed(const std::string& trace, const std::string& band);
    // The text of a control in the trace ("" when it printed nothing).
    static std::string TextOf(const std::string& trace, const std::string& control);
    // Every text line of a control, in order.
    static std::vector<std::string> LinesOf(const std::string& trace, const std::string& control);

    int p2002 = 0, p2003 = 0, p2004 = 0;
};

} // namespace kv
