// The walk the multi-period sections share: the rows of a print dataset, newest period first,
// spread over up to three period columns, a new column at each change of period.
#pragma once

#include <functional>

#include "platform/dataset/data_set.h"

namespace kv {

inline constexpr int ReportColumns = 3;

// Calls row(column, first) for every row of ds from its first that falls into one of the three
// columns, first true on the row that opens its column. Column 0 is the first row's period.
void WalkPeriodColumns(TDataSet& ds, const std::function<void(int column, bool first)>& row);

// The field's value; 0 when it is NULL.
double ValueOrZero(const TDataSet& ds, const char* field);

} // namespace kv
