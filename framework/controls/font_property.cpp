// The suite's font rule.
#include "framework/controls/font_property.h"

#include <QApplication>
#include <QPalette>

#include <cstdlib>

#include "framework/controls/scaling.h"
#include "framework/controls/suite_fonts.h"
#include "framework/controls/suite_palette.h"

namespace kv {

namespace {

struct FontRule {
    int height;
    const char* face;
    bool bold;
};

constexpr FontRule FontRules[] = {
    {-11, "MS Sans Serif", false}, {-11, "MS Sans Serif", true}, {-16, "Arial", false},
    {-16, "Arial", true},          {-33, "Arial", false},        {-33, "Arial", true},
};

} // namespace

QFont FontOfProperty(TFontProperty value, bool scaled) {
    const FontRule& rule = FontRules[value];
    const int height = scaled ? ScaleSize(rule.height) : rule.height;
    return SuiteFont(rule.face, std::abs(height), rule.bold);
}

void ApplyFontProperty(TFontProperty value, QWidget* control, bool scaled) {
    control->setFont(FontOfProperty(value, scaled));
    QPalette palette = control->palette();
    const QColor text = PaletteColor(PalText);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, text);
        palette.setColor(QPalette::Inactive, role, text);
    }
    control->setPalette(palette);
}

void SetFontProperty(TFontProperty value, TFontProperty& field, QWidget* control) {
    field = value;
    ApplyFontProperty(value, control, true);
}

void ApplySuiteMenuFont() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    const QFont font = FontOfProperty(kvSmallFont, true);
    QApplication::setFont(font, "QMenuBar");
    QApplication::setFont(font, "QMenu");
}

} // namespace kv
