// Building the units table.
#include "datalayer/gridbuffers/units_buffer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/gridbuffers/grid_buffer.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"

namespace kv {

namespace {

// Turns the unit records into a table addressed by id, so a name is found by position and not by
// searching. The single instance is built on the first GetEnhBuffer call and reused, so later
// changes to the units show only after FreeEnhBuffer and a new call.
std::unique_ptr<TKvEnhBuffer>& Instance() {
    static std::unique_ptr<TKvEnhBuffer> instance;
    return instance;
}

} // namespace

TKvEnhBuffer::TKvEnhBuffer(TDBBEnheder& units) : TKvBuffer(RowSize, "ENH", 1) {
    if (GridTrace())
        GridTrace()("TKvEnhBuffer.Create");
    std::vector<char> row(RowSize, 0);
    // Creates the row for id 0, which exists even without units.
    InitWithRec(row.data(), 10);
    const int32_t n = units.RecCount();
    for (int32_t i = 1; i <= n; ++i) {
        const auto* u = static_cast<const fr::TRec_M_ENHEDER*>(units.GetRecPtr(i));
        const int32_t k = u->ENH_ID;
        if (k < 0)
            continue;
        std::fill(row.begin(), row.end(), 0);
        // Fills the gap up to the id: id 5 with one row present adds rows 2 to 6.
        while (RecCount() < k + 1)
            AddRec(row.data());
        // At most 30 bytes go into the zeroed row, so the name stays terminated.
        std::memcpy(row.data(), u->ENH_BETEGNELSE, strnlen(u->ENH_BETEGNELSE, 30));
        PutRec(row.data(), k + 1);
    }
    if (GridTrace())
        GridTrace()("TKvEnhBuffer.Create");
}

const char* TKvEnhBuffer::Name(int32_t id) {
    void* p = id >= 0 && id < RecCount() ? GetRecPtr(id + 1) : nullptr;
    return p != nullptr ? static_cast<const char*>(p) : "";
}

TKvEnhBuffer& GetEnhBuffer() {
    if (Instance() == nullptr) {
        auto* units = BufferOf<TDBBEnheder>(SlotOfTable(M_ENHEDER));
        if (units == nullptr)
            throw EKvFatalErr("GetEnhBuffer: bufferregistret er ikke oprettet");
        Instance() = std::make_unique<TKvEnhBuffer>(*units);
    }
    return *Instance();
}

void FreeEnhBuffer() {
    Instance().reset();
}

} // namespace kv
