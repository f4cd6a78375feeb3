// A column's filter text and the test of one record against it.
//
// Conditions are separated by ";" outside single quotes: a value, "A..B" (inclusive), "A<<B"
// (exclusive; any other operator starting with "." or "<" likewise), "A..", "..B", "<<B", or
// "?" for the missing value. A record passes when one condition holds.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/grids/grid_column.h"

namespace kv {

struct TKvFilterCondition {
    std::optional<std::string> low;  // the value before the operator, or the only value
    std::string op;                  // empty, "..", "<<" or another two-character operator
    std::optional<std::string> high; // the value after the operator
};

std::vector<TKvFilterCondition> ParseFilter(std::string_view filter);

// The sign of (filter value - record value), or nothing when the value cannot be read as the
// column's type (such a condition never holds).
using TKvFilterCompare = std::function<std::optional<int>(const std::string& value)>;

bool FilterAccepts(const std::vector<TKvFilterCondition>& conditions, const TKvFilterCompare& compare);

// Compares a filter value with the field at the column's ShowOffset of a record by its base type:
// B, I, L, N and U as 32-bit integers with the column's decimals, R as a double, C, M and P as
// Windows-1252 text in any case (quotes around the value dropped). Dates and times are not read
// yet: for them SupportsFilter is false and no condition holds, so callers skip such columns.
bool SupportsFilter(const TKvGridColumnApp& app);
// Sign of (a - b) for Windows-1252 texts, letters compared without regard to case.
int CompareTextNoCase(std::string_view a, std::string_view b);
TKvFilterCompare FieldFilterCompare(const TKvGridColumnApp& app, const void* record);

} // namespace kv
