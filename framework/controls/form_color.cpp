// The colour a control paints its background in: its form's, asked with KV_FORMCOLOR.
#include "framework/controls/form_color.h"

#include "framework/controls/control_tree.h"
#include "framework/controls/kv_perform.h"

namespace kv {

std::int32_t ColorRefOf(const QColor& color) {
    return static_cast<std::int32_t>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QColor ColorOfRef(std::int32_t colorRef) {
    return QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
}

QColor FormColor(const QWidget* control) {
    std::int32_t color = ClSilver;
    QWidget* form = IsForm(control) ? const_cast<QWidget*>(control) : OwnerForm(control);
    if (form != nullptr)
        CPerform(form, KV_FORMCOLOR, 0, ToParam(&color));
    return ColorOfRef(color);
}

} // namespace kv
