// The area and production section's lists: soil types, crops of the current period and livestock
// kinds per period column, built from the area module's print datasets and the norms by id.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "evledger/reports/period_columns.h"
#include "platform/format_settings.h"

namespace kv {

struct TAreaColumn {
    int PeriodId = 0; // 0: the column has no period
    std::string StartText, EndText;
};
using TAreaColumns = std::array<TAreaColumn, ReportColumns>;

// One line of a list: its label, a value per column (ha, or animals), and for crops the sum of
// area times yield per ha and the unit.
struct TAreaRow {
    std::string Label;
    std::array<double, ReportColumns> Value{};
    std::array<double, ReportColumns> YieldSum{};
    std::string Unit;
};
using TAreaRows = std::vector<TAreaRow>; // in order of first appearance, each label once

// The columns from the first three rows of the open, filtered area dataset.
TAreaColumns ReadAreaColumns(TDataSet& area, const FormatSettings& fs);

// The norm soil type's JB number by id; none when the norms do not have it.
using TSoilNorm = std::function<std::optional<int>(const Variant& id)>;
struct TCropNorm {
    std::string Name, Unit;
};
using TCropNormLookup = std::function<std::optional<TCropNorm>(const Variant& id)>;
// The animal kind's name by id; empty for NULL or an unknown id.
using TAnimalName = std::function<std::string(const Variant& id)>;

// "JB4 T" per soil row of a shown period; a later row of a label in the same period replaces
// the value. A soil type the norms do not know is labelled by its own text alone.
TAreaRows BuildSoilTypeRows(TDataSet& soil, const TAreaColumns& columns, const TSoilNorm& norm);
// The crops of column 1's period: areas summed, area times yield summed. A crop the norms do not
// know gets an empty label.
TAreaRows BuildCropRows(TDataSet& crops, const TAreaColumns& columns, const TCropNormLookup& norm);
// Per column the animal kinds of that column's period, animals summed. Rows of a period that is
// not shown are left out.
std::array<TAreaRows, ReportColumns> BuildLivestockRows(TDataSet& livestock, const TAreaColumns& columns,
                                                        const TAnimalName& name);

// The livestock memos: the names in order of first appearance (column 1's kinds first), and per
// column the animals at the name's line ("%2.0n"; empty where 0). Only the shown columns count.
struct TLivestockMemos {
    std::vector<std::string> Names;
    std::array<std::vector<std::string>, ReportColumns> Values;
};
TLivestockMemos LivestockMemos(const std::array<TAreaRows, ReportColumns>& lists, int shownColumns,
                               const FormatSettings& fs);

} // namespace kv
