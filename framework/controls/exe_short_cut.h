// Executes a button, check or radio box, label or menu item as if the user had clicked it.
#pragma once

#include <QObject>

namespace kv {

// A TKvButton is focused and then clicked by a posted KV_CLICK (after the current message); a
// TKvRCBox is focused and clicked at once; a TKvLabel focuses its FocusControl; a menu item
// clicks. Buttons, boxes and labels act only when the current control may be left for them.
void ExeShortCut(QObject* component);

} // namespace kv
