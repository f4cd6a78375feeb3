// Animals sold in the period: lines of count with either the live weight per animal sold or the
// growth per animal produced, sums of kg per animal, and the kg of the seven nutrients sold with
// the animals and in their growth.
#pragma once

#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerHusdyr;

class TdmSalgDyr : public TRegistrationArea {
public:
    TdmSalgDyr(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer);
    ~TdmSalgDyr() override;

    TEvChain SalgDyrSum{"SalgDyrSum"};
    TClientDataSet& cdsSalgDyrDetail = Detail.cds;
    TClientDataSet& cdsSalgDyrSum = SalgDyrSum.cds;
    TClientDataSet& cdsSalgDyrKons = Kons.cds;

    // The weight and growth of a line: required while both are empty.
    void actCheckFelter();
    void actCheckFelterSum();

protected:
    TKonsFigures ComputeKons() override;
    bool RecomputeOnOpen() const override { return false; }

private:
    // One pair of a line that holds one or the other: its two fields and its two totals.
    void PairChanged(TClientDataSet& ds, const std::string& changed, const std::string& other,
                     const std::string& total, const std::string& overflowMessage);
    void LockState(TClientDataSet& ds, const std::string& a, const std::string& b);
    void Percentages(TDataSet& ds, const std::string& animal, bool withLevel);
    TdmNormerHusdyr& normer_;
    TNutrientNorms norms_;
};

} // namespace kv
