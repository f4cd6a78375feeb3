// The seven nutrients of the balance sections in their print order, and the series rule: of the
// sections of one family chosen in an order, only the first prints the introduction and only the
// last the closing text.
#pragma once

#include <functional>
#include <string>

namespace kv {

inline constexpr int NutrientCount = 7; // 0 N, 1 P, 2 K, 3 Mg, 4 S, 5 Cu, 6 Zn

// "N" … "Zn"; empty for any other index.
std::string NutrientSymbol(int nutrient);

// The section names the ordering dialog lists for the stable and field balance of a nutrient
// ("qrEvStaldOgMarkN" …) and for its farm-gate account ("qrEvKvaelstofregnskab" …).
std::string StaldOgMarkReportName(int nutrient);
std::string FarmGateReportName(int nutrient);

using ReportChosen = std::function<bool(const std::string& reportName)>;
using ReportNameOf = std::string (*)(int nutrient);

// Whether the section of the nutrient is the first (last) of its family chosen: none of the
// nutrients before (after) it in the order N … Zn is. An index outside 0..6 is never first or last.
bool FirstOfSeries(int nutrient, ReportNameOf nameOf, const ReportChosen& chosen);
bool LastOfSeries(int nutrient, ReportNameOf nameOf, const ReportChosen& chosen);

} // namespace kv
