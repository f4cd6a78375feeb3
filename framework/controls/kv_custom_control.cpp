// The base of the suite's self-painted controls.
#include "framework/controls/kv_custom_control.h"

namespace kv {

TKvCustomControl::TKvCustomControl(QWidget* parent) : QWidget(parent), TKvControl(this) {}

} // namespace kv
