// The suite's font rule: six fonts, chosen by a KvFont property, in the text colour of the suite.
#pragma once

#include <QFont>
#include <QWidget>

#include <cstdint>

namespace kv {

// Character heights before scaling: small 11, medium 16, large 33 pixels. The small fonts are
// "MS Sans Serif", the others "Arial", both Liberation Sans here (pinned faces). Windows drew the
// small fonts at 7 points or less in its smallest raster face; no raster face is on every
// installation, so the pinned face serves every size.
enum TFontProperty : std::uint8_t {
    kvSmallFont,
    kvSmallFontBold,
    kvMediumFont,
    kvMediumFontBold,
    kvLargeFont,
    kvLargeFontBold
};

// The font of the rule, its height scaled (ScaleSize) when scaled is true.
QFont FontOfProperty(TFontProperty value, bool scaled);

// The control's font and its text colours (PaletteColor 30) by the rule.
void ApplyFontProperty(TFontProperty value, QWidget* control, bool scaled);

// Stores value in the control's field and applies it scaled: what every KvFont setter does.
void SetFontProperty(TFontProperty value, TFontProperty& field, QWidget* control);

// Menus of every kind (menu bars, their menus, popup menus) in the small font, scaled, instead of
// the desktop's: set when the framework starts and again when the scaling changes.
void ApplySuiteMenuFont();

} // namespace kv
