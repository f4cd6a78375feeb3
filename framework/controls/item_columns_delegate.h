// The item delegate of the choice lists: the item's background and selection as the style draws
// them, its text by columns.
#pragma once

#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace kv {

class TItemColumnsDelegate : public QStyledItemDelegate {
public:
    // widths gives the list's column widths at each paint; keyMarks as DrawItemColumns takes it.
    TItemColumnsDelegate(QObject* parent, std::function<const std::vector<int>&()> widths, bool keyMarks);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    std::function<const std::vector<int>&()> widths_;
    bool keyMarks_;
};

} // namespace kv
