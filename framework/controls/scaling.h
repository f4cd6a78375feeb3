// The suite's screen scaling: every designed size is multiplied by the user's scaling percentage.
#pragma once

namespace kv {

// 100 is unscaled. The main form sets it from the user's settings; a hosted module takes the
// host's (DLLSetMLR).
int ScalePercent();
void SetScalePercent(int percent);

// value * ScalePercent / 100, the division toward zero (-11 at 75 % is -8).
int ScaleSize(int value);
// value * 100 / ScalePercent; unchanged while no scaling above zero is set.
int UnscaleSize(int value);

} // namespace kv
