// Straw, grain and wood burnt in the period (fuel group 2), in MJ through each type's factor.
#pragma once

#include "evledger/registration/fuel_area.h"

namespace kv {

class TdmEnergiHalmTrae : public TFuelArea {
public:
    TdmEnergiHalmTrae(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAndet& normer);

    TClientDataSet& cdsEnergiHalmTraeDetail = Detail.cds;
    TClientDataSet& cdsEnergiHalmTraeKons = Kons.cds;
    TEvChain EnergiHalmTraeUdskrift{"EnergiHalmTraeUdskrift"};
    TEvChain EnergiHalmTraeUdskriftIndledning{"EnergiHalmTraeUdskriftIndledning"};
    TClientDataSet& cdsEnergiHalmTraeUdskrift = EnergiHalmTraeUdskrift.cds;
    TClientDataSet& cdsEnergiHalmTraeUdskriftIndledning = EnergiHalmTraeUdskriftIndledning.cds;
};

} // namespace kv
