// One explosion for all the suite controls that lie directly in a widget, as a page that keeps
// every control in place from one corner wants.
#pragma once

#include <QWidget>

#include "framework/controls/kv_control.h"

namespace kv {

// Widgets of no suite class and controls inside other controls are left as they are.
void SetChildControlsExplosion(QWidget* parent, TExplosionProperty explosion);

} // namespace kv
