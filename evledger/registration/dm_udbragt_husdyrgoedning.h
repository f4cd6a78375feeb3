// Livestock manure applied to the fields: lines by manure type with their contents per tonne
// (Detail) and lines by manure group in kg (Sum), giving the registered kg applied per nutrient,
// beside the calculated kg: manure ex storage with the manure received and the change of the
// stocks, less the manure sold.
#pragma once

#include <array>
#include <functional>

#include "evledger/registration/nutrient_norms.h"
#include "evledger/registration/registration_area.h"

namespace kv {

class TdmNormerHusdyr;

class TdmUdbragtHusdyrgoedning : public TRegistrationArea {
public:
    TdmUdbragtHusdyrgoedning(TDAODatabase& dbEvEjendom, TEvSession& session, TdmNormerHusdyr& husdyr);
    ~TdmUdbragtHusdyrgoedning() override;

    TEvChain UdbragtHusdyrgoedningSum{"UdbragtHusdyrgoedningSum"};
    TClientDataSet& cdsUdbragtHusdyrgoedningDetail = Detail.cds;
    TClientDataSet& cdsUdbragtHusdyrgoedningSum = UdbragtHusdyrgoedningSum.cds;
    TClientDataSet& cdsUdbragtHusdyrgoedningKons = Kons.cds;

    // kg of each nutrient (N, P, K, Mg, S, Cu, Zn) of livestock manure ex storage in the period,
    // from the stable balance; empty entries and an empty function count 0.
    std::function<std::array<Variant, 7>(int periodeId)> HusdyrgoedningAbLager;

    // The current line's contents from its manure type, at the type's level.
    void actBasisVaerdi();
    // The information notice on registered and calculated amounts, unless silenced for the
    // period; Yes silences it for the period.
    void VisUdbragtInfo(int periodeId);

protected:
    TKonsFigures ComputeKons() override;

private:
    void CopyNorm();
    void LevelRule(std::size_t nutrient);
    TdmNormerHusdyr& husdyr_;
    TNutrientNorms manures_;
    bool copying_ = false;
};

} // namespace kv
