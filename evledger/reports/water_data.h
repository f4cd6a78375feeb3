// The figures of the water section: irrigation and water use of up to three periods, and the use
// of each water meter per period.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "evledger/reports/period_columns.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"

namespace kv {

struct TWaterColumn {
    TDateTime Start = 0; // 0: the column has no period
    TDateTime End = 0;
    // Rows 1 to 12 of the section, formatted.
    std::array<std::string, 12> Texts;
};

struct TWaterMeter {
    std::string Name;
    std::array<double, ReportColumns> Use{};
};

struct TWaterData {
    std::array<TWaterColumn, ReportColumns> Columns;
    // In order of first appearance.
    std::vector<TWaterMeter> Meters;
};

// Reads the irrigation totals (rows 1 to 5, and the column dates) and the other water's meter
// lines with their totals (rows 6 to 12), each dataset open, filtered and newest period first.
TWaterData ReadWaterData(TDataSet& irrigation, TDataSet& water, const FormatSettings& fs);

} // namespace kv
