// The widget library's answers to class identification and scaling, given to the module link
// while the process starts: every deliverable that links this library carries them (CMakeLists).
#include "framework/controls/control_tree.h"
#include "framework/controls/font_property.h"
#include "framework/controls/kv_perform.h"
#include "framework/modulelink/widget_layer.h"

namespace {

int InstallWidgetLayer() {
    kv::TWidgetLayer& layer = kv::WidgetLayer();
    layer.IsDestroying = &kv::IsDestroying;
    layer.IsControl = &kv::IsControl;
    layer.IsWindowed = &kv::IsWindowed;
    layer.IsForm = &kv::IsForm;
    layer.ScalingChanged = &kv::ApplySuiteMenuFont;
    return 1;
}

} // namespace

// Named by the linker's --undefined, so that the member is never left out of a deliverable.
extern "C" const int kvWidgetLayerInstalled = InstallWidgetLayer();
