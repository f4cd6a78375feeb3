// The handheld import. The three passes over treatments, packages and consumptions are not built
// yet: a delivery that holds changes is refused with its reason, so that nothing the handheld
// recorded is dropped in silence and the field database stays as it was.
#include "transfer/pdabridge/handheld_import.h"

#include "datalayer/general/kv_exceptions.h"
#include "transfer/pdabridge/pda_codes.h"
#include "transfer/pdabridge/transfer_tables.h"

namespace kv {

int32_t ImportHandheldChanges(TPdaBridgeLibrary&, TTransferTables& tables, bool& tidyUpNeeded) {
    tidyUpNeeded = false;
    for (const TSyncRow& row : tables.Sync)
        if (row.SNC_STATUS != 0)
            throw EKvFatalErr("Ændringer fra håndholdt PC kan endnu ikke indlæses i denne version af Korvane. "
                              "Data fra håndholdt PC er ikke indlæst.");
    return PDA_OK;
}

} // namespace kv
