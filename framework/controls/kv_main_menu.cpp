// The suite's main menu, with the merging of a form's menu by group index.
#include "framework/controls/kv_main_menu.h"

#include <algorithm>

#include "framework/controls/kv_menu_item.h"

namespace kv {

// Shows another menu's items among the bar's own and later puts the own ones back. The actions are
// only added and removed, so they stay with their owners, and Merge notes the own items for
// Unmerge.
TKvMainMenu::TKvMainMenu(QWidget* parent) : QMenuBar(parent) {}

void TKvMainMenu::Merge(TKvMainMenu* menu) {
    if (menu == nullptr || menu == merged_ || menu == this)
        return;
    if (merged_ != nullptr)
        Unmerge(merged_);
    // Noted after the earlier menu is unmerged, so that the list holds only the bar's own items.
    ownItems_.clear();
    for (QAction* item : actions())
        ownItems_.append(item);
    merged_ = menu;

    const QList<QAction*> mergedItems = menu->actions();
    QList<QAction*> items;
    for (QAction* own : actions()) {
        const bool replaced = std::any_of(mergedItems.begin(), mergedItems.end(), [&](const QAction* m) {
            return MenuGroupIndex(m) == MenuGroupIndex(own);
        });
        if (!replaced)
            items.append(own);
    }
    for (QAction* item : mergedItems) {
        // Inserts before the first higher index, so equal indexes keep their order: 2 goes into 1,
        // 2, 5 just before 5.
        const auto after = std::find_if(items.begin(), items.end(), [&](const QAction* a) {
            return MenuGroupIndex(a) > MenuGroupIndex(item);
        });
        items.insert(after, item);
    }
    Show(items);
}

void TKvMainMenu::Unmerge(TKvMainMenu* menu) {
    if (menu == nullptr || menu != merged_)
        return;
    QList<QAction*> items;
    for (const QPointer<QAction>& own : ownItems_) {
        // An own item deleted during the merge has become null and is skipped.
        if (own != nullptr)
            items.append(own);
    }
    merged_ = nullptr;
    ownItems_.clear();
    Show(items);
}

void TKvMainMenu::Show(const QList<QAction*>& items) {
    // Remove, not clear(): clear() would delete items the bar owns.
    for (QAction* item : actions())
        removeAction(item);
    addActions(items);
}

} // namespace kv
