// A line across a form: the caption gradient, or a line in the text colour.
#include "framework/controls/kv_line.h"

#include <QPainter>

#include "framework/controls/shared_bitmaps.h"
#include "framework/controls/suite_palette.h"

namespace kv {

TKvLine::TKvLine(QWidget* parent) : TKvCustomControl(parent) {}

void TKvLine::SetLineType(TLineType value) {
    lineType_ = value;
    update();
}

KvParam TKvLine::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_ISSUITECONTROL)
        return lineType_ == ltTypoColor ? 1 : 2;
    return TKvControl::Perform(msg, wParam, lParam);
}

void TKvLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (lineType_ == ltTypoColor) {
        painter.fillRect(rect(), PaletteColor(PalText));
        return;
    }
    if (captionBitmap_.isNull())
        captionBitmap_ = QPixmap::fromImage(CaptionBitmap());
    painter.drawPixmap(rect(), captionBitmap_);
}

} // namespace kv
