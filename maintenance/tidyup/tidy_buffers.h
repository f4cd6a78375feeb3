// The nine table buffers the tidy-up walks, each read whole from the field database.
#pragma once

#include <cstdint>

#include "datalayer/buffers/db_buffer.h"

namespace kv {

// LoadTidyBuffers is the constructor, FreeTidyBuffers the destructor. Records are generation 6.
struct TTidyBuffers {
    TTidyBuffers(TConnVar connection, TODBCLayer& layer);

    TDBBuffer DelmarkAar; // M_DELMARKAAR
    TDBBuffer Afgroede;   // M_MARKAFGR
    TDBBuffer Behandling; // M_BEHANDLING
    TDBBuffer ForbrugPK;  // M_MARKFORBRUGSPAKKE
    TDBBuffer Forbrug;    // M_MARKFORBRUG
    TDBBuffer Problem;    // M_PROBLEM
    TDBBuffer HusdyrGdn;  // M_HUSDYRGDNHAEND
    TDBBuffer NDeling;    // M_N_DELING
    TDBBuffer AfgrReg;    // M_AFGRREGISTRERING
};

// Record index of a buffer as its record type.
template <class Rec> Rec& RowOf(TDBBuffer& buffer, int32_t index) {
    return *static_cast<Rec*>(buffer.GetRecPtr(index));
}

} // namespace kv
