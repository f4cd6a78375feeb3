// The nine tables the tidy-up walks, each read whole from the field database.
#pragma once

#include <cstdint>

#include "maintenance/tidyup/tidy_pace.h"
#include "maintenance/tidyup/tidy_table.h"

namespace kv {

// LoadTidyBuffers is the constructor, FreeTidyBuffers the destructor. Records are generation 6.
struct TTidyBuffers {
    TTidyBuffers(TConnVar connection, TODBCLayer& layer, TTidyPace& pace);

    // The rows deleted leave memory: once after every step.
    void Compact();
    // Each table's rows in the database are those read less those deleted; raises otherwise.
    void CheckCounts();

    TTidyTable DelmarkAar; // M_DELMARKAAR
    TTidyTable Afgroede;   // M_MARKAFGR
    TTidyTable Behandling; // M_BEHANDLING
    TTidyTable ForbrugPK;  // M_MARKFORBRUGSPAKKE
    TTidyTable Forbrug;    // M_MARKFORBRUG
    TTidyTable Problem;    // M_PROBLEM
    TTidyTable HusdyrGdn;  // M_HUSDYRGDNHAEND
    TTidyTable NDeling;    // M_N_DELING
    TTidyTable AfgrReg;    // M_AFGRREGISTRERING

private:
    template <class Each> void ForEach(Each each) {
        for (TTidyTable* table : {&DelmarkAar, &Afgroede, &Behandling, &ForbrugPK, &Forbrug, &Problem,
                                  &HusdyrGdn, &NDeling, &AfgrReg})
            each(*table);
    }
};

} // namespace kv
