// What the fertiliser-need records are made from: every table buffer the load reads and the
// figures it asks, so that a load can be left out while none of them has changed.
#pragma once

#include <cstdint>
#include <string>

#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

// A figure with no value of its own: it listens to the load's sources, and its stamp is that of
// the last completed load. Made with the figures, so a reset of the figures takes it too.
class TLoadDataSources : public TNoegleTal {
public:
    TLoadDataSources(TKeyFigureEngine& engine, std::string name);
    // The layer's writes of the source tables, summed, which SQL written past the buffers raises
    // too.
    uint64_t TableWrites() const;
};

} // namespace kv
