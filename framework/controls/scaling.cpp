// The suite's screen scaling.
#include "framework/controls/scaling.h"

namespace kv {

int ScaleSize(int value) {
    return value * ScalePercent() / 100;
}

int UnscaleSize(int value) {
    const int percent = ScalePercent();
    return percent > 0 ? value * 100 / percent : value;
}

} // namespace kv
