// CWndProc: the first step of every suite control's event handling, on Qt's events.
#include "framework/controls/cwnd_proc.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "framework/modulelink/class_identification.h"
#include "framework/controls/clipboard_shortcuts.h"
#include "framework/controls/control_messages.h"
#include "framework/controls/control_tree.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/host_services.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/menu_execution.h"
#include "framework/controls/tab_navigation.h"
#include "framework/controls/virtual_keys.h"

namespace kv {

namespace {

// An in-cell editor stands for its grid.
QWidget* ResolveToGrid(QWidget* control) {
    for (int depth = 0; depth < 8; ++depth) {
        QWidget* grid = FromParam<QWidget>(CPerform(control, KV_GETGRID));
        if (grid == nullptr || grid == control)
            break;
        control = grid;
    }
    return control;
}

bool IsOtherThanCurrent(const QWidget* current, const QWidget* control) {
    return current != nullptr && current != control;
}

bool IsControlCharacterOfShortcut(const QString& text) {
    if (text.size() != 1)
        return false;
    const char16_t c = text.at(0).unicode();
    return c == 3 || c == 22 || c == 24 || c == 26;
}

} // namespace

bool CWndProcMousePress(QWidget* control, Qt::MouseButton button) {
    if (IsDestroying(control))
        return false;
    if (button == Qt::RightButton) {
        control = ResolveToGrid(control);
        QWidget* current = CurrentControl();
        if (IsOtherThanCurrent(current, control) && !(CanLeaveCurrent(nullptr) && CanLeaveCurrent(control)))
            return true;
        if (current != control && IsIdentifier(control, "TKvGrid"))
            CSetFocus(control, true);
        return false;
    }
    if (IsIdentifier(control, "TKvCustomPanel") ||
        (IsIdentifier(control, "TKvButton") && IsIdentifier(OwnerForm(control), "TKvMessageBox")))
        return false;
    SetFocusDone(false);
    control = ResolveToGrid(control);
    QWidget* current = CurrentControl();
    return IsOtherThanCurrent(current, control) &&
           !(CanLeaveCurrent(nullptr) && CanLeaveCurrent(control) && !FocusDone());
}

bool CWndProcRightButtonUp(QWidget* control, QPoint globalPos) {
    if (IsDestroying(control))
        return false;
    control = ResolveToGrid(control);
    if (IsOtherThanCurrent(CurrentControl(), control) && IsIdentifier(control, "TKvGrid"))
        return true;
    const bool shown = ShowControlPopup(control, globalPos, control);
    return shown || (IsWindowed(control) && !IsForm(control));
}

bool CWndProcKeyPress(QWidget* control, QWidget* receiver, QKeyEvent* event) {
    if (IsDestroying(control))
        return false;
    const int original = VirtualKeyOf(event->key());
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int shiftBits = ShiftBitsOf(modifiers);
    // A key that reaches a form itself (none of its controls has the focus) is the form's own. A
    // control shown as a window of its own has no form and answers no KV_FORMKEY.
    QWidget* owner = HasClassNamed(control, "TKvBasisForm") ? control : OwnerForm(control);
    int key = original;
    if (key == VK_APPS && shiftBits == 0) {
        key = 0;
    } else if (key != 0) {
        const KvParam keyData = event->key() == Qt::Key_Enter ? KvKeyDataExtended : 0;
        FormKeyToOwner(owner, key, keyData);
        ClipboardShortCut(key, shiftBits);
        ArrowKeyNavigate(key, control);
    }
    const bool enterOrEscape = (original == VK_RETURN || original == VK_ESCAPE) &&
                               (shiftBits & (KvShiftCtrl | KvShiftAlt)) == 0 && owner != nullptr;
    // Posted after the click of a cancel button that the form may have run for the key.
    if (enterOrEscape && original == VK_ESCAPE)
        InvokeEditCommand(receiver, "undo", Qt::QueuedConnection);
    if (key != original) {
        if (key != 0)
            QCoreApplication::postEvent(receiver, new QKeyEvent(QEvent::KeyPress, QtKeyOf(key), modifiers));
        return true;
    }
    if (IsControlCharacterOfShortcut(event->text()))
        return true;
    if (!enterOrEscape)
        return false;
    // The key-down reaches the control, the character does not, nor does the key travel on to
    // the widgets around it.
    static_cast<QObject*>(receiver)->event(event);
    return true;
}

void CWndProcVisibilityChanged(QWidget* control) {
    if (!IsDestroying(control))
        BroadcastVisibleChanged(control);
}

void CWndProcEnabledChanged(QWidget* control, bool lostFocusByDisabling) {
    if (IsDestroying(control))
        return;
    CPerform(control, KV_UPDATEDISABLED);
    if (lostFocusByDisabling)
        FocusNextControl(control, !QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
}

} // namespace kv
