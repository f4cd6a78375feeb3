// Bedding used in the stables in the period, in kg of each bedding type, and the kg of the seven
// nutrients brought into the stables with it.
#pragma once

#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerHusdyr;

class TdmStroeelse : public TRegistrationArea {
public:
    TdmStroeelse(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer);

    TClientDataSet& cdsStroeelseDetail = Detail.cds;
    TClientDataSet& cdsStroeelseKons = Kons.cds;

protected:
    TKonsFigures ComputeKons() override;

private:
    void Contents(TDataSet& ds);
    TdmNormerHusdyr& normer_;
    TNutrientNorms norms_;
};

} // namespace kv
