// Electricity consumption per meter of the period, with the farm's share after private use and
// the period's totals in kWh and MJ.
#pragma once

#include "evledger/registration/registration_area.h"

namespace kv {

class TdmEnergiEl : public TRegistrationArea {
public:
    TdmEnergiEl(TDAODatabase& dbEvEjendom, TEvSession& session);

    TClientDataSet& cdsEnergiElDetail = Detail.cds;
    TClientDataSet& cdsEnergiElKons = Kons.cds;
    // The three latest periods' meter lines and totals, and their totals alone.
    TEvChain EnergiElUdskrift{"EnergiElUdskrift"};
    TEvChain EnergiElUdskriftIndledning{"EnergiElUdskriftIndledning"};
    TClientDataSet& cdsEnergiElUdskrift = EnergiElUdskrift.cds;
    TClientDataSet& cdsEnergiElUdskriftIndledning = EnergiElUdskriftIndledning.cds;

    static constexpr const char* PrivateUseMessage =
        "Det private forbrug for måleren må ikke overstige det registrerede";

protected:
    TKonsFigures ComputeKons() override;

private:
    void PrivateUseRule();
};

} // namespace kv
