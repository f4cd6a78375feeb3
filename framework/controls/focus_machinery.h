// The framework's own focus on top of Qt's: the focus window, the current control, the leave
// veto (KV_CANEXIT) and CSetFocus. In a hosted module the focus state lives in the host.
#pragma once

#include <QWidget>

namespace kv {

// The control of a widget: the widget itself, or the control it is a focus proxy of or whose
// focus it hands on (the edit inside a spin box stands for the spin box). nullptr for nullptr, for a widget
// in a window that is no suite form (a foreign dialog) and for one being destroyed.
QWidget* FindWinControl(QWidget* widget);
// The same, asked of the host's main form in a hosted module.
QWidget* HostFindWinControl(QWidget* widget);

// Reports that a suite control got the focus; the focus change runs in the host.
bool SetFocusWindow(QWidget* widget);
// The focus window recorded in the host.
QWidget* FocusWindow();

// The host's side, called by its main form (TKvHostServices): the recorded focus window, and the
// focus change: the new current control gets KV_SAVEDATA, the control it replaces in its form
// KV_EXIT and it KV_ENTER, its form (and the forms around a child form) remember it, and the form
// hears KV_CONTROLFOCUSED. A widget of no suite form, or one outside the open quasi-modal dialog,
// leaves the current control as it is.
QWidget* RecordedFocusWindow();
void FocusWindowChanged(QWidget* widget);

// The control of the focus window; nullptr when there is none.
QWidget* CurrentControl();
// The current control, or the grid whose in-cell editor it is.
QWidget* CurrentGridOrControl();
// The form's current control (TKvControl::FormCurrentControl); nullptr for no suite form.
QWidget* FormCurrentControl(const QWidget* form);

// Whether the focus may go from the current control to target (nullptr: anywhere). True without a
// current control, for the current control itself and for a TKvFocusOneLevelDown; otherwise the
// current control's answer to KV_CANEXIT (target in WParam) is 0. FocusDone is as before.
bool CanLeaveCurrent(QWidget* target);

// Windowed, enabled, shown on the screen and not being destroyed.
bool CanFocusControl(const QWidget* control);

// Moves the focus to control when doIt (and CanFocusControl holds and no menu is open) and answers
// whether it could take the focus; asks no veto, which callers ask first. A page book passes the
// focus to its page's form while FocusIntoPage is set, a form is sent KV_FOCUSFORM, any other
// control is focused by ControlSetFocus. With doIt: whether the control now has the focus
// (HasWindowFocus).
bool CSetFocus(QWidget* control, bool doIt);
// The control has Qt's focus, or is the focus of its window that is not active yet.
bool HasWindowFocus(const QWidget* control);

// The SetFocus of a suite control: FocusDone, the focus change, then Qt's focus, unless a
// handler of the change has put the focus elsewhere. A foreign widget only gets Qt's focus.
void ControlSetFocus(QWidget* control);

} // namespace kv
