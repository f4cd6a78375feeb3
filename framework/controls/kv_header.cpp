// The header of a form: four texts above a line of the caption gradient.
#include "framework/controls/kv_header.h"

#include <QFontMetrics>
#include <QPainter>

#include "framework/controls/form_color.h"
#include "framework/controls/scaling.h"
#include "framework/controls/shared_bitmaps.h"
#include "framework/controls/suite_palette.h"

namespace kv {

// Paints two rows of bold text with a thin gradient line between them. Each text setter stores its
// string and schedules a repaint, and paintEvent then derives the whole layout from the font
// heights, so no positions are kept between paints. Only the gradient pixmap is cached.
TKvHeader::TKvHeader(QWidget* parent) : TKvCustomControl(parent) {
    resize(width(), 60);
}

void TKvHeader::SetUpperLeftText(const QString& text) {
    upperLeft_ = text;
    update();
}

void TKvHeader::SetUpperRightText(const QString& text) {
    upperRight_ = text;
    update();
}

void TKvHeader::SetLowerLeftText(const QString& text) {
    lowerLeft_ = text;
    update();
}

void TKvHeader::SetLowerRightText(const QString& text) {
    lowerRight_ = text;
    update();
}

TFontProperty TKvHeader::UpperRightFont(const QString& text) {
    // Four characters still get the large font; a fifth switches to medium.
    return text.size() > 4 ? kvMediumFontBold : kvLargeFontBold;
}

KvParam TKvHeader::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_ISSUITECONTROL)
        return 2;
    return TKvControl::Perform(msg, wParam, lParam);
}

void TKvHeader::paintEvent(QPaintEvent*) {
    // Built at the first paint and reused afterwards; a later change of the caption bitmap is not
    // picked up by this header.
    if (captionBitmap_.isNull())
        captionBitmap_ = QPixmap::fromImage(CaptionBitmap());
    QPainter painter(this);
    painter.fillRect(rect(), FormColor(this));
    painter.setPen(PaletteColor(PalText));

    const QFont large = FontOfProperty(kvLargeFontBold, true);
    const int upperHeight = QFontMetrics(large).height();
    painter.setFont(large);
    painter.drawText(QRect(0, 0, width(), upperHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     upperLeft_);

    const QFont right = FontOfProperty(UpperRightFont(upperRight_), true);
    const int rightHeight = QFontMetrics(right).height();
    painter.setFont(right);
    // Bottom-aligned with the large row: with heights of 30 and 20 the right text starts at 10 and
    // both end at 30.
    painter.drawText(QRect(0, upperHeight - rightHeight, width(), rightHeight),
                     Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, upperRight_);

    const QFont medium = FontOfProperty(kvMediumFontBold, true);
    const QRect lower(0, upperHeight + ScaleSize(4), width(), QFontMetrics(medium).height());
    painter.setFont(medium);
    painter.drawText(lower, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lowerLeft_);
    painter.drawText(lower, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, lowerRight_);

    // The pixmap is stretched to the full width and two pixels of height, in the gap that
    // ScaleSize(4) leaves above the lower row.
    painter.drawPixmap(QRect(0, upperHeight + ScaleSize(1), width(), 2), captionBitmap_);
}

} // namespace kv
