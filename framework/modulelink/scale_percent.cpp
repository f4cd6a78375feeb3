// The module's screen scaling.
#include "framework/modulelink/scale_percent.h"

#include "framework/modulelink/widget_layer.h"

namespace kv {

namespace {
int scalePercent = 100;
} // namespace

int ScalePercent() {
    return scalePercent;
}

void SetScalePercent(int percent) {
    // Stored before the hook runs, so a hook that reads ScalePercent() gets the new value; without
    // widgets the hook is null.
    scalePercent = percent;
    if (WidgetLayer().ScalingChanged != nullptr)
        WidgetLayer().ScalingChanged();
}

} // namespace kv
