// Running menu items the way a click would: shortcut search in popup menus, the check of an
// item's path, the look-up by command number, and showing a control's popup menu.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QWidget>

namespace kv {

// Lets the popup menu prepare its items (OnPopup, not guarded), then answers whether the item
// and every parent item are enabled and visible; when so, and the host's main form does not take
// the item (KV_HANDLEMENUITEM answers 0), clicks it (ExeShortCut).
bool ExecuteMenuItem(QAction* item);

// The item, or the first of its enabled, visible sub-items at any depth, whose shortcut is the
// virtual key with exactly these modifiers; that item is executed. A disabled or hidden item is
// not searched below.
bool FindShortCutItem(QAction* item, int virtualKey, bool alt, bool ctrl, bool shift);
// The same over the top-level items of a menu (shift bits 1 Ctrl, 2 Shift, 4 Alt); false for
// nullptr. Every suite control and form answers KV_SHORTCUT with it for its popup menu.
bool PopupMenuShortCut(QMenu* menu, int virtualKey, int shiftBits);

// The menu item with that command number, searched in the main form and then in every named
// window; nullptr when none.
QAction* FindMenuItemByCommand(int command);

// KV_POPUPMENU (screen point, popup component) to the control and then to each widget it lies in
// until one answers non-zero; false when none shows a menu.
bool ShowControlPopup(QWidget* control, QPoint screenPoint, QObject* popupComponent);

} // namespace kv
