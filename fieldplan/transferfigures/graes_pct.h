// The grazing percentage of a livestock holding in the host's year: the grazed share of its
// production, negative because grazing is recorded as positive amounts.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

class TTransferKeyFigures;

class TntGraesPctPrHusdyrHold : public TNoegleTal {
public:
    // Listens to the manure events and joins the year host.
    TntGraesPctPrHusdyrHold(TKeyFigureEngine& engine, std::string name, TTransferKeyFigures& figures);

    // Grazing (type 7, only events whose GHN_EXTRADATA starts with keyText's first letter when
    // keyText is not empty) over production (type 0), as a whole per cent, halves to even;
    // MissingInt without production. Kept per holding and key until dirty.
    int32_t Value(int32_t holdId, const std::string& keyText);

private:
    std::map<std::string, int32_t> cache_;
};

} // namespace kv
