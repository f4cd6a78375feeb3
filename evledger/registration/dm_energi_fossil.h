// Fossil fuel of the period (fuel group 1): purchases and stocks per type, the farm's use after
// the stocks and the use outside the farm, totals in MJ, and the end stocks carried into the
// next period.
#pragma once

#include "evledger/registration/fuel_area.h"

namespace kv {

class TdmEnergiFossil : public TFuelArea {
public:
    TdmEnergiFossil(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAndet& normer);

    TClientDataSet& cdsEnergiFossilDetail = Detail.cds;
    TClientDataSet& cdsEnergiFossilKons = Kons.cds;
    TEvChain EnergiFossilUdskrift{"EnergiFossilUdskrift"};
    TEvChain EnergiFossilUdskriftIndledning{"EnergiFossilUdskriftIndledning"};
    TClientDataSet& cdsEnergiFossilUdskrift = EnergiFossilUdskrift.cds;
    TClientDataSet& cdsEnergiFossilUdskriftIndledning = EnergiFossilUdskriftIndledning.cds;
    // The previous period's lines, and the current lines carried from one of them.
    TEvChain EnergiFossilBeholdninger{"EnergiFossilBeholdninger"};
    TEvChain EnergiFossilUdvalgtRecord{"EnergiFossilUdvalgtRecord"};

    bool KeepsStocks() const override { return true; }
    // Carries the end stocks of period forrigePeriodeId into period periodeId: a carried line is
    // updated, a positive end stock without one gets a new line, an end stock of 0 or less cuts
    // the carried line loose. All of it is stored in one transaction, or none.
    void HentBeholdninger(int periodeId, int forrigePeriodeId) override;
    // The lines of the period lose their link to the period they were carried from.
    void SletBeholdningerPeriode(int periodeId) override;

    void actCheckFelter();

protected:
    bool KonsOnlyWhenOpen() const override { return true; }

private:
    void FarmUseRule();
    TDAOQuery qrySletBeholdningerPeriode{"qrySletBeholdningerPeriode"};
};

} // namespace kv
