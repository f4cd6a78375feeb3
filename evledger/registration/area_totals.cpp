// Recomputing the areas' totals after an import.
#include "evledger/registration/area_totals.h"

#include <exception>
#include <string>

#include "evledger/shell/ev_instances.h"
#include "evledger/shell/ev_session.h"

namespace kv {

// Walks the slots by number, skips those without an area module and recomputes the rest; an
// exception is shown through dialogs and ends the walk, leaving earlier areas recomputed and later
// ones untouched.
bool RecomputeAreaTotals(TEvApplication& app, const TEvUserDialogs& dialogs) {
    for (int i = 0; i < EvSlotCount; ++i) {
        TEvAreaModule* area = app.As<TEvAreaModule>(EvSlot(i));
        if (!area) {
            continue;
        }
        try {
            area->RecomputeKons();
        } catch (const std::exception& e) {
            dialogs.Fail(std::string("Periodens totaler kunne ikke beregnes efter overførslen: ") + e.what());
            return false;
        }
    }
    return true;
}

} // namespace kv
