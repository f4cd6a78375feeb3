// CWndProc: the first step of every suite control's event handling, on Qt's events. The
// framework's filter calls it before the control sees the event; true means the event is
// swallowed. Each function does nothing for a control being destroyed.
#pragma once

#include <QKeyEvent>
#include <QWidget>

namespace kv {

// A left press or double click, or a right press, on the control, before Qt moves the focus:
// swallowed when the current control (another one) may not be left for it. The left button also
// counts an explicit focus change by the veto's handler as a refusal; a custom panel and the
// buttons of a message box are never swallowed. After a right press that is not swallowed a
// grid takes the focus.
bool CWndProcMousePress(QWidget* control, Qt::MouseButton button);

// The right button's release: the control's popup menu (its grid's for an in-cell editor) at the
// mouse. Swallowed when a menu showed, for every windowed control that is no form, and for a
// grid while another control is current.
bool CWndProcRightButtonUp(QWidget* control, QPoint globalPos);

// A key press while the focus is in the control (receiver: the widget with Qt's focus). The
// context-menu key alone is dropped; otherwise the control's form (the form itself when the key
// reached a form) may take the key (KV_FORMKEY), then the clipboard shortcuts and the arrow walk
// among buttons. A key replaced by another is consumed and the other posted. The characters of
// Ctrl+C, V, X and Z never reach the control; neither do Enter and Escape as characters in a form:
// the control's own key handling gets them, and Escape posts an undo to it.
bool CWndProcKeyPress(QWidget* control, QWidget* receiver, QKeyEvent* event);

// The control was shown or hidden by its own visibility: KV_VISIBLECHANGED to it and inside it.
void CWndProcVisibilityChanged(QWidget* control);

// The control's enabled state changed: KV_UPDATEDISABLED (Qt tells every widget inside it in
// turn). A control that lost the focus by being disabled passes it on by tab order, backwards
// while Shift is held.
void CWndProcEnabledChanged(QWidget* control, bool lostFocusByDisabling);

} // namespace kv
