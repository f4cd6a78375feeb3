// The suite's screen scaling.
#include "framework/controls/scaling.h"

#include "framework/controls/font_property.h"

namespace kv {

namespace {
int scalePercent = 100;
} // namespace

int ScalePercent() {
    return scalePercent;
}

void SetScalePercent(int percent) {
    scalePercent = percent;
    ApplySuiteMenuFont();
}

int ScaleSize(int value) {
    return value * scalePercent / 100;
}

int UnscaleSize(int value) {
    return scalePercent > 0 ? value * 100 / scalePercent : value;
}

} // namespace kv
