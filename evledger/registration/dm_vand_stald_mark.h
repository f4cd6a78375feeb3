// Other water of the period, meter by meter, split into stable and field use with reference
// figures; the totals in m³, per livestock unit (stable) and per hectare cultivated (field).
#pragma once

#include "evledger/registration/field_area_handoff.h"
#include "evledger/registration/registration_area.h"

namespace kv {

class TdmArealOgProduktion;

class TdmVandStaldMark : public TRegistrationArea {
public:
    TdmVandStaldMark(TDAODatabase& dbEvEjendom, TEvSession& session, TdmArealOgProduktion& area,
                     TFieldAreaHandoff& handoff);

    TClientDataSet& cdsVandOevrigtDetail = Detail.cds;
    TClientDataSet& cdsVandOevrigtKons = Kons.cds;
    // The three latest periods' meter lines with their period's totals.
    TEvChain VandOevrigtUdskriv{"VandOevrigtUdskriv"};
    TClientDataSet& cdsVandOevrigtUdskriv = VandOevrigtUdskriv.cds;

    // Reads the period's cultivated area and livestock units (0 when the period has none).
    void ReadBases();
    double ArealBase() const { return area_ha_; }
    double DEBase() const { return de_; }

protected:
    TKonsFigures ComputeKons() override;
    bool RecomputeOnOpen() const override { return false; }

private:
    TdmArealOgProduktion& area_;
    TFieldAreaHandoff& handoff_;
    double area_ha_ = 0;
    double de_ = 0;
};

// A quotient shown to one decimal, halves away from zero.
double Tenths(double value);

} // namespace kv
