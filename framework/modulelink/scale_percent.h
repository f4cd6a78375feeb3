// The module's screen scaling in percent: every designed size is multiplied by it.
#pragma once

namespace kv {

// 100 is unscaled. The main form sets it from the user's settings; a hosted module takes the
// host's (DLLSetMLR).
int ScalePercent();
void SetScalePercent(int percent);

} // namespace kv
