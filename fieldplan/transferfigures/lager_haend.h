// The manure events of one store and harvest year by event type, read once and kept by the store
// figures until one of them is dirty.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "datalayer/general/missing_values.h"

namespace kv {

class TLagerHaend {
public:
    TLagerHaend(int32_t lagerId, int32_t aar) : lagerId_(lagerId), aar_(aar) {}

    int32_t LagerId() const { return lagerId_; }
    int32_t Aar() const { return aar_; }
    // The positions in the year's event buffer of the store's events of type (0..7), by start date
    // (equal dates in buffer order); read on first use.
    const std::vector<int32_t>& HaendListe(int32_t type);
    // The first analysis event (type 6, GHN_EXTRADATA starting "J"): its GHN_ID, MissingInt for
    // none; sought once.
    int32_t AnalyseHaend();

private:
    int32_t lagerId_;
    int32_t aar_;
    std::array<std::unique_ptr<std::vector<int32_t>>, 8> lists_;
    int32_t analyse_ = 0;
};

// The stores and years read so far.
class TLagerHaendList {
public:
    TLagerHaend& FindOrAdd(int32_t lagerId, int32_t aar);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TLagerHaend>> items_;
};

} // namespace kv
