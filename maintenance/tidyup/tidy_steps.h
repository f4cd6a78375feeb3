// The tidy-up's steps in their order over the loaded buffers.
#pragma once

#include <cstdint>

#include "maintenance/tidyup/tidy_buffers.h"
#include "maintenance/tidyup/tidy_pace.h"
#include "maintenance/tidyup/tidy_report.h"

namespace kv {

// Deletes the manure events outside the possible years, the orphan rows, and renumbers the
// consumptions and packages, reporting each deleted row and each step's total. Answers the error
// total: the rows deleted or renumbered. A write that fails, or the pace's stop, raises; the
// caller rolls back.
int32_t RunTidySteps(TTidyBuffers& b, const TTidyReport& report, TTidyPace& pace);

} // namespace kv
