// Animals bought in the period: lines of count and entry weight per animal, sums of kg per
// animal, and the kg of the seven nutrients in their live weight, rounded per animal.
#pragma once

#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerHusdyr;

class TdmKoebAfDyr : public TRegistrationArea {
public:
    TdmKoebAfDyr(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer);
    ~TdmKoebAfDyr() override;

    TEvChain KoebAfDyrSum{"KoebAfDyrSum"};
    TClientDataSet& cdsKoebAfDyrDetail = Detail.cds;
    TClientDataSet& cdsKoebAfDyrSum = KoebAfDyrSum.cds;
    TClientDataSet& cdsKoebAfDyrKons = Kons.cds;

protected:
    TKonsFigures ComputeKons() override;
    bool RecomputeOnOpen() const override { return false; }

private:
    TdmNormerHusdyr& normer_;
    TNutrientNorms norms_;
};

} // namespace kv
