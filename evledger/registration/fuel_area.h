// What the two fuel areas share: lines of a fuel type from the fuel norms of one fuel group,
// each quantity in the type's unit, and totals in MJ through the type's conversion factor.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerAndet;

class TFuelArea : public TRegistrationArea {
public:
    // The fuel group's filter of the shared fuel-type norms ("f_bra_brt_id = 1").
    const std::string& FuelFilter() const { return filter_; }
    // Sets the group's filter on the shared norm dataset (its page does so on activation).
    void ApplyFuelFilter();
    // One fuel type's name, factor and unit name for the energy report, by par_bra_id (set by the
    // report for each printed line).
    TEvChain BraendstofUdskrift{"BraendstofUdskrift"};
    TClientDataSet& cdsBraendstofUdskrift = BraendstofUdskrift.cds;

protected:
    // tag is the Detail's ("ehd"), quantities the fields that follow the type's unit.
    TFuelArea(TDAODatabase& db, TEvSession& session, const std::string& area, TdmNormerAndet& normer,
              const std::string& tag, const std::string& konsTag, int group);
    // The "Type" look-up column; the first field of the lines.
    void AddTypeLookup();
    // After the quantity fields: the invisible key, period, type id and level, the factor and
    // unit of the type (internal calculated: factorField, unitField), and the aggregates
    // (name, expression) of the totals.
    void AddTypeFields(const std::vector<std::string>& quantities, const std::string& factorField,
                       const std::string& unitField,
                       const std::vector<std::pair<std::string, std::string>>& aggregates);
    TKonsFigures ComputeKons() override;

    TdmNormerAndet& normer_;
    const std::string tag_;
    const std::string konsTag_;

private:
    struct TFuelType {
        double factor = 0;
        Variant unit;
    };
    // The types of the group valid in the period, read when the lines open: the shared dataset's
    // filter may change under the lines while they are shown.
    void LoadTypes();
    const TFuelType* TypeOf(const Variant& id) const;
    void ShowUnit(const Variant& unit);

    std::string filter_;
    std::map<int64_t, TFuelType> types_;
    std::vector<std::string> quantities_;
    std::string factorField_, unitField_;
};

} // namespace kv
