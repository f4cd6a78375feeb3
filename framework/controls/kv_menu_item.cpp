// The suite's menu item and the climbs through the menu tree.
#include "framework/controls/kv_menu_item.h"

#include <QMenu>
#include <QMenuBar>
#include <QVariant>

#include "framework/controls/event_loop_guard.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/modulelink/command_pool.h"

namespace kv {

namespace {

// A menu whose own item hangs in no other menu: the root of a popup menu's tree.
bool IsRootMenu(const QMenu* menu) {
    // A menu's own action lists the widgets it was added to; being in a menu or a menu bar makes
    // this a submenu.
    for (const QObject* holder : menu->menuAction()->associatedObjects()) {
        if (qobject_cast<const QMenu*>(holder) != nullptr || qobject_cast<const QMenuBar*>(holder) != nullptr)
            return false;
    }
    return true;
}

QMenu* HoldingMenu(const QAction* item) {
    // An item placed directly on a menu bar gives null, since a bar is not a QMenu.
    for (QObject* holder : item->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder))
            return menu;
    }
    return nullptr;
}

} // namespace

TKvMenuItem::TKvMenuItem(const QString& caption, QObject* parent)
    : QAction(caption, parent), command_(TakeMenuCommand()) {
    connect(this, &QAction::triggered, this, &TKvMenuItem::Chosen);
}

void TKvMenuItem::SetShortCut(const QKeySequence& shortCut) {
    setShortcut(shortCut);
    // Narrows Qt's own handling of the shortcut to when a widget holding the action has the focus.
    setShortcutContext(Qt::WidgetShortcut);
}

void TKvMenuItem::Click() {
    if (!isEnabled())
        return;
    // Click does not go through QAction::trigger, which would switch the check mark itself, so it
    // is switched here. setChecked does not emit triggered, so Run happens once.
    if (isCheckable())
        setChecked(!isChecked());
    Run();
}

void TKvMenuItem::Chosen() {
    RunFromEventLoop([this] {
        // Outside popup menus the menuCommand hook comes first, and Run is skipped when it returns
        // true.
        if (OwningPopupMenu(this) == nullptr && FrameworkHooks().menuCommand &&
            FrameworkHooks().menuCommand(this))
            return;
        Run();
    });
}

void TKvMenuItem::Run() {
    if (OwningPopupMenu(this) != nullptr)
        HandlePopupMenuClick(this);
    else if (OnClick)
        OnClick(this);
}

int MenuGroupIndex(const QAction* item) {
    // An item without the property counts as group 0.
    return item != nullptr ? item->property("GroupIndex").toInt() : 0;
}

QAction* ParentMenuItem(const QAction* item) {
    QMenu* menu = item != nullptr ? HoldingMenu(item) : nullptr;
    // The root menu's own action is not an item in any menu, so the climb ends below it.
    if (menu == nullptr || IsRootMenu(menu))
        return nullptr;
    return menu->menuAction();
}

TKvPopupMenu* OwningPopupMenu(const QAction* item) {
    if (item == nullptr)
        return nullptr;
    const QAction* top = item;
    // Climbs to the topmost item. Under a menu bar that item hangs in no QMenu, so the result is
    // null.
    while (const QAction* parent = ParentMenuItem(top))
        top = parent;
    return qobject_cast<TKvPopupMenu*>(HoldingMenu(top));
}

std::uint32_t MenuItemHelpContext(const QAction* item) {
    // The nearest nonzero context wins: an item with 0 under a parent with 120 gives 120.
    for (const QAction* a = item; a != nullptr; a = ParentMenuItem(a)) {
        if (const uint context = a->property("HelpContext").toUInt(); context != 0)
            return context;
    }
    return 0;
}

} // namespace kv
