// A field application's total nitrogen utilisation percentage, which Upg17 writes into the
// manure event's text in place of the old percentage.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::upg {

// The number a text begins with, as the old program read it (blanks skipped, "." the decimal
// point), rounded half to even into a whole percentage; 0 for a text without one.
int32_t LeadingPercent(std::string_view text);

// (NH4-N × old % + (N − NH4-N) × mineralisation factor × crop's minimum %) / N, rounded half
// away from zero, as text. Nothing when N is 0 or a figure is missing: the old text then stays.
std::optional<std::string> TotalUtilisationText(double n, double nh4n, double minFaktor, int32_t oldPercent,
                                                int32_t cropMinimumPercent);

} // namespace kv::upg
