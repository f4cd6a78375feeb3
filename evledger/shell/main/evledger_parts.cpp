// The parts of Evledger that have come so far. A new area or page adds its registration here.
#include "evledger/shell/main/evledger_parts.h"

#include "evledger/shell/ev_instances.h"
#include "evledger/shell/forms/ev_registries.h"

namespace kv {

void RegisterEvLedgerParts(TEvRegistries& registries, TEvApplication& app) {
    (void)registries;
    (void)app;
}

} // namespace kv
