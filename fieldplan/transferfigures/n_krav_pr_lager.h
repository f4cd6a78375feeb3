// The nitrogen requirements that apply to a store's manure in a harvest year: as percentages
// (utilisation, after-effect), and in kilograms for other organic manure.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

class TTransferKeyFigures;

// The positions of the store's year row and of the law manure type its GLA_GDNTYPENORMNR names,
// valid on the first day of year; each MissingInt when not found (both without a year row).
void LovGdnTypeIndex(int32_t lagerId, int32_t year, int32_t& lagerAarIndex, int32_t& lovGdnTypeIndex);

// The arguments the requirement figures keep their answer for.
struct TStoreYearArgs {
    int32_t Year = MissingInt, NormYear = MissingInt, LagerId = MissingInt;
    bool operator==(const TStoreYearArgs&) const = default;
};

class TntNKravPctPrLager : public TNoegleTal {
public:
    TntNKravPctPrLager(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures& figures);

    // Utilisation and after-effect percentages; missing where no rule gives one.
    std::array<double, 2> Value(int32_t year, int32_t lagerId) { return ValueFor(year, year, lagerId); }
    std::array<double, 2> ValueFor(int32_t year, int32_t normYear, int32_t lagerId);
    void Recalculate() override;

private:
    // The years 1999-2001 (and law type 2): the store's opening stock and the year's supply.
    void SupplyRule();

    TTransferKeyFigures& figures_;
    TStoreYearArgs args_;
    std::array<double, 2> pct_{MissingFloat, MissingFloat};
};

class TntNKravPrLagerAndenOrgGdn : public TNoegleTal {
public:
    TntNKravPrLagerAndenOrgGdn(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures& figures);

    // The kilograms of N under the utilisation and the after-effect requirement, and the N, of
    // the store's other organic manure (event type 1) in the harvest year, whole numbers (halves
    // away from zero), MissingInt where missing. A year before 1999 raises EAssertionFailed.
    std::array<int32_t, 3> Value(int32_t year, int32_t lagerId) { return ValueFor(year, year, lagerId); }
    std::array<int32_t, 3> ValueFor(int32_t year, int32_t normYear, int32_t lagerId);
    void Recalculate() override;

private:
    TTransferKeyFigures& figures_;
    TStoreYearArgs args_;
    std::array<int32_t, 3> krav_{MissingInt, MissingInt, MissingInt};
};

} // namespace kv
