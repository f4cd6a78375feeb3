// The key numbers of the framework's messages, converted from and to Qt's keys.
#include "framework/controls/virtual_keys.h"

#include <array>
#include <utility>

#include "framework/controls/framework_messages.h"

namespace kv {

namespace {

// First match wins in both directions: VK_RETURN is Qt's Return, VK_TAB Qt's Tab.
constexpr std::array<std::pair<int, int>, 21> NamedKeys = {{
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},         {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},      {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Menu, VK_APPS},      {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Backtab, VK_TAB},
}};

} // namespace

int VirtualKeyOf(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // Qt's letters and digits are their upper-case ASCII codes, as the virtual keys
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + (qtKey - Qt::Key_F1);
    for (const auto& [qt, vk] : NamedKeys) {
        if (qt == qtKey)
            return vk;
    }
    return 0;
}

int QtKeyOf(int virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return virtualKey;
    if (virtualKey >= VK_F1 && virtualKey <= VK_F1 + 23)
        return Qt::Key_F1 + (virtualKey - VK_F1);
    for (const auto& [qt, vk] : NamedKeys) {
        if (vk == virtualKey)
            return qt;
    }
    return 0;
}

int ShiftBitsOf(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ControlModifier ? KvShiftCtrl : 0) |
           (modifiers & Qt::ShiftModifier ? KvShiftShift : 0) |
           (modifiers & Qt::AltModifier ? KvShiftAlt : 0);
}

} // namespace kv
