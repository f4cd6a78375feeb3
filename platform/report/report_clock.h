// The time a report prints as its print date and time: the machine's clock unless a test sets one.
#pragma once

#include "platform/date_time.h"

#include <functional>

namespace kv::report {

using ReportClock = std::function<TDateTime()>;

inline ReportClock SystemClock() {
    return [] { return kv::Now(); };
}

} // namespace kv::report
