// The suite's multi-line edit.
#include "framework/controls/kv_rtf_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/form_color.h"
#include "framework/controls/scaling.h"
#include "framework/controls/suite_fonts.h"

namespace kv {

TKvRTFEdit::TKvRTFEdit(QWidget* parent) : QTextEdit(parent), TKvControl(this) {
    setAcceptRichText(true);
    ApplyFont();
}

void TKvRTFEdit::SetKvFont(TFontProperty value) {
    kvFont_ = value;
    ApplyFont();
}

void TKvRTFEdit::SetFixedPitch(bool value) {
    fixedPitch_ = value;
    ApplyFont();
}

// Folds the six font values into three heights and a boldness: kvMediumFontBold gives 16, scaled,
// and bold. The background is set here too, so a change of the enabled state has to come through
// this method as well.
void TKvRTFEdit::ApplyFont() {
    int height = 12;
    if (kvFont_ == kvMediumFont || kvFont_ == kvMediumFontBold)
        height = 16;
    else if (kvFont_ == kvLargeFont || kvFont_ == kvLargeFontBold)
        height = 22;
    const bool bold = kvFont_ == kvSmallFontBold || kvFont_ == kvMediumFontBold || kvFont_ == kvLargeFontBold;
    setFont(SuiteFont("Courier New", ScaleSize(height), bold));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, BackColor());
    setPalette(colours);
}

QColor TKvRTFEdit::BackColor() const {
    return isEnabled() ? QColor(Qt::white) : FormColor(this);
}

KvParam TKvRTFEdit::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_ISSUITECONTROL:
        return 3;
    case KV_SAVEDATA:
        SaveData();
        return 1;
    // Undo puts back the text kept by SaveData, so it is offered whether or not anything has
    // changed.
    case KV_CANUNDO:
        return 1;
    case KV_SCALED:
        ApplyFont();
        return 0;
    case KV_SHORTCUT:
    case KV_GETEXPLOSION:
        return 0;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

void TKvRTFEdit::focusInEvent(QFocusEvent* event) {
    // When SetFocusWindow refuses, Qt's own focus handling is left out.
    if (SetFocusWindow(this))
        QTextEdit::focusInEvent(event);
}

void TKvRTFEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !wantReturns_) {
        // An ignored key event goes on to the parent widget, and no line break is inserted.
        event->ignore();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TKvRTFEdit::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    // ApplyFont sets the font and palette, which bring further change events here. Reacting to
    // EnabledChange alone keeps that from recursing.
    if (event->type() == QEvent::EnabledChange)
        ApplyFont();
}

} // namespace kv
