// What the norm modules read of the main form: the current period, whether the norm banner page
// is shown, the user's work level and role, and the livestock registration's opening flag.
#pragma once

#include <string>

#include "platform/date_time.h"

namespace kv {

struct TNormContext {
    // 0 (the zero date) until a period is chosen.
    TDateTime CurrentPeriodStart = 0;
    TDateTime CurrentPeriodEnd = 0;
    // The "Tabeller" banner page is shown: norm datasets open over every validity.
    bool TablesBannerShown = false;
    // "L", "V" or "E" (start-file setting defaultniveau).
    std::string UserLevel = "L";
    bool NormAdministrator = false;
    // The livestock registration is opening its lines: stable systems offer every manure type.
    bool LivestockOpening = false;
};

} // namespace kv
