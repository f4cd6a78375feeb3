// Items of the choice lists with several columns.
#include "framework/controls/item_columns.h"

#include <QFontMetrics>

#include <algorithm>

#include "framework/controls/kv_symbols.h"

namespace kv {

namespace {

// Looks at the very first character, so leading blanks hide a mark. KeyText trims the part before
// asking, DisplayText does not.
bool Marked(const QString& part) {
    return part.startsWith(QLatin1Char('*')) || part.startsWith(QLatin1Char('^'));
}

} // namespace

QStringList ItemParts(const QString& text) {
    // Only one empty part is dropped at the end: "a<tab>b<tab>" gives a and b, "a<tab><tab>" gives
    // a and an empty part. An empty text keeps its single empty part.
    QStringList parts = text.split(QLatin1Char('\t'));
    if (parts.size() > 1 && parts.back().isEmpty())
        parts.removeLast();
    return parts;
}

std::vector<int> MeasureColumns(const QStringList& items, const QFont& font) {
    const QFontMetrics metrics(font);
    std::vector<int> widths;
    for (const QString& item : items) {
        const QStringList parts = ItemParts(item);
        // The list grows with the longest item met so far. A part 50 pixels wide asks for 54, and
        // a mark is measured along with its text. Without items the result is empty.
        if (static_cast<int>(widths.size()) < parts.size())
            widths.resize(parts.size(), 0);
        for (int j = 0; j < parts.size(); ++j)
            widths[j] = std::max(widths[j], metrics.horizontalAdvance(parts[j].trimmed()) + 4);
    }
    return widths;
}

QString DisplayText(const QString& item) {
    const QStringList parts = ItemParts(item);
    if (parts.size() <= 1)
        return item;
    // Stays null until a marked part is found, which tells "no mark" from a part that holds
    // nothing but its mark. Later marks overwrite earlier ones: "*12<tab>*Oslo" shows Oslo.
    QString display;
    for (const QString& part : parts) {
        if (Marked(part))
            display = part.mid(1);
    }
    if (!display.isNull())
        return display;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            return part;
    }
    return {};
}

QString KeyText(const QString& item, int columnCount) {
    if (columnCount <= 1)
        return item;
    const QStringList parts = ItemParts(item);
    // The first mark wins here, unlike in DisplayText: "*12<tab>*Oslo" with two columns gives 12.
    // A mark beyond columnCount is not seen.
    for (int j = 0; j < std::min<int>(columnCount, parts.size()); ++j) {
        const QString part = parts[j].trimmed();
        if (Marked(part))
            return part.mid(1);
    }
    return item;
}

void DrawItemColumns(QPainter& painter, const QRect& rect, const QString& item, const std::vector<int>& widths,
                     bool keyMarks) {
    if (widths.size() < 2) {
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, item);
        return;
    }
    const QStringList parts = ItemParts(item);
    int left = rect.left();
    for (int j = 0; j < std::min<int>(static_cast<int>(widths.size()), parts.size()); ++j) {
        const QRect cell(left, rect.top(), widths[j], rect.height());
        QString part = parts[j].trimmed();
        bool symbols = false;
        // The star goes first, so "*^x" loses both marks and is drawn in the symbol font.
        if (keyMarks && part.startsWith(QLatin1Char('*')))
            part.remove(0, 1);
        if (keyMarks && part.startsWith(QLatin1Char('^'))) {
            part.remove(0, 1);
            symbols = true;
        }
        // The clip must end with each cell, or the next column would be cut off by it.
        painter.save();
        painter.setClipRect(cell);
        if (symbols)
            KvSymbols(painter.font()).Draw(painter, QRectF(cell), Qt::AlignLeft | Qt::AlignVCenter, part);
        else
            painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
        painter.restore();
        // The last column gets no separator. For a cell from 0 with width 54 the line stands at
        // 52, inside the 4 pixels added to the text width.
        if (j + 1 < static_cast<int>(widths.size())) {
            const QPen pen = painter.pen();
            painter.setPen(QColor(0xC0, 0xC0, 0xC0));
            painter.drawLine(cell.right() - 1, rect.top(), cell.right() - 1, rect.bottom());
            // The text of the next part is drawn with the painter's pen, so the grey must not stay
            // set.
            painter.setPen(pen);
        }
        left += widths[j];
    }
}

} // namespace kv
