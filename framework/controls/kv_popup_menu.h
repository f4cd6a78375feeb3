// The suite's popup menu: OnPopup runs guarded before the menu shows, and its items' clicks go
// through the framework, which tells the main form and may leave an item to it.
#pragma once

#include <QMenu>
#include <QPointer>

#include <functional>

namespace kv {

class TKvMenuItem;

class TKvPopupMenu : public QMenu {
    Q_OBJECT

public:
    enum TPopupAlignment { paLeft, paRight, paCenter };

    explicit TKvPopupMenu(QWidget* parent = nullptr);

    // Run before the menu shows, and before a shortcut of the menu executes an item, so that it
    // can enable and disable items.
    std::function<void(TKvPopupMenu* sender)> OnPopup;

    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool value) { autoPopup_ = value; }
    // The control the menu was last shown for.
    QObject* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(QObject* component) { popupComponent_ = component; }
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment value) { alignment_ = value; }

    // OnPopup as a guarded event call, then the menu at the screen point with its alignment (not
    // shown when OnPopup fails).
    void Popup(QPoint screenPoint);

protected:
    // F1 asks for help on the item under the mouse (its own or its nearest parent's context).
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool autoPopup_ = true;
    QPointer<QObject> popupComponent_;
    TPopupAlignment alignment_ = paLeft;
};

// The click of an item of a popup menu. With OnClick: KV_POPUPITEM (1, item) tells the main form,
// then OnClick runs guarded. Without: KV_POPUPITEM (0, item) leaves the item to the main form.
void HandlePopupMenuClick(TKvMenuItem* item);

// The item whose click HandlePopupMenuClick handled last.
QAction* LastPopupItem();

} // namespace kv
