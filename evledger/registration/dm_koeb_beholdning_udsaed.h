// Seed bought in the period and held at its start and end, in store and in the soil, with the
// contents of the seed's norm row (per kg dry matter, never stored in the line); the period's kg
// of the seven nutrients bought, held and applied. End stocks are carried into the next
// connected period.
#pragma once

#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerAfgroeder;

class TdmKoebBeholdningUdSaed : public TRegistrationArea {
public:
    TdmKoebBeholdningUdSaed(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAfgroeder& crops);
    ~TdmKoebBeholdningUdSaed() override;

    TClientDataSet& cdsKoebBeholdningUdsaedDetail = Detail.cds;
    TClientDataSet& cdsKoebBeholdningUdsaedKons = Kons.cds;
    TEvChain KoebBeholdningUdsaedSum{"KoebBeholdningUdsaed"};
    TClientDataSet& cdsKoebBeholdningUdsaedSum = KoebBeholdningUdsaedSum.cds;

    // The current line's level from its seed's norm row again.
    void actBasisVaerdi();
    void actCheckFelter();

    bool KeepsStocks() const override { return true; }
    void HentBeholdninger(int periodeId, int forrigePeriodeId) override;
    void SletBeholdningerPeriode(int periodeId) override;

protected:
    TKonsFigures ComputeKons() override;

private:
    void LoadSeeds();

    TdmNormerAfgroeder& crops_;
    TNutrientNorms seeds_;
    TDAOQuery qrySletBeholdningerPeriode{"qrySletBeholdningerPeriode"};
};

} // namespace kv
