// The farm's areas and production figures of the period: the area balance, the irrigable area,
// three production key figures, the crops with area and yield, the soil types and the designated
// areas. The cultivated area is the base of the per-hectare figures of deposition, water and the
// reference figures, the harmony area that of the livestock units per hectare; both are handed
// on when the area page closes its area row.
#pragma once

#include <functional>

#include "evledger/registration/field_area_handoff.h"
#include "evledger/registration/period_lists.h"

namespace kv {

class TdmNormerAfgroeder;
class TdmNormerAndet;
class TdmDepositionVanding;
class TdmVandStaldMark;

class TdmArealOgProduktion : public TPeriodListArea {
public:
    TdmArealOgProduktion(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerAfgroeder& crops,
                         TdmNormerAndet& andet);
    ~TdmArealOgProduktion() override;

    // The areas the area figures go to; any may be null (then nothing goes there).
    void Connect(TdmDepositionVanding* deposition, TdmVandStaldMark* otherWater, TFieldAreaHandoff* handoff);

    TEvChain Areal{"Areal"};
    TEvChain VandetAreal{"VandetAreal"};
    TEvChain Afgroeder{"Afgroeder"};
    TEvChain Husdyr{"Husdyr"};
    TEvChain Omraadeudpegning{"Omraadeudpegning"};
    TEvChain Jordtype{"Jordtype"};
    TClientDataSet& cdsAreal = Areal.cds;
    TClientDataSet& cdsVandetAreal = VandetAreal.cds;
    TClientDataSet& cdsAfgroeder = Afgroeder.cds;
    TClientDataSet& cdsHusdyr = Husdyr.cds;
    TClientDataSet& cdsOmraadeudpegning = Omraadeudpegning.cds;
    TClientDataSet& cdsJordtype = Jordtype.cds;

    // The three latest periods' areas and key figures, soil lines and crop lines.
    TEvChain ArealProdUdskrift{"ArealProdUdskrift"};
    TEvChain APUdskriftJordtype{"APUdskriftJordtype"};
    TEvChain APUdskriftAfgroeder{"APUdskriftAfgroeder"};
    TClientDataSet& cdsArealProdUdskrift = ArealProdUdskrift.cds;
    TClientDataSet& cdsAPUdskriftJordtype = APUdskriftJordtype.cds;
    TClientDataSet& cdsAPUdskriftAfgroeder = APUdskriftAfgroeder.cds;

    // The period's cultivated area as the other areas read it (0 when empty): the figure last
    // read, typed or handed for the period, else the period's stored row (the area row may not
    // have been opened in this period yet).
    double DyrketArealOf(int periodId);
    void SetDyrketAreal(double hectares, int periodId);
    // True while the area page is the main form's active page: only then does closing the area
    // row hand the areas on.
    std::function<bool()> AreaPageActive;

    static constexpr const char* NoCropMessage = "Der er ikke valgt afgrøde";
    static constexpr const char* NoAreaOrYieldMessage = "Der er ikke indtastet udbytte og/eller et areal";

private:
    void WireAreal();
    void WireCrops();
    void WireSoil();
    void WirePrints();
    void AreaOrYieldRule();
    void YieldTwin(TField& twin, double factor);
    void HandAreasOn();

    double dyrketAreal_ = 0;
    int dyrketArealPeriod_ = 0; // 0: no figure held

    TdmNormerAfgroeder& crops_;
    TdmNormerAndet& andet_;
    TdmDepositionVanding* deposition_ = nullptr;
    TdmVandStaldMark* otherWater_ = nullptr;
    TFieldAreaHandoff* handoff_ = nullptr;
    bool twinning_ = false;
};

} // namespace kv
