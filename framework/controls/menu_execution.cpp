// Running menu items the way a click would, and showing a control's popup menu.
#include "framework/controls/menu_execution.h"

#include <QApplication>
#include <QMenuBar>
#include <QVariant>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/exe_short_cut.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_popup_menu.h"
#include "framework/controls/virtual_keys.h"

namespace kv {

namespace {

// Finds menu items by shortcut or by command number, runs one as a click would, and offers a popup
// request to a control and the widgets around it. A shortcut match goes on to ExecuteMenuItem,
// which checks the item's path from the root menu down before anything is clicked; the search by
// command only returns the item and leaves running it to the caller. Nothing is stored between
// calls: enabled, visible and shortcut states are read from the live actions and widgets.
bool PathOpen(QAction* item) {
    QAction* parent = ParentMenuItem(item);
    if (parent == nullptr) {
        // The recursion reaches the root item first, so OnPopup has run before any enabled or
        // visible flag on the path is read, and changes it makes to the items count.
        if (TKvPopupMenu* menu = OwningPopupMenu(item); menu != nullptr && menu->OnPopup)
            menu->OnPopup(menu);
    } else if (!PathOpen(parent)) {
        return false;
    }
    return item->isEnabled() && item->isVisible();
}

bool HasCommand(const QObject* object, int command) {
    const QVariant number = object->property("Command");
    // An object without the property would read as 0 through toInt, so without isValid a search
    // for command 0 would match it.
    return number.isValid() && number.toInt() == command;
}

// Depth first, and without looking at enabled or visible: a disabled item is still found, and
// ExecuteMenuItem judges it later.
QAction* SearchMenu(const QWidget* menu, int command) {
    for (QAction* item : menu->actions()) {
        if (HasCommand(item, command))
            return item;
        if (QMenu* submenu = item->menu()) {
            if (QAction* found = SearchMenu(submenu, command))
                return found;
        }
    }
    return nullptr;
}

QAction* SearchWidget(QWidget* widget, int command) {
    if (widget == nullptr || IsDestroying(widget))
        return nullptr;
    // A shown but disabled form is not searched itself; the search moves to its KvasiModalDialogOf
    // widget, and a null one ends it at the check above.
    if (IsIdentifier(widget, "TKvBasisForm") && !widget->isHidden() && !widget->isEnabled())
        return SearchWidget(KvasiModalDialogOf(widget), command);
    if (widget->isHidden() || !widget->isEnabled())
        return nullptr;
    for (QObject* child : widget->children()) {
        if (auto* action = qobject_cast<QAction*>(child); action != nullptr && HasCommand(action, command))
            return action;
        // Menus go to SearchMenu because a closed popup menu counts as hidden, and SearchWidget
        // would turn it away.
        if (qobject_cast<QMenu*>(child) != nullptr || qobject_cast<QMenuBar*>(child) != nullptr) {
            if (QAction* found = SearchMenu(static_cast<QWidget*>(child), command))
                return found;
        } else if (IsWindowed(child)) {
            if (QAction* found = SearchWidget(static_cast<QWidget*>(child), command))
                return found;
        }
    }
    return nullptr;
}

} // namespace

bool ExecuteMenuItem(QAction* item) {
    const bool open = PathOpen(item);
    if (open && PerformOnHostMainForm(KV_HANDLEMENUITEM, 0, ToParam(item)) == 0)
        ExeShortCut(item);
    return open;
}

bool FindShortCutItem(QAction* item, int virtualKey, bool alt, bool ctrl, bool shift) {
    if (!item->isEnabled() || !item->isVisible())
        return false;
    const QKeySequence shortCut = item->shortcut();
    if (!shortCut.isEmpty()) {
        const QKeyCombination combination = shortCut[0];
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (VirtualKeyOf(combination.key()) == virtualKey && alt == modifiers.testFlag(Qt::AltModifier) &&
            ctrl == modifiers.testFlag(Qt::ControlModifier) &&
            shift == modifiers.testFlag(Qt::ShiftModifier)) {
            // The result is not passed on: a match ends the search and reports true even when a
            // closed parent kept the item from running.
            ExecuteMenuItem(item);
            return true;
        }
    }
    if (QMenu* submenu = item->menu()) {
        for (QAction* sub : submenu->actions()) {
            if (FindShortCutItem(sub, virtualKey, alt, ctrl, shift))
                return true;
        }
    }
    return false;
}

bool PopupMenuShortCut(QMenu* menu, int virtualKey, int shiftBits) {
    if (menu == nullptr)
        return false;
    for (QAction* item : menu->actions()) {
        if (FindShortCutItem(item, virtualKey, (shiftBits & KvShiftAlt) != 0, (shiftBits & KvShiftCtrl) != 0,
                             (shiftBits & KvShiftShift) != 0))
            return true;
    }
    return false;
}

QAction* FindMenuItemByCommand(int command) {
    if (QAction* found = SearchWidget(ApplicationMainForm(), command))
        return found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == ApplicationMainForm() || window->objectName().isEmpty())
            continue;
        if (QAction* found = SearchWidget(window, command))
            return found;
    }
    return nullptr;
}

bool ShowControlPopup(QWidget* control, QPoint screenPoint, QObject* popupComponent) {
    // The walk stops after the first window, so the owner of a dialog is not asked.
    for (QWidget* w = control; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (CPerform(w, KV_POPUPMENU, PackScreenPoint(screenPoint), ToParam(popupComponent)) != 0)
            return true;
    }
    return false;
}

} // namespace kv
