// Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z on the current control, done by the framework at key-down.
#include "framework/controls/clipboard_shortcuts.h"

#include <QApplication>
#include <QClipboard>
#include <QMetaObject>
#include <QWidget>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_messages.h"

namespace kv {

namespace {

// Clearing comes before the slot, so a copy or cut that puts nothing on the clipboard leaves it
// empty. The direct connection makes the slot finish before the focus is set again, which happens
// even when no slot was found.
void RunOnCurrent(const char* slot, bool clearFirst) {
    QWidget* control = CurrentControl();
    if (control == nullptr)
        return;
    if (clearFirst)
        QApplication::clipboard()->clear();
    InvokeEditCommand(control, slot, Qt::DirectConnection);
    CSetFocus(control, true);
}

} // namespace

// The lookup needs the full signature, such as "copy()", while invokeMethod takes the bare name.
// The walk stops at the first widget that has the slot. With a queued type, true says only that
// the call was posted.
bool InvokeEditCommand(QWidget* widget, const char* slot, Qt::ConnectionType type) {
    const QByteArray signature = QByteArray(slot) + "()";
    for (QWidget* target = widget; target != nullptr; target = target->focusProxy()) {
        if (target->metaObject()->indexOfMethod(signature.constData()) >= 0)
            return QMetaObject::invokeMethod(target, slot, type);
    }
    return false;
}

// Only the Ctrl bit is tested, so other modifiers held with it make no difference. Keys not listed
// return early and keep their value for later handling.
void ClipboardShortCut(int& key, int shiftBits) {
    if ((shiftBits & KvShiftCtrl) == 0)
        return;
    switch (key) {
    case 'C':
        CopyCurrent();
        break;
    case 'V':
        PasteCurrent();
        break;
    case 'X':
        CutCurrent();
        break;
    case 'Z':
        UndoCurrent();
        break;
    default:
        return;
    }
    key = 0;
}

void CopyCurrent() {
    RunOnCurrent("copy", true);
}
void CutCurrent() {
    RunOnCurrent("cut", true);
}
void PasteCurrent() {
    RunOnCurrent("paste", false);
}
void UndoCurrent() {
    RunOnCurrent("undo", false);
}

} // namespace kv
