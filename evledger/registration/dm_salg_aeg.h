// Eggs sold in the period by egg type, and the kg of the seven nutrients leaving the farm.
#pragma once

#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerHusdyr;

class TdmSalgAeg : public TRegistrationArea {
public:
    TdmSalgAeg(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer);

    TClientDataSet& cdsSalgAegDetail = Detail.cds;
    TClientDataSet& cdsSalgAegKons = Kons.cds;

protected:
    TKonsFigures ComputeKons() override;
    bool KonsOnlyWhenOpen() const override { return true; }
    bool RecomputeOnOpen() const override { return false; }

private:
    void CopyPercentages(TDataSet& ds, bool withLevel);
    TdmNormerHusdyr& normer_;
    TNutrientNorms norms_;
};

} // namespace kv
