// The cultivation result of field crops (costs, yield value and nutrients per hectare) and the N
// prognosis of a field crop.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fieldplan/keyfigures/kept_answers.h"
#include "fieldplan/keyfigures/keyed_records.h"
#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

struct TTreVaerdier {
    double Planlagt = 0;
    double Registreret = 0;
    double Total = 0;
};

struct TDyrkMarkAfgrInfo {
    int32_t MafId = MissingInt;
    int32_t Aar = MissingInt;
    double NPrognose = MissingFloat;
    TTreVaerdier UdbytteVaerdi;
    // Hectares, not divided.
    double Areal = 0;
    TTreVaerdier MaskinOmkEgen;
    TTreVaerdier MaskinOmkStation;
    // N, P, K, Mg, S: in all per hectare; from manure and from commercial fertiliser in kg.
    std::array<int32_t, 5> NaeringTotal{};
    std::array<int32_t, 5> NaeringHusdyrGdn{};
    std::array<int32_t, 5> NaeringHandelsGdn{};
    // By the position of the consumption type in ForbrugsTyper.
    std::array<TTreVaerdier, 25> OmkPrType{};
};

// The record of the crops of ids in rec.Aar (the N prognosis for a single crop only). A
// consumption type outside the type table raises EKvMissingData.
void BeregnDyrkMarkAfgr(TKeyFigureEngine& engine, const std::vector<int32_t>& ids, TDyrkMarkAfgrInfo& rec);

// The cultivation results of the crops asked for in the host's year.
class TnxDyrkMarkAfgr : public TNoegleTal {
public:
    // Listens to ntGridNr, the field-consumption, treatment, field-crop, sub-field-year, machine
    // and manure-event buffers.
    TnxDyrkMarkAfgr(TKeyFigureEngine& engine, std::string name);
    // The crop's record for the host's year, computed when not held.
    const TDyrkMarkAfgrInfo& Info(int32_t mafId);
    // Nearest whole kilograms.
    int32_t NPrognose(int32_t mafId);
    void Recalculate() override;

private:
    // By crop and year.
    TKeyedRecords<std::pair<int32_t, int32_t>, TDyrkMarkAfgrInfo> list_;
};

class TntPrognosePrMarkAfgr : public TClientNoegleTal {
public:
    using TClientNoegleTal::TClientNoegleTal;
    int32_t Value(int32_t mafId);
};

// The grid element of the property's municipality in a year.
class TntGridNr : public TNoegleTalInteger {
public:
    // Listens to the standard-municipality and property-information buffers.
    TntGridNr(TKeyFigureEngine& engine, std::string name);
    // Kept for every year asked for; a kept year sets the engine's KommuneGridElement as its
    // computation does.
    int32_t Value(int32_t year) override;
    void Recalculate() override;

private:
    TKeptAnswers<int32_t, int32_t> answers_;
};

} // namespace kv
