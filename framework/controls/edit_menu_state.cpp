// The edit entries' state, asked of the current control.
#include "framework/controls/edit_menu_state.h"

#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_popup_menu.h"

namespace kv {

namespace {

// The question of an edit entry's help context; 0 for any other entry.
int EditQuestion(const QAction* item) {
    const auto* kvItem = qobject_cast<const TKvMenuItem*>(item);
    switch (kvItem != nullptr ? kvItem->HelpContext() : 0u) {
    case 232:
        return KV_CANCUT;
    case 233:
        return KV_CANCOPY;
    case 234:
        return KV_CANPASTE;
    default:
        return 0;
    }
}

} // namespace

void UpdateEditMenuItem(QAction* item) {
    const int question = item != nullptr ? EditQuestion(item) : 0;
    if (question == 0)
        return;
    QWidget* control = CurrentGridOrControl();
    item->setEnabled(control != nullptr && CPerform(control, question) != 0);
}

void UpdateEditMenu(TKvPopupMenu* menu) {
    if (menu == nullptr)
        return;
    for (QAction* item : menu->actions())
        UpdateEditMenuItem(item);
}

} // namespace kv
