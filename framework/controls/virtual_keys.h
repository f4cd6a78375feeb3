// The key numbers of the framework's messages (KV_MAINKEY, KV_FORMKEY, KV_SHORTCUT): the virtual
// key codes the suite's forms and modules exchange, converted from and to Qt's keys.
#pragma once

#include <QKeyEvent>

namespace kv {

enum TVirtualKey : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_APPS = 93,
    VK_F1 = 112,
    VK_F3 = 114,
    VK_F4 = 115,
    VK_F5 = 116,
    VK_F7 = 118,
    VK_F8 = 119,
    VK_F9 = 120,
    VK_F10 = 121,
    VK_F11 = 122,
    VK_F12 = 123,
};

// The virtual key of a Qt key ('A'..'Z' and '0'..'9' for letters and digits, Enter of the keypad
// and of the main keyboard both VK_RETURN, Backtab VK_TAB); 0 for a key without one.
int VirtualKeyOf(int qtKey);
// The Qt key of a virtual key; 0 for one without.
int QtKeyOf(int virtualKey);

// The shift bits (KvShiftCtrl, KvShiftShift, KvShiftAlt) of Qt's modifiers.
int ShiftBitsOf(Qt::KeyboardModifiers modifiers);

} // namespace kv
