// The suite's popup menu and the framework's handling of its items' clicks.
#include "framework/controls/kv_popup_menu.h"

#include <QKeyEvent>

#include "framework/controls/event_loop_guard.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/trace_hook.h"

namespace kv {

namespace {

// Shows a menu at an aligned screen point after its OnPopup has run, and passes item clicks to the
// main form and the item's own handler. HandlePopupMenuClick keeps the clicked item here, and F1
// falls back on it when no item is active. As a QPointer it turns null when the item is deleted.
QPointer<QAction> lastPopupItem;

constexpr TGuardTexts PopupTexts = {">> Popup. OnPopup", "<< Popup. OnPopup",
                                    "***** Popup. OnPopup, Unhandled App Exception: "};
// Without the name prefix of the other guarded calls.
constexpr TGuardTexts ItemClickTexts = {"HandlePopupMenuClick call event",
                                        "HandlePopupMenuClick return from event",
                                        "***** HandlePopupMenuClick call event, Unhandled App Exception: "};

} // namespace

TKvPopupMenu::TKvPopupMenu(QWidget* parent) : QMenu(parent) {
    connect(this, &QMenu::hovered, this, [](QAction* item) {
        RunFromEventLoop([item] {
            // The hook is optional, and calling an empty std::function would throw.
            if (FrameworkHooks().applicationHint)
                FrameworkHooks().applicationHint(item->statusTip().toStdString());
        });
    });
}

void TKvPopupMenu::Popup(QPoint screenPoint) {
    // Runs before the width is measured, because OnPopup may change the items and with them the
    // width.
    GuardedEvent(this, PopupTexts, OnPopup, this);
    const int width = sizeHint().width();
    // The point becomes the menu's right edge or its middle: at x 500 and width 120 the menu
    // starts at 380 or at 440.
    if (alignment_ == paRight)
        screenPoint.rx() -= width;
    else if (alignment_ == paCenter)
        screenPoint.rx() -= width / 2;
    popup(screenPoint);
}

void TKvPopupMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_F1 || event->modifiers() != Qt::NoModifier) {
        QMenu::keyPressEvent(event);
        return;
    }
    // May still be null, when no item is active and none was clicked or the clicked one is gone;
    // the help text is then empty.
    QAction* item = activeAction() != nullptr ? activeAction() : LastPopupItem();
    RunFromEventLoop([item] {
        if (FrameworkHooks().help)
            FrameworkHooks().help(MenuItemHelpContext(item), item != nullptr ? item->text().toStdString() : "");
    });
}

void HandlePopupMenuClick(TKvMenuItem* item) {
    // Stored before the main form and OnClick are called, so both already find this item in
    // LastPopupItem.
    lastPopupItem = item;
    Trace("Start HandlePopupMenuClick : " + item->objectName().toStdString());
    if (item->OnClick) {
        PerformOnHostMainForm(KV_POPUPITEM, 1, ToParam(item));
        GuardedEvent(std::string(), ItemClickTexts, item->OnClick, item);
    } else {
        PerformOnHostMainForm(KV_POPUPITEM, 0, ToParam(item));
    }
    Trace("End HandlePopupMenuClick");
}

QAction* LastPopupItem() {
    return lastPopupItem;
}

} // namespace kv
