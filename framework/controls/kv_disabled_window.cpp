// The overlay that shows a disabled edit's text readably.
#include "framework/controls/kv_disabled_window.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>

#include "framework/controls/form_color.h"
#include "framework/controls/scaling.h"
#include "framework/controls/suite_fonts.h"
#include "framework/controls/suite_palette.h"

namespace kv {

// Paints a stored text in the palette's text colour over the form's background. The setters store
// their value and call update(), so several changes in a row can share one repaint, and paintEvent
// works out font, colours and layout anew from the stored fields.
TKvDisabledWindow::TKvDisabledWindow(QWidget* parent) : QWidget(parent) {}

void TKvDisabledWindow::SetAlignment(TAlignment value) {
    alignment_ = value;
    update();
}

void TKvDisabledWindow::SetMultiLine(bool value) {
    multiLine_ = value;
    update();
}

void TKvDisabledWindow::SetFontHeight(int value) {
    fontHeight_ = value;
    update();
}

void TKvDisabledWindow::SetFontName(const QString& value) {
    fontName_ = value;
    update();
}

void TKvDisabledWindow::SetText(const QString& text) {
    text_ = text;
    update();
}

QString TKvDisabledWindow::SingleLineText(const QString& text) {
    qsizetype start = 0;
    // Stops at the first other character, so "*^A*B" shows as "A*B"; a text of marks alone becomes
    // empty.
    while (start < text.size() && (text.at(start) == QLatin1Char('*') || text.at(start) == QLatin1Char('^')))
        ++start;
    return text.mid(start, 100);
}

void TKvDisabledWindow::paintEvent(QPaintEvent*) {
    const QColor background = FormColor(this);
    QPainter painter(this);
    painter.fillRect(rect(), background);
    const QRect area = rect().adjusted(ScaleSize(2), 0, 0, 0);
    // Font heights may be negative, so the default -11 is passed on as 11.
    const QFont font = SuiteFont(fontName_.toStdString(), std::abs(fontHeight_));
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(PaletteColor(PalText));
    painter.setBackground(background);
    painter.setBackgroundMode(Qt::OpaqueMode);
    if (multiLine_) {
        // Empty lines are kept by the split and take up their own height.
        const QStringList lines = text_.split(QStringLiteral("\r\n"));
        const int lineHeight = metrics.height(); // the text height of "X": one line of the font
        // drawText expects the baseline, so the ascent is added to the top of each line.
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter.drawText(area.left(),
                             area.top() + ScaleSize(2) + static_cast<int>(i) * lineHeight + metrics.ascent(),
                             lines.at(i));
        return;
    }
    // The shortened text is stored back, so Text() answers it after a single-line paint.
    text_ = SingleLineText(text_);
    const int horizontal = alignment_ == AlignRight    ? Qt::AlignRight
                           : alignment_ == AlignCenter ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
    painter.drawText(area, horizontal | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

} // namespace kv
