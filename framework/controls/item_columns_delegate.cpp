/*
 * Sizes and paints list items whose text consists of columns separated by tabs. The style draws an
 * item without its text, then DrawItemColumns puts the parts on top. Column widths and item width
 * come from functions called anew on each use, so whatever these refer to must outlive the
 * delegate.
 */
#include "framework/controls/item_columns_delegate.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

#include "framework/controls/item_columns.h"
#include "framework/controls/suite_palette.h"

namespace kv {

TItemColumnsDelegate::TItemColumnsDelegate(QObject* parent, std::function<const std::vector<int>&()> widths,
                                           bool keyMarks, std::function<int()> itemWidth)
    : QStyledItemDelegate(parent), widths_(std::move(widths)), keyMarks_(keyMarks),
      itemWidth_(std::move(itemWidth)) {}

QSize TItemColumnsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The given width can only widen the item: 300 against a hint of 120 gives 300.
    if (itemWidth_)
        size.setWidth(std::max(size.width(), itemWidth_()));
    return size;
}

void TItemColumnsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    const QString text = plain.text;
    // Without this the style would draw the raw text beneath the columns.
    plain.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
    painter->save();
    // Set after the style has drawn, because DrawItemColumns takes its text colour from the
    // painter's pen.
    painter->setPen(option.state & QStyle::State_Selected ? option.palette.color(QPalette::HighlightedText)
                                                          : PaletteColor(PalText));
    DrawItemColumns(*painter, option.rect.adjusted(ItemTextIndent, 0, 0, 0), text, widths_(), keyMarks_);
    painter->restore();
}

} // namespace kv
