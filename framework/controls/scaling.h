// The suite's screen scaling: every designed size is multiplied by the user's scaling percentage.
#pragma once

#include "framework/modulelink/scale_percent.h"

namespace kv {

// value * ScalePercent / 100, the division toward zero (-11 at 75 % is -8).
int ScaleSize(int value);
// value * 100 / ScalePercent; unchanged while no scaling above zero is set.
int UnscaleSize(int value);

} // namespace kv
