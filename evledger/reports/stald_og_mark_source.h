// What the stable and field balance section reads of the balance engine for the selected
// nutrient.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "evledger/reports/stald_og_mark_rows.h"

namespace kv {

class TDataSet;

// What the section reads of the balance engine for the selected nutrient. Period rows count from
// 1, the current period; a row beyond the chosen periods is absent.
class TStaldOgMarkSource {
public:
    virtual ~TStaldOgMarkSource() = default;
    // The selected nutrient, 0 N … 6 Zn.
    virtual int Nutrient() const = 0;
    virtual void SetNutrient(int nutrient) = 0;
    // Opens the engine's datasets; narrow restricts each of the two period datasets to the
    // chosen periods.
    virtual void Open(const std::function<void(TDataSet&)>& narrow) = 0;
    // Closes them; never raises.
    virtual void Close() = 0;
    // Empty when the engine gives its missing marker.
    virtual std::optional<double> Figure(StaldFigure figure, int periodRow) = 0;
    // The period's dates in the short date format, empty for an absent row; its id, 0 then.
    virtual std::string PeriodStartText(int periodRow) = 0;
    virtual std::string PeriodEndText(int periodRow) = 0;
    virtual int PeriodId(int periodRow) = 0;
    // The period's utilisation requirements (%); may raise a database error.
    virtual double ManureRequirement(int periodId) = 0;
    virtual double OtherOrganicRequirement(int periodId) = 0;
};

} // namespace kv
