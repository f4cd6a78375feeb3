// The norm data of a consumption by its type: name, norm amount, unit, level and position.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/general/date_records.h"

namespace kv {

class TKeyFigureEngine;

struct TNormData {
    std::string Navn;
    int32_t Enhed;
    char Niveau;
    int32_t Index;
};

// The norm behind consumption type `type` with reference normRef (spec: work-activity number,
// manure-store id or yield type) valid on date. maengde is replaced by the norm amount when it
// holds the from-norm marker. An item without a norm answers "(Findes ikke)" and missing values;
// never a missing-data error. Answers are cached in the engine until a norm buffer changes.
TNormData SkafNormData(TKeyFigureEngine& engine, int32_t maxLen, double& maengde, bool maskinpakke,
                       int32_t type, const TDateRec& date, int32_t spec, const std::string& normRef,
                       const std::string& sortsGruppe);

} // namespace kv
