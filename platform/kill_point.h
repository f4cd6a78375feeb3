// A named step of a run at which a test has the process die as in a power cut: with
// KORVANE_KILL_AT naming the step (several separated by commas), the process kills itself
// (SIGKILL) when it gets there. Without the setting nothing happens.
#pragma once

#include <string_view>

namespace kv {

void KillPoint(std::string_view step);

} // namespace kv
