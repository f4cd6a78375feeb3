// The item delegate of the choice lists: the item's background and selection as the style draws
// them, its text by columns.
#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace kv {

// How far right of the item's left edge its text starts.
inline constexpr int ItemTextIndent = 2;

class TItemColumnsDelegate : public QStyledItemDelegate {
public:
    // widths gives the list's column widths at each paint; keyMarks as DrawItemColumns takes it.
    // itemWidth, where given, is the width every item is laid out at (the widest item's), so that a
    // list that sizes all its items as one of them still scrolls sideways to its widest.
    TItemColumnsDelegate(QObject* parent, std::function<const std::vector<int>&()> widths, bool keyMarks,
                         std::function<int()> itemWidth = {});

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<const std::vector<int>&()> widths_;
    bool keyMarks_;
    std::function<int()> itemWidth_;
};

} // namespace kv
