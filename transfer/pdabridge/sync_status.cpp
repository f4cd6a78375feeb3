// Synchronisation status words.
#include "transfer/pdabridge/sync_status.h"

namespace kv {

// Matches exact values only, so 0 and 4 alike reach the default, and -1 is the one negative with
// its own word.
std::string SyncStatusText(int32_t status) {
    switch (status) {
    case 1:
        return "eks. ændret";
    case 2:
        return "nyoprettet";
    case 3:
        return "slettet";
    case -1:
        return "ignoreres";
    default:
        return "uændret";
    }
}

} // namespace kv
