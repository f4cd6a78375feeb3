// The pesticide section's figures: active substance per period column, the products used in the
// current period by category, and the treatment index and targets of a period.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "evledger/reports/period_columns.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"

namespace kv {

struct TPesticideColumn {
    int PeriodId = 0; // 0: the column has no period
    TDateTime Start = 0, End = 0;
    double KgTotal = 0, KgPerHa = 0, RefKgPerHa = 0;
};

struct TPesticideProduct {
    std::string Name;
    std::array<double, ReportColumns> Amount{}; // only column 1 is filled
    std::string Unit;
    int Category = 0; // 1 weed, 2 fungus, 3 pests, 4 other; 0 not listed
    std::string HazardClass;
};

struct TPesticideData {
    std::array<TPesticideColumn, ReportColumns> Columns;
    std::vector<TPesticideProduct> Products; // in order of first appearance, each name once
};

struct TProductNorm {
    std::string Name;
    Variant TypeId;
    std::string HazardClass1, HazardClass2, Unit;
};
using TProductNormLookup = std::function<std::optional<TProductNorm>(const Variant& id)>;

// The category of a norm product type: 272 weed killers, 279 fungicides, 280 insecticides,
// 281 growth regulators and 282 seed dressings (both "other"); any other type 0.
int ProductCategory(const Variant& typeId);
// "a, b" with both classes, else the one that is filled.
std::string HazardClassText(const std::string& first, const std::string& second);
// The unit as printed: "tablet" is "tabl.".
std::string ProductUnitText(const std::string& unit);

// Reads the active-substance print rows (open, filtered, newest period first): the columns from
// each period's totals, the products from the lines of currentPeriodId.
TPesticideData ReadPesticideData(TDataSet& substance, int currentPeriodId, const TProductNormLookup& norm);

// A treatment index or target: empty for NULL or 0, else two decimals.
std::string IndexText(const TField& value, const FormatSettings& fs);

// The treatment-index rows of one period in the order printed: weeds, diseases, pests, growth
// regulation, the farm in all, glyphosate products, the farm including glyphosate; and the ratio.
struct TIndexColumn {
    std::string StartText, EndText;
    std::array<std::string, 7> BI, Target;
    std::string Ratio;
    // Farm-level figures of the per-crop table.
    std::string Area, WildOat;
};
// The glyphosate target by the norm id; none when the norms do not have it.
using TGlyphosateTarget = std::function<std::optional<double>(const Variant& id)>;
// From the row of a period's totals joined with its farm-level figures.
TIndexColumn ReadIndexColumn(TDataSet& totals, const TGlyphosateTarget& target, const FormatSettings& fs);

} // namespace kv
