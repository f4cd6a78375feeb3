// The suite's label.
#include "framework/controls/kv_label.h"

#include <QPainter>

namespace kv {

// Paints the caption itself from QLabel's text, the font, the palette and its own alignment_, so
// QLabel's own alignment has no part in what is shown.
TKvLabel::TKvLabel(QWidget* parent) : QLabel(parent), TKvControl(this) {
    SetFontProperty(kvSmallFont, kvFont_, this);
    resize(25, height());
}

void TKvLabel::SetCaption(const QString& caption) {
    if (caption != text())
        setText(caption);
}

void TKvLabel::SetAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

KvParam TKvLabel::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_ISSUITECONTROL)
        return 1;
    return TKvControl::Perform(msg, wParam, lParam);
}

void TKvLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // Qt::AlignTop is joined to whatever alignment_ holds, long text wraps at the label's width,
    // and "&Name" is drawn as "Name" with its N underlined.
    painter.drawText(rect(),
                     static_cast<int>(alignment_ | Qt::AlignTop) | Qt::TextShowMnemonic | Qt::TextWordWrap,
                     text());
}

} // namespace kv
