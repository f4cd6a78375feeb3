// Field irrigation of the period, plant by plant: the water pumped, the irrigated area, the
// permitted amount and a reference figure; the totals in m³ and mm per hectare and the average
// of the member's three latest periods.
#pragma once

#include "evledger/registration/registration_area.h"

namespace kv {

class TdmVandMarkvanding : public TRegistrationArea {
public:
    TdmVandMarkvanding(TDAODatabase& dbEvEjendom, TEvSession& session);

    TClientDataSet& cdsMarkvandingDetail = Detail.cds;
    TClientDataSet& cdsMarkvandingKons = Kons.cds;
    // The three latest periods' totals, newest first.
    TEvChain MarkvandingUdskrift{"MarkvandingUdskrift"};
    TClientDataSet& cdsMarkvandingUdskrift = MarkvandingUdskrift.cds;

    // The stored irrigation of the two periods before the current one among the member's three
    // latest up to the current end; -1 unless both have totals.
    double PreviousIrrigation();

protected:
    TKonsFigures ComputeKons() override;
};

} // namespace kv
