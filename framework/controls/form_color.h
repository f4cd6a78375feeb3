// The colour a control paints its background in: its form's, asked with KV_FORMCOLOR.
#pragma once

#include <QColor>
#include <QWidget>

#include <cstdint>

namespace kv {

// KV_FORMCOLOR writes a Windows colour value (0x00BBGGRR) to the 32-bit integer at LParam.
std::int32_t ColorRefOf(const QColor& color);
QColor ColorOfRef(std::int32_t colorRef);

// Silver (12632256) when no form answers.
inline constexpr std::int32_t ClSilver = 12632256;

// The answer of the control's form (the control itself when it is a form).
QColor FormColor(const QWidget* control);

} // namespace kv
