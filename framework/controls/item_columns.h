// Items of the choice lists that hold several columns separated by tabs: measuring the columns,
// the display and key texts of the key mark ("*", or "^" for the symbol font), and drawing an
// item's parts side by side with thin separator lines.
#pragma once

#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

namespace kv {

// The item's parts; an empty rest ends the item, an empty part between two tabs counts.
QStringList ItemParts(const QString& text);

// The widths of the columns: each the widest part's text width + 4; as many columns as the item
// with the most parts has (no limit of ten).
std::vector<int> MeasureColumns(const QStringList& items, const QFont& font);

// The text of the last marked part without its mark; with no part marked the first non-empty part.
QString DisplayText(const QString& item);
// Paste's key: with at most one column the whole text, else the first marked part among the
// first columns, trimmed and without its mark (the whole text when none is marked).
QString KeyText(const QString& item, int columnCount);

// Draws the parts from the rectangle's left edge, each clipped to its column; with fewer than two
// columns the whole text. With keyMarks a part loses its "*" and a "^" part is drawn in the
// symbol font.
void DrawItemColumns(QPainter& painter, const QRect& rect, const QString& item, const std::vector<int>& widths,
                     bool keyMarks);

} // namespace kv
