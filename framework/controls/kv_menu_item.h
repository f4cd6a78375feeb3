// The suite's menu item: a QAction with the menu command number, group index, help context and
// OnClick of the suite's menus, and the climbs through the menu tree the framework needs.
#pragma once

#include <QAction>
#include <QKeySequence>

#include <cstdint>
#include <functional>

namespace kv {

class TKvPopupMenu;

// A submenu hangs below an item through QAction::setMenu, so that the item is the submenu's
// parent item. The properties are Qt properties, which the framework also reads on plain
// QActions (a missing one reads 0).
class TKvMenuItem : public QAction {
    Q_OBJECT
    Q_PROPERTY(int Command READ Command)
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_PROPERTY(uint HelpContext READ HelpContext WRITE SetHelpContext)

public:
    explicit TKvMenuItem(const QString& caption = QString(), QObject* parent = nullptr);

    // The next number of the module's pool of menu command numbers, taken at creation.
    int Command() const { return command_; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { groupIndex_ = value; }
    uint HelpContext() const { return helpContext_; }
    void SetHelpContext(uint value) { helpContext_ = value; }
    // Shown in the menu; the framework runs it (PopupMenuShortCut, the main form's key routing),
    // Qt only while the menu itself is open.
    void SetShortCut(const QKeySequence& shortCut);
    // The hint shown while the mouse rests on the item.
    void SetHint(const QString& hint) { setStatusTip(hint); }

    std::function<void(QObject* sender)> OnClick;

    // As a click by the user, when the item is enabled: a checkable item toggles; an item of a
    // popup menu then goes through the popup menu's click handling (HandlePopupMenuClick), any
    // other item runs OnClick plainly.
    void Click();

private:
    void Chosen();
    void Run();

    int command_;
    int groupIndex_ = 0;
    uint helpContext_ = 0;
};

// The group index of any menu item (0 without one).
int MenuGroupIndex(const QAction* item);
// The item whose submenu holds item; nullptr for a top-level item of a menu or menu bar.
QAction* ParentMenuItem(const QAction* item);
// The popup menu at the root of the item's menu tree; nullptr for a main-menu item.
TKvPopupMenu* OwningPopupMenu(const QAction* item);
// The first non-zero help context from the item up through its parent items (0 when none).
std::uint32_t MenuItemHelpContext(const QAction* item);

} // namespace kv
