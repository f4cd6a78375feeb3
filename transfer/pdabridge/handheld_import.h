// The import of the handheld's treatments, packages and consumptions into the field database.
#pragma once

#include <cstdint>

namespace kv {

class TFieldOperations;
class THandheldIdentities;
class TPdaBridgeLibrary;
class TTransferTables;

// -1 when the import went through, -2 when the user aborted it; tidyUpNeeded tells whether the
// field database must be tidied after the save. What the import makes of the handheld's records
// is kept in identities, and a record found there is not made again. A failing field operation
// raises.
int32_t ImportHandheldChanges(TPdaBridgeLibrary& library, TFieldOperations& operations,
                              TTransferTables& tables, THandheldIdentities& identities, bool& tidyUpNeeded);

} // namespace kv
