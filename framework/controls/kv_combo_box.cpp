// The suite's combo box.
#include "framework/controls/kv_combo_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStylePainter>

#include "datalayer/general/missing_values.h"
#include "framework/modulelink/class_identification.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/item_columns.h"
#include "framework/controls/item_columns_delegate.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/tab_navigation.h"

namespace kv {

TKvComboBox::TKvComboBox(QWidget* parent) : QComboBox(parent), TKvControl(this) {
    SetFontProperty(kvSmallFont, kvFont_, this);
    // The delegate gets a function rather than the widths themselves, so it can ask for those of
    // the latest measuring.
    setItemDelegate(new TItemColumnsDelegate(
        this, [this]() -> const std::vector<int>& { return ColumnWidths(); }, true));
    SetStyle(csDropDown);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so code that selects an
    // item and wants the change event calls Change itself.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this] { Change(); });
    // Keys typed in the open list go to the view, not to the box, so search and Escape are caught
    // in eventFilter.
    view()->installEventFilter(this);
}

void TKvComboBox::SetStyle(TComboBoxStyle value) {
    style_ = value;
    // Fetched before setEditable, which lets go of the edit. When the box stays editable the same
    // edit comes back, and the comparison below keeps it from being deleted.
    QLineEdit* dropped = lineEdit();
    setEditable(value == csDropDown);
    // Qt frees the edit of a box that becomes a list only later, and freed then it takes the focus
    // away from the box, which by then may have it: it goes now.
    if (dropped != nullptr && dropped != lineEdit())
        delete dropped;
    if (QLineEdit* edit = lineEdit())
        edit->installEventFilter(this);
}

void TKvComboBox::AddItem(const QString& text, int id) {
    addItem(text, id);
}

int TKvComboBox::Id() const {
    return currentIndex() >= 0 ? itemData(currentIndex()).toInt() : MissingInt;
}

void TKvComboBox::SetId(int id) {
    // An unknown id gives -1 from findData, which clears the selection; Id then answers
    // MissingInt.
    SetItemIndex(findData(id));
}

// Selects without running OnChange. The overlay of a disabled box shows its own copy of the text,
// so it has to be updated here too.
void TKvComboBox::SetItemIndex(int index) {
    setCurrentIndex(index);
    if (overlay_ != nullptr)
        overlay_->SetText(ItemDisplayText(index));
}

QString TKvComboBox::ItemDisplayText(int index) const {
    return index < 0 || index >= count() ? QString() : DisplayText(itemText(index));
}

// The handler runs first because it may select another item: the overlay then takes the index as
// it stands afterwards. With suppressChange_ set, the handler, the overlay update and the posted
// message are all skipped.
void TKvComboBox::Change() {
    if (suppressChange_)
        return;
    GuardedEvent(this,
                 {">> TKvComboBox.Change. FOnChange", "<< TKvComboBox.Change. FOnChange",
                  "***** TKvComboBox.Change. FOnChange, Unhandled App Exception: "},
                 OnChange, static_cast<QObject*>(this));
    if (overlay_ != nullptr)
        overlay_->SetText(ItemDisplayText(currentIndex()));
    if (notifyWindow_ != nullptr)
        CPost(notifyWindow_, KV_SETUPCHANGED);
}

void TKvComboBox::undo() {
    // The comparison ignores case. A saved value that is no longer in the list gives -1 and leaves
    // nothing selected.
    SetItemIndex(findText(undoValue_, Qt::MatchFixedString));
    Change();
}

void TKvComboBox::copy() {
    QApplication::clipboard()->setText(ItemDisplayText(currentIndex()));
}

void TKvComboBox::cut() {
    MessageBeep();
}

void TKvComboBox::paste() {
    const QString text = QApplication::clipboard()->text();
    // Measured anew, since items may have been added since the last time, and the number of
    // columns decides how the text is compared.
    MeasureColumns();
    if (widths_.size() < 2) {
        const int index = findText(text, Qt::MatchFixedString);
        if (index >= 0)
            SetItemIndex(index);
        else
            MessageBeep();
        return;
    }
    for (int i = 0; i < count(); ++i) {
        // With several columns the clipboard has to equal an item's key text exactly, and the
        // first match wins; with no match the selection stays.
        if (KeyText(itemText(i), static_cast<int>(widths_.size())) == text) {
            SetItemIndex(i);
            return;
        }
    }
}

// Takes the whole search text, not just the new character, and looks from the top each time. With
// Aarhus, Odense and Ordrup, "o" selects Odense and "or" Ordrup; "orx" finds nothing, so the
// search stays at "or" and the box beeps. An empty text matches the first item.
void TKvComboBox::SelectByPrefix(const QString& text) {
    const QString old = searchText_;
    searchText_ = text;
    for (int i = 0; i < count(); ++i) {
        if (ItemDisplayText(i).startsWith(searchText_, Qt::CaseInsensitive)) {
            SetItemIndex(i);
            // While the list is open a match only moves the selection; on a closed box it is the
            // choice itself.
            if (!dropped_)
                Change();
            update();
            return;
        }
    }
    searchText_ = old;
    MessageBeep();
}

void TKvComboBox::MeasureColumns() {
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << itemText(i);
    // The qualifier is needed: inside the class the plain name finds this method, which takes no
    // arguments.
    widths_ = kv::MeasureColumns(texts, font());
}

void TKvComboBox::showPopup() {
    MeasureColumns();
    if (widths_.size() > 1) {
        int total = 0;
        for (int w : widths_)
            total += w;
        // Columns of 40 and 90 pixels ask for 146, so that the list can be wider than the box.
        view()->setMinimumWidth(total + 16);
    }
    // Set before the base call, so that anything run while the list opens already sees it as open
    // and SelectByPrefix holds Change back.
    dropped_ = true;
    QComboBox::showPopup();
}

void TKvComboBox::hidePopup() {
    QComboBox::hidePopup();
    dropped_ = false;
    // A search ends with the list, so the next letter typed starts a new one.
    searchText_.clear();
}

bool TKvComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::KeyPress && SearchApplies()) {
        // The search goes on in the open list; the choice is made when the list closes.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        if (typed.size() == 1 && typed.at(0).unicode() >= 32 && typed.at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            SelectByPrefix(searchText_ + typed);
            // The view keeps its own current row, and Enter takes that one, so it has to follow
            // the match. Returning true then keeps Qt's own keyboard search from moving it again.
            view()->setCurrentIndex(model()->index(currentIndex(), modelColumn(), rootModelIndex()));
            return true;
        }
    }
    if (watched == view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape in the open list puts the saved value back without a change event.
        suppressChange_ = true;
        hidePopup();
        undo();
        suppressChange_ = false;
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TKvComboBox::keyPressEvent(QKeyEvent* event) {
    // With nothing selected a blank is dropped before either the search or Qt's own key handling
    // sees it.
    if (event->key() == Qt::Key_Space && currentIndex() < 0)
        return;
    if (SearchApplies()) {
        if (event->key() == Qt::Key_Delete) {
            // Delete empties the search and goes back to the first item.
            SelectByPrefix(QString());
            return;
        }
        if (event->key() == Qt::Key_Backspace) {
            // One character less is searched from the top again: "or" becomes "o" and the
            // selection returns to Odense. With an empty search the key does nothing.
            if (!searchText_.isEmpty())
                SelectByPrefix(searchText_.left(searchText_.size() - 1));
            return;
        }
        const QString typed = event->text();
        // The limit of 32 keeps out control characters such as Tab (9) and Enter (13); they go on
        // to Qt, as do keys with Ctrl or Alt.
        if (typed.size() == 1 && typed.at(0).unicode() >= 32 && typed.at(0).isPrint() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            SelectByPrefix(searchText_ + typed);
            return;
        }
    }
    QComboBox::keyPressEvent(event);
}

void TKvComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QString display = ItemDisplayText(currentIndex());
    // The selection may have been changed by other means than typing. If it no longer begins with
    // the search text, that text is dropped, so the next letter starts afresh.
    if (SearchApplies() && !display.startsWith(searchText_, Qt::CaseInsensitive))
        searchText_.clear();
    // The edit of an editable box shows its own text; a list shows the display text in place of
    // the raw item text.
    option.currentText = isEditable() ? option.currentText : display;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void TKvComboBox::focusInEvent(QFocusEvent* event) {
    SetFocusWindow(this);
    QComboBox::focusInEvent(event);
    update();
}

void TKvComboBox::UpdateDisabled() {
    // The overlay pointer doubles as the state: a second call with the same enabled state does
    // nothing.
    if (!isEnabled() && overlay_ == nullptr) {
        // Comes before the overlay is filled, because its font height and name are read from the
        // box's font below.
        ApplyFontProperty(kvFont_, this, true);
        overlay_ = new TKvDisabledWindow(this);
        overlay_->SetText(ItemDisplayText(currentIndex()));
        overlay_->SetFontHeight(-font().pixelSize());
        overlay_->SetFontName(font().family());
        PlaceOverlay();
        if (QLineEdit* edit = lineEdit())
            edit->hide();
        overlay_->show();
    } else if (isEnabled() && overlay_ != nullptr) {
        TKvDisabledWindow* overlay = overlay_;
        // Cleared before the free, so that a resize or a selection made meanwhile does not reach
        // an overlay on its way out.
        overlay_ = nullptr;
        CFree(overlay);
        if (QLineEdit* edit = lineEdit())
            edit->show();
    }
}

void TKvComboBox::PlaceOverlay() {
    if (overlay_ == nullptr)
        return;
    if (const QLineEdit* edit = lineEdit())
        overlay_->setGeometry(2, 2, edit->width() + 2, edit->height() + 2);
    else
        overlay_->setGeometry(2, 2, width() - 16 - 4, height() - 4);
}

void TKvComboBox::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    PlaceOverlay();
}

KvParam TKvComboBox::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_ISSUITECONTROL:
        return 1;
    case KV_GETEXPLOSION:
        return IsIdentifier(parentWidget(), "TKvToolBar") ? exOutside : KvExplosion();
    case KV_CANEXIT:
        // 1 means the focus may not leave. When the parent refuses, the open list and the search
        // text are left as they are.
        if (CPerform(parentWidget(), KV_CANLEAVEGROUP, wParam) != 0)
            return 1;
        // A box that answers KV_GETGRID with non-zero keeps its list open here.
        if (dropped_ && CPerform(this, KV_GETGRID) == 0)
            hidePopup();
        searchText_.clear();
        return 0;
    case KV_SAVEDATA:
        SaveData();
        return 1;
    case KV_CANUNDO:
    case KV_CANCOPY:
    case KV_CANPASTE:
        return 1;
    case KV_CANCUT:
        return 0;
    case KV_SELECTITEM:
        // Closed first, which also ends the search. Change is then called by hand because
        // SetItemIndex does not run it.
        if (dropped_)
            hidePopup();
        SetItemIndex(static_cast<int>(wParam));
        Change();
        return 0;
    case KV_UPDATEDISABLED:
        UpdateDisabled();
        return 0;
    case KV_SCALED:
        if (overlay_ != nullptr)
            overlay_->update();
        return 0;
    default:
        return TKvControl::Perform(msg, wParam, lParam);
    }
}

void CopyComboBox(TKvComboBox* dest, const TKvComboBox* source, bool full) {
    if (dest == nullptr || source == nullptr)
        return;
    if (full) {
        dest->setObjectName(source->objectName());
        dest->setGeometry(source->geometry());
        dest->setEnabled(source->isEnabled());
        dest->setToolTip(source->toolTip());
        dest->setMaxVisibleItems(source->maxVisibleItems());
        dest->SetKvFont(source->KvFont());
        dest->SetStyle(source->Style());
        // Filling the list must not look like a user's change. It stays set until the selection is
        // in place.
        dest->SetSuppressChange(true);
    }
    dest->clear();
    for (int i = 0; i < source->count(); ++i)
        dest->addItem(source->itemText(i), source->itemData(i)); // the ids go along
    // Only now, since an index means nothing before the items are there.
    dest->SetItemIndex(source->ItemIndex());
    if (full) {
        SetTabOrder(dest, TabOrder(source));
        dest->SetSuppressChange(false);
        dest->SetKvExplosion(source->KvExplosion());
        dest->SetIncrementalSearch(source->IncrementalSearch());
        dest->SetVisible(source->visible());
        dest->SetHelpContext(source->HelpContext());
        dest->SetNotifyWindow(source->NotifyWindow());
        // Change passes the box itself as sender, so the handler can tell the copy from its
        // source.
        dest->OnChange = source->OnChange;
    }
}

} // namespace kv
