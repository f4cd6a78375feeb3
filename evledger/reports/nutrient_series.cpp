/*
 * Turns a nutrient's index into its symbol and section names, and finds where its section stands
 * among those chosen. The name tables are indexed by the nutrient, so their order must match the
 * print order, and each lookup checks the range first. The series functions know nothing of the
 * order itself: they build names through nameOf and ask chosen about each.
 */
#include "evledger/reports/nutrient_series.h"

#include <array>

namespace kv {

namespace {

bool ValidNutrient(int nutrient) {
    return nutrient >= 0 && nutrient < NutrientCount;
}

} // namespace

std::string NutrientSymbol(int nutrient) {
    static const std::array<const char*, NutrientCount> symbols = {"N", "P", "K", "Mg", "S", "Cu", "Zn"};
    return ValidNutrient(nutrient) ? symbols[std::size_t(nutrient)] : "";
}

std::string StaldOgMarkReportName(int nutrient) {
    return ValidNutrient(nutrient) ? "qrEvStaldOgMark" + NutrientSymbol(nutrient) : "";
}

std::string FarmGateReportName(int nutrient) {
    static const std::array<const char*, NutrientCount> names = {
        "qrEvKvaelstofregnskab", "qrFosforregnskab",   "qrEvKaliumregnskab", "qrEvMagnesiumregnskab",
        "qrEvSvovlregnskab",     "qrEvKobberregnskab", "qrEvZinkregnskab"};
    return ValidNutrient(nutrient) ? names[std::size_t(nutrient)] : "";
}

bool FirstOfSeries(int nutrient, ReportNameOf nameOf, const ReportChosen& chosen) {
    if (!ValidNutrient(nutrient))
        return false;
    // Only the earlier nutrients are asked about, not the nutrient itself: index 2 asks for 0 and
    // 1, and index 0 asks for none and is first.
    for (int before = 0; before < nutrient; ++before)
        if (chosen(nameOf(before)))
            return false;
    return true;
}

bool LastOfSeries(int nutrient, ReportNameOf nameOf, const ReportChosen& chosen) {
    if (!ValidNutrient(nutrient))
        return false;
    for (int after = nutrient + 1; after < NutrientCount; ++after)
        if (chosen(nameOf(after)))
            return false;
    return true;
}

} // namespace kv
