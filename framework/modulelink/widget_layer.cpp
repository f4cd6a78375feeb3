// The widget library's answers, empty in a module without widgets.
#include "framework/modulelink/widget_layer.h"

namespace kv {

namespace {
constinit TWidgetLayer widgetLayer;
} // namespace

TWidgetLayer& WidgetLayer() {
    return widgetLayer;
}

} // namespace kv
