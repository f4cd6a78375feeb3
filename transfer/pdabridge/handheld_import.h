// The import of the handheld's treatments, packages and consumptions into the field database.
#pragma once

#include <cstdint>

namespace kv {

class TFieldOperations;
class TPdaBridgeLibrary;
class TTransferTables;

// -1 when the import went through, -2 when the user aborted it; tidyUpNeeded tells whether the
// field database must be tidied after the save. A failing field operation raises.
int32_t ImportHandheldChanges(TPdaBridgeLibrary& library, TFieldOperations& operations,
                              TTransferTables& tables, bool& tidyUpNeeded);

} // namespace kv
