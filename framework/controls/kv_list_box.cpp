// The suite's list box.
#include "framework/controls/kv_list_box.h"

#include <QSignalBlocker>

#include <algorithm>
#include <numeric>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/item_columns.h"
#include "framework/controls/item_columns_delegate.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/scaling.h"

namespace kv {

// Shows tab-separated texts in columns whose widths are measured once and then kept. Adding items
// widens the kept measure, while RecalcColumns or a changed item count makes the next Measure
// start afresh. The delegate asks ColumnWidths and WidestItem for the layout, and both measure on
// demand. A change of the current row runs OnClick and then OnChange, except while SetId moves the
// row.
TKvListBox::TKvListBox(QWidget* parent) : QListWidget(parent), TKvControl(this) {
    SetFontProperty(kvSmallFont, kvFont_, this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new TItemColumnsDelegate(
        this, [this]() -> const std::vector<int>& { return ColumnWidths(); }, false,
        [this] { return WidestItem(); }));
    connect(this, &QListWidget::currentRowChanged, this, [this] {
        if (!settingId_)
            Click();
    });
}

void TKvListBox::AddItem(const QString& text, int id) {
    // The id is set before the item joins the list: a change of an item in the list lays the
    // whole list out at once, which would make adding many lines cost their square.
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, id);
    addItem(item);
    MeasureAdded({text});
}

void TKvListBox::AddItems(const QStringList& texts, int firstId) {
    if (texts.isEmpty())
        return;
    // The row of the first new item, taken before the insertion; the ids are then counted from it.
    const int first = count();
    addItems(texts);
    {
        // An id is the list's own data, which no view draws: set without a word to the views.
        const QSignalBlocker quiet(model());
        for (int i = 0; i < texts.size(); ++i)
            item(first + i)->setData(Qt::UserRole, firstId + i);
    }
    MeasureAdded(texts);
}

void TKvListBox::MeasureAdded(const QStringList& texts) {
    // The new texts may be measured alone only if the kept measure covers all items before them:
    // 10 measured and 3 added must give a count of 13. Otherwise the next Measure reads the whole
    // list.
    if (!measured_ || count() != measuredCount_ + texts.size()) {
        measured_ = false;
        return;
    }
    const std::vector<int> added = MeasureColumns(texts, font());
    if (measuredWidths_.size() < added.size())
        measuredWidths_.resize(added.size(), 0);
    // Kept widths 40 and 20 with added widths 30, 50 and 10 become 40, 50 and 10.
    for (std::size_t j = 0; j < added.size(); ++j)
        measuredWidths_[j] = std::max(measuredWidths_[j], added[j]);
    measuredCount_ = count();
}

int TKvListBox::Id() const {
    const QListWidgetItem* item = currentItem();
    // A current item that is not selected counts as no selection.
    return item != nullptr && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

void TKvListBox::SetId(int id) {
    // Keeps the row changes below from running Click, so setting the id from code calls neither
    // OnClick nor OnChange.
    settingId_ = true;
    // Clearing the row first leaves nothing selected when no item has the id.
    setCurrentRow(-1);
    for (int row = 0; row < count(); ++row) {
        if (item(row)->data(Qt::UserRole).toInt() == id) {
            setCurrentRow(row);
            break;
        }
    }
    settingId_ = false;
}

void TKvListBox::RecalcColumns() {
    measured_ = false;
    viewport()->update();
}

void TKvListBox::Measure() {
    // Items removed or changed without AddItem leave the count behind: measure them all again.
    if (!measured_ || count() != measuredCount_) {
        QStringList texts;
        for (int row = 0; row < count(); ++row)
            texts << item(row)->text();
        measuredWidths_ = MeasureColumns(texts, font());
        measuredCount_ = count();
        measured_ = true;
    }
}

int TKvListBox::WidestItem() {
    Measure();
    // Adds up the widest part of each column, and these may come from different items.
    return ItemTextIndent + std::accumulate(measuredWidths_.begin(), measuredWidths_.end(), 0);
}

const std::vector<int>& TKvListBox::ColumnWidths() {
    Measure();
    // Works on a copy, so the stretching below never enters the kept measure or WidestItem. The
    // returned reference is to widths_, which the next call overwrites.
    widths_ = measuredWidths_;
    int total = 0;
    for (int w : widths_)
        total += w;
    const int room = viewport()->width();
    if (!widths_.empty() && total < room) {
        // Spare room is shared equally: widths 40 and 100 in a room of 201 get 30 each, giving 70
        // and 130, and the odd pixel is left over.
        const int extra = (room - total) / static_cast<int>(widths_.size());
        for (int& w : widths_)
            w += extra;
    }
    return widths_;
}

void TKvListBox::Click() {
    GuardedEvent(this,
                 {">> TKvListBox.Click. FOnClick", "<< TKvListBox.Click. FOnClick",
                  "***** TKvListBox.Click. FOnClick, Unhandled App Exception: "},
                 OnClick, static_cast<QObject*>(this));
    DoChange();
}

void TKvListBox::DoChange() {
    GuardedEvent(this,
                 {">> TKvListBox.DoChange. FOnChange", "<< TKvListBox.DoChange. FOnChange",
                  "***** TKvListBox.DoChange. FOnChange, Unhandled App Exception: "},
                 OnChange, static_cast<QObject*>(this));
}

KvParam TKvListBox::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_ISSUITECONTROL:
        return 1;
    case KV_CANEXIT:
        // The parent answers whether the focus may leave the group; any nonzero answer becomes 1.
        return CPerform(parentWidget(), KV_CANLEAVEGROUP, wParam) != 0 ? 1 : 0;
    case KV_SCALED:
        RecalcColumns();
        return 0;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

void TKvListBox::focusInEvent(QFocusEvent* event) {
    // The base class handles the focus only if SetFocusWindow accepts this control.
    if (SetFocusWindow(this))
        QListWidget::focusInEvent(event);
}

} // namespace kv
