// The drop-down list cell editor.
#include "framework/grids/grid_drop_down.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "datalayer/general/missing_values.h"
#include "framework/controls/kv_perform.h"

namespace kv {

// Offers a cell's choices in a combo box and tells the grid when the user has chosen. The grid
// fills PendingList, LoadList turns it into items and selects the stored Id, and CellId gives the
// value back. Choices from the mouse, the keys or KV_SELECTITEM meet in ChoiceChange, which
// compares the index with lastItemIndex_ so that one choice is reported once. While the list is
// open, dropped_ holds the report back until hidePopup.
TKvGridDropDownListBox::TKvGridDropDownListBox(QWidget* parent) : TKvComboBox(parent), givenId_(MissingInt) {
    SetStyle(csDropDownList);
    SetIncrementalSearch(true);
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this] { ChoiceChange(); });
}

void TKvGridDropDownListBox::LoadList(int id) {
    // The counts are compared first, which keeps the index into PendingList in range; an unchanged
    // list is not rebuilt.
    bool same = static_cast<int>(PendingList.size()) == count();
    for (int i = 0; same && i < count(); ++i)
        same = itemText(i) == PendingList[static_cast<std::size_t>(i)].first &&
               itemData(i).toInt() == PendingList[static_cast<std::size_t>(i)].second;
    if (!same) {
        clear();
        for (const auto& [text, itemId] : PendingList)
            AddItem(text, itemId);
    }
    SelectId(id);
    // A loaded value is no choice of the user's.
    lastItemIndex_ = currentIndex();
}

void TKvGridDropDownListBox::SelectId(int id) {
    // Remembered so that CellId can return it while no item is current: given 7 with items 1 and
    // 2, the cell keeps 7.
    givenId_ = id;
    SetId(id);
}

int TKvGridDropDownListBox::CellId() const {
    return currentIndex() >= 0 ? Id() : givenId_;
}

int TKvGridDropDownListBox::IdOfName(QString text) const {
    if (text.startsWith('\''))
        text.remove(0, 1);
    if (text.endsWith('\''))
        text.chop(1);
    // An item "Red=Dark red" answers to "Red"; of equal names the first wins.
    for (int i = 0; i < count(); ++i)
        if (itemText(i).section('=', 0, 0) == text)
            return itemData(i).toInt();
    return -1;
}

// While the list is open a choice is only remembered; it reports when the list closes.
void TKvGridDropDownListBox::ChoiceChange() {
    if (dropped_) {
        changeWhileDropped_ = true;
        return;
    }
    // An editor parked off the left edge has no positive x and reports nothing. The change is
    // posted before the request to accept it.
    if (currentIndex() != lastItemIndex_ && x() > 0) {
        CPost(Link.GridWindow, KV_GRIDCELLMODIFIED);
        CPost(Link.GridWindow, KV_GRIDACCEPTCELL);
    }
    lastItemIndex_ = currentIndex();
}

void TKvGridDropDownListBox::showPopup() {
    dropped_ = true;
    TKvComboBox::showPopup();
}

void TKvGridDropDownListBox::hidePopup() {
    TKvComboBox::hidePopup();
    // Must be cleared before ChoiceChange runs, which would otherwise just remember the choice
    // again.
    dropped_ = false;
    if (changeWhileDropped_) {
        changeWhileDropped_ = false;
        ChoiceChange();
    }
}

bool TKvGridDropDownListBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape in the open list: closed without a choice, and the grid undoes the cell.
        changeWhileDropped_ = false;
        hidePopup();
        CPerform(Link.GridWindow, KV_GRIDESCAPE);
        return true;
    }
    return TKvComboBox::eventFilter(watched, event);
}

void TKvGridDropDownListBox::keyPressEvent(QKeyEvent* event) {
    if (!dropped_) {
        if (EditorKeyToGrid(this, Link.GridWindow, *event, true))
            return;
        // Swallowed so that Home and End do not change the item of a closed list.
        if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)
            return;
    }
    TKvComboBox::keyPressEvent(event);
}

// Incremental search changes the item while the list is closed.
void TKvGridDropDownListBox::keyReleaseEvent(QKeyEvent* event) {
    TKvComboBox::keyReleaseEvent(event);
    if (!dropped_ && currentIndex() != lastItemIndex_)
        ChoiceChange();
}

void TKvGridDropDownListBox::mousePressEvent(QMouseEvent* event) {
    TKvComboBox::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    // The right-hand strip, half the height wide, is left to the arrow. Each pair is packed into
    // one number: column 3, row 12 gives 3000012.
    if (event->button() == Qt::LeftButton && p.x() < width() - height() / 2)
        CPerform(Link.GridWindow, KV_GRIDCLICK, Link.Col * 1000000 + Link.Row, p.x() * 1000000 + p.y());
}

KvParam TKvGridDropDownListBox::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_EDITORSHOWN:
        showPopup();
        return 0;
    case KV_SELECTITEM:
        // A choice made for the user reports to the grid as one the user made.
        TKvComboBox::Perform(msg, wParam, lParam);
        ChoiceChange();
        return 0;
    case KV_GETGRID:
    case KV_POPUPMENU:
    case KV_SHORTCUT:
        return CPerform(Link.GridWindow, msg, wParam, lParam);
    case KV_GETGRIDWINDOW:
        return reinterpret_cast<KvParam>(Link.GridWindow.data());
    case KV_GETTABPARENT:
        return Link.GridWindow ? reinterpret_cast<KvParam>(Link.GridWindow->parentWidget()) : 0;
    default:
        return TKvComboBox::Perform(msg, wParam, lParam);
    }
}

} // namespace kv
