// The suite's combo box: items with an Id in columns with a key mark, an undo value, copy and
// paste of the selected entry, an incremental search for the drop-down list and a readable
// overlay while disabled.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "framework/controls/font_property.h"
#include "framework/controls/kv_control.h"
#include "framework/controls/kv_disabled_window.h"

namespace kv {

enum TComboBoxStyle : int { csDropDown, csDropDownList };

class TKvComboBox : public QComboBox, public TKvControl {
    Q_OBJECT

public:
    explicit TKvComboBox(QWidget* parent = nullptr);

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle value);
    bool IncrementalSearch() const { return incrementalSearch_; }
    void SetIncrementalSearch(bool value) { incrementalSearch_ = value; }
    TFontProperty KvFont() const { return kvFont_; }
    void SetKvFont(TFontProperty value) { SetFontProperty(value, kvFont_, this); }

    void AddItem(const QString& text, int id);
    // MissingInt with no selection.
    int Id() const;
    void SetId(int id);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    QString Text() const { return currentText(); }
    // The text shown for an item: its marked part, else its first non-empty part.
    QString ItemDisplayText(int index) const;
    QString GetSearchText() const { return searchText_; }
    const std::vector<int>& ColumnWidths() const { return widths_; }
    TKvDisabledWindow* Overlay() const { return overlay_; }

    // After every change of the selection by the user (not while suppressed): OnChange, the
    // overlay's text, KV_SETUPCHANGED posted to the notify window.
    std::function<void(QObject* sender)> OnChange;
    void SetNotifyWindow(QObject* window) { notifyWindow_ = window; }
    QObject* NotifyWindow() const { return notifyWindow_; }
    // While set, Change does nothing (a merge moves the control).
    void SetSuppressChange(bool value) { suppressChange_ = value; }
    void Change();

    void SaveData() { undoValue_ = Text(); }
    bool Modified() const { return Text() != undoValue_; }

    // KV_ISSUITECONTROL 1, KV_GETEXPLOSION, KV_CANEXIT, KV_SAVEDATA, KV_CANUNDO, KV_CANCOPY/CUT/
    // PASTE, KV_SELECTITEM, KV_UPDATEDISABLED, KV_SCALED.
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    void showPopup() override;
    void hidePopup() override;

public slots:
    // Selects the item whose text is the undo value and runs Change.
    void undo();
    // The display text of the selection (empty with none).
    void copy();
    // A beep: nothing of a choice can be cut.
    void cut();
    // Selects the item that matches the clipboard text; never a change event.
    void paste();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SelectByPrefix(const QString& text);
    void MeasureColumns();
    void UpdateDisabled();
    // The overlay lies over the edit field, wherever the box's layout puts it.
    void PlaceOverlay();
    bool SearchApplies() const { return incrementalSearch_ && style_ == csDropDownList; }

    TComboBoxStyle style_ = csDropDown;
    TFontProperty kvFont_ = kvSmallFont;
    bool incrementalSearch_ = false;
    std::vector<int> widths_;
    QPointer<TKvDisabledWindow> overlay_;
    QString searchText_;
    QString undoValue_;
    QPointer<QObject> notifyWindow_;
    bool suppressChange_ = false;
    bool dropped_ = false;
};

// Dest gets Source's item texts (not their Ids) and selection; with full also its place, look,
// state and events.
void CopyComboBox(TKvComboBox* dest, const TKvComboBox* source, bool full);

} // namespace kv
