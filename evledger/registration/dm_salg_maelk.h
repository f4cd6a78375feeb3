// Milk sold in the period by kind, and the kg of the seven nutrients leaving the farm with it.
#pragma once

#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerHusdyr;

class TdmSalgMaelk : public TRegistrationArea {
public:
    TdmSalgMaelk(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer);

    TClientDataSet& cdsSalgMaelkDetail = Detail.cds;
    TClientDataSet& cdsSalgMaelkKons = Kons.cds;

protected:
    TKonsFigures ComputeKons() override;
    // The last line gone takes the period's totals with it.
    bool DeleteKonsWithoutLines() const override { return true; }
    bool RecomputeOnOpen() const override { return false; }

private:
    void CopyPercentages(TDataSet& ds, bool withLevel);
    TdmNormerHusdyr& normer_;
    TNutrientNorms norms_;
};

} // namespace kv
