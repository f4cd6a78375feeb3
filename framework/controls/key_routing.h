// The application's key routing: what the framework does with a key before any control sees it
// (Tab, F7 and F8, keypad Enter, keys with Ctrl, Shift or Alt for the main form, the context-menu
// key, the function keys of the main form).
#pragma once

#include <QKeyEvent>
#include <QWidget>

namespace kv {

// Called for every key press in a suite window, before the control's CWndProc; true when the key
// was handled here. A current control in another window than the receiver's counts as none.
// - Tab and Shift+Tab with a current control: the framework's tab move.
// - F7 alone becomes Page Up and F8 alone Page Down: consumed, the new key posted.
// - Enter of the keypad with a current control that is no grid: tab move, backwards with Shift.
// - A key with Ctrl, Shift or Alt: KV_MAINKEY to the host's main form, handled when it answers
//   non-zero; without a main form, Alt runs the accelerators of the current control's window.
// - The context-menu key alone: KV_MAINKEY F10 with Shift (the main form opens the popup menu).
// - F11 alone: the property sheet's key (FrameworkHooks().propertySheetKey), when set.
// - F3, F5, F9, F11, F12 alone: KV_MAINKEY without shift bits.
bool RouteApplicationKey(QWidget* receiver, QKeyEvent* event);

} // namespace kv
