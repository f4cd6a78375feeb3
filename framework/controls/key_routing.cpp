// The application's key routing before any control sees a key.
#include "framework/controls/key_routing.h"

#include <QCoreApplication>

#include "framework/controls/accelerators.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/tab_navigation.h"
#include "framework/controls/virtual_keys.h"

namespace kv {

namespace {

bool IsModifierKey(int qtKey) {
    return qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Alt ||
           qtKey == Qt::Key_Meta || qtKey == Qt::Key_AltGr;
}

void PostKey(QWidget* receiver, Qt::Key key) {
    QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

bool MainKey(int virtualKey, int shiftBits) {
    return PerformOnHostMainForm(KV_MAINKEY, virtualKey, shiftBits) != 0;
}

} // namespace

bool RouteApplicationKey(QWidget* receiver, QKeyEvent* event) {
    const int qtKey = event->key();
    if (IsModifierKey(qtKey))
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int shiftBits = ShiftBitsOf(modifiers);
    const int virtualKey = VirtualKeyOf(qtKey);
    // The current control of the form behind a modal box is not the one the key is for.
    QWidget* current = CurrentControl();
    if (current != nullptr && current->window() != receiver->window())
        current = nullptr;

    if ((qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab) && (shiftBits & (KvShiftCtrl | KvShiftAlt)) == 0) {
        if (current == nullptr)
            return false;
        const bool forward = qtKey == Qt::Key_Tab && shiftBits == 0;
        // From an open cell editor Tab writes the cell and goes to the next one, as the keypad's
        // Enter does; moving the focus would stop on the grid with the value unwritten. A refused
        // value keeps the user in the cell (its box was shown); past the grid's last cell the
        // focus goes on to the next control. The key's own control tells whether it comes from a
        // cell editor: under a main form the current control is the grid, not its editor.
        QWidget* keyControl = FindWinControl(receiver);
        QWidget* grid = FromParam<QWidget>(CPerform(keyControl, KV_GETGRID));
        if (grid != nullptr && grid != keyControl) {
            if (CPerform(grid, KV_GRIDACCEPTCELL) != 0 &&
                CPerform(grid, forward ? KV_GRIDRIGHT : KV_GRIDLEFT) == 0)
                FocusNextControl(grid, forward);
            return true;
        }
        FocusNextControl(current, forward);
        return true;
    }
    if (qtKey == Qt::Key_Return && (shiftBits & (KvShiftCtrl | KvShiftAlt)) == 0) {
        // Return of the main keyboard writes an open cell editor's value and stays in the cell
        // (a refused value shows its box); the key then goes on as before, to the form's default
        // button.
        QWidget* keyControl = FindWinControl(receiver);
        QWidget* grid = FromParam<QWidget>(CPerform(keyControl, KV_GETGRID));
        if (grid != nullptr && grid != keyControl)
            CPerform(grid, KV_GRIDACCEPTCELL);
    }
    if ((qtKey == Qt::Key_F7 || qtKey == Qt::Key_F8) && shiftBits == 0) {
        PostKey(receiver, qtKey == Qt::Key_F7 ? Qt::Key_PageUp : Qt::Key_PageDown);
        return true;
    }
    if (qtKey == Qt::Key_Enter && current != nullptr && CPerform(current, KV_GETGRID) == 0) {
        FocusNextControl(current, (shiftBits & KvShiftShift) == 0);
        return true;
    }
    if (shiftBits != 0 && virtualKey != 0) {
        if (HostMainForm() != nullptr)
            return MainKey(virtualKey, shiftBits);
        return (shiftBits & KvShiftAlt) != 0 && current != nullptr &&
               HandleAccelKey(HostForm(current), virtualKey);
    }
    if (qtKey == Qt::Key_Menu) {
        MainKey(VK_F10, KvShiftShift);
        return true;
    }
    if (qtKey == Qt::Key_F11 && FrameworkHooks().propertySheetKey && FrameworkHooks().propertySheetKey())
        return true;
    switch (qtKey) {
    case Qt::Key_F3:
    case Qt::Key_F5:
    case Qt::Key_F9:
    case Qt::Key_F11:
    case Qt::Key_F12:
        return MainKey(virtualKey, 0);
    default:
        return false;
    }
}

} // namespace kv
