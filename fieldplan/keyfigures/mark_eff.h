// The nutrients a livestock-manure consumption delivers per hectare of its treated area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

struct TMarkforbrugEffekt {
    int32_t Aar = MissingInt;
    int32_t MarkId = MissingInt;
    int32_t ForbrugId = MissingInt;
    int32_t NTotalPrHa = MissingInt;
    double NEff = MissingFloat;
    double PEff = MissingFloat;
    double KEff = MissingFloat;
    double MgEff = MissingFloat;
    double SEff = MissingFloat;
};

// The planned utilisation percentage of the manure's nitrogen, kept with its manure event.
class TntPlanlagtUdnytPct : public TNoegleTal {
public:
    // Listens to the field-consumption, manure-event and standard-crop buffers.
    TntPlanlagtUdnytPct(TKeyFigureEngine& engine, std::string name);
    // Computed once per consumption until a source changes; MissingFloat without an event, a
    // crop or its standard crop, or for an event without N.
    double Value(int32_t forbrugId, int32_t aar);
    void Recalculate() override;

private:
    struct TEntry {
        double Pct;
        int32_t Aar;
        int32_t ForbrugId;
    };
    std::vector<TEntry> list_;
};

// Per consumption: the event's N per hectare and the effective N, P, K, Mg and S per hectare.
class TnxMarkforbrugInfo : public TNoegleTal {
public:
    TnxMarkforbrugInfo(TKeyFigureEngine& engine, std::string name);
    // The record of the consumption (by id alone), computed when not held; markId MissingInt is
    // found through the consumption's crop and sub-field.
    TMarkforbrugEffekt Info(int32_t markId, int32_t forbrugId, int32_t aar);
    void Recalculate() override;

private:
    TMarkforbrugEffekt Compute(int32_t markId, int32_t forbrugId, int32_t aar);

    std::vector<TMarkforbrugEffekt> list_;
};

// The five effects as the cultivation result asks for them.
class TntMarkEff : public TNoegleTal {
public:
    TntMarkEff(TKeyFigureEngine& engine, std::string name);
    // NEff, PEff, KEff, MgEff, SEff.
    std::array<double, 5> Effekter(int32_t markId, int32_t forbrugId, int32_t aar);
    // The same, nearest whole kilograms (ties to even), MissingInt where missing.
    std::array<int32_t, 5> EffekterAfrundet(int32_t markId, int32_t forbrugId, int32_t aar);
};

} // namespace kv
