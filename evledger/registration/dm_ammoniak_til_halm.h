// The ammonia bought in the period to treat straw, with the straw treated: the nitrogen lost in
// the treatment is the ammonia's nitrogen less what the straw took up as protein.
#pragma once

#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerHusdyr;

class TdmAmmoniakTilHalm : public TRegistrationArea {
public:
    TdmAmmoniakTilHalm(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& normer);
    ~TdmAmmoniakTilHalm() override;

    // The period's one row of ammonia (kg and its N), stored with the loss like a line.
    TEvChain AmmoniakHalm{"AmmoniakHalm"};
    TClientDataSet& cdsAmmoniakHalm = AmmoniakHalm.cds;
    TClientDataSet& cdsTabAmmoniakHalm = Detail.cds;
    TClientDataSet& cdsAmmoniakHalmKons = Kons.cds;

    // Sets the period's ammonia amount (empty clears it); its N is 82 % of it.
    void SetAmmoniak(const Variant& kg);
    void actBasisVaerdi();

protected:
    TKonsFigures ComputeKons() override;

private:
    void CopyNorm();
    TdmNormerHusdyr& normer_;
    TNutrientNorms straws_;
};

} // namespace kv
