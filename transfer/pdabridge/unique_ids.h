// The ids the handheld import gives new treatments, packages, consumptions and manure events:
// one counter per kind, started from the field database's highest id.
#pragma once

#include <array>
#include <cstdint>

namespace kv {

class TUniqueIds {
public:
    // Each answers the kind's counter + 1 and keeps it; the first call reads the highest id of
    // the table on the field database's connection (none: 0). A select that cannot be prepared
    // shows the error box "DBfejl i GET_UNIK_<kind>_ID" through the host's hook and raises
    // EKvFatalErr with that text, so the import ends with it.
    int32_t GET_UNIK_BHD_ID() { return Next(Bhd); }
    int32_t GET_UNIK_MFP_ID() { return Next(Mfp); }
    int32_t GET_UNIK_MFB_ID() { return Next(Mfb); }
    int32_t GET_UNIK_GHN_ID() { return Next(Ghn); }

    // Forgets every counter: a run calls it when it opens a field database, so one property's
    // counters never serve another's.
    void Clear();

private:
    enum TKind { Bhd, Mfp, Mfb, Ghn, KindCount };
    int32_t Next(TKind kind);
    static constexpr int32_t NotRead = -1;
    std::array<int32_t, KindCount> counters_{NotRead, NotRead, NotRead, NotRead};
};

} // namespace kv
