// Nutrients reaching the fields from the air (kg per hectare cultivated) and with irrigation
// water (m³ times mg per litre): the period's deposition rates, its irrigation lines and the kg
// of N, P, K, Mg and S from each source.
#pragma once

#include "evledger/registration/registration_area.h"

namespace kv {

class TdmArealOgProduktion;
class TdmNormerAfgroeder;
class TdmNormerAndet;

class TdmDepositionVanding : public TRegistrationArea {
public:
    TdmDepositionVanding(TDAODatabase& dbEvEjendom, TEvSession& session, TdmArealOgProduktion& area,
                         TdmNormerAfgroeder& crops, TdmNormerAndet& andet);
    ~TdmDepositionVanding() override;

    TClientDataSet& cdsVandingDetail = Detail.cds;
    TClientDataSet& cdsVandingKons = Kons.cds;
    TEvChain Deposition{"Deposition"};
    TClientDataSet& cdsDeposition = Deposition.cds;

    // The cultivated area (the missing value counts as 0) becomes the area's base, and the
    // totals are recomputed and stored.
    void SaetDyrketAreal(double dyrketAreal);
    // The deposition rates of the member's municipality valid in the period overwrite the
    // period's rates; false when the municipality or its norm is missing.
    bool actBasisVaerdiDeposition();
    // The irrigation-water norm's contents into the current irrigation line.
    void actBasisVaerdi();

protected:
    TKonsFigures ComputeKons() override;
    // The deposition figures come from the period's rates.
    std::vector<TClientDataSet*> TotalsSources() override;

private:
    // The deposition norm of the member's municipality, or null; wide: regardless of dates.
    bool FindMunicipalityNorm(bool wide);
    void CopyWaterNorm(TDataSet& line);
    void WriteRates();

    TdmArealOgProduktion& area_;
    TdmNormerAfgroeder& crops_;
    TdmNormerAndet& andet_;
};

} // namespace kv
