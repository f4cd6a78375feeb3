// Tab moves through nested containers by the framework's tab order, and the arrow-key walk among
// buttons and check and radio boxes.
#pragma once

#include <QWidget>

#include "framework/controls/framework_messages.h"

namespace kv {

// A control's tab order among its siblings: the "TabOrder" property when set, else its place
// among its parent's child widgets. TabStop: Qt's focus policy takes the Tab key.
int TabOrder(const QWidget* control);
void SetTabOrder(QWidget* control, int tabOrder);
bool TabStop(const QWidget* control);

// The direction of the last tab move begun by FocusNextControl (true forward).
bool TabForward();

// A tab move from control: nothing when the current control may not be left; otherwise the
// container of the control (the grid's parent for an in-cell editor) is sent KV_FOCUSNEXT or
// KV_FOCUSPREV with the control's tab order, and a page book passes the move into or past the
// form of its active page.
void FocusNextControl(QWidget* control, bool forward);

// Among the container's windowed children that take part in tab moves (TabStop, or a container:
// KV_FOCUSENTRY non-zero) and pass the radio rule (an unselected TKvRadioButton is skipped while
// a selected one of the same container is enabled, visible and a tab stop): forward the one with
// the smallest tab order above tabOrder, backward the one with the largest below; the earlier
// child on equal orders. tabOrder becomes the found child's; nullptr when none.
QWidget* FindNextTabControl(QWidget* container, int& tabOrder, bool forward);
// The windowed child with exactly that tab order, or nullptr.
QWidget* FindTabOrderControl(QWidget* container, int tabOrder);

// Takes part in tab moves: windowed, and KV_FOCUSENTRY 1, or 0 with the control enabled and
// visible and its parent TabFocusable.
bool TabFocusable(QWidget* control);

// How containers answer the tab protocol (the custom panel; forms and page books follow it).
// At its end a panel's move leaves it for its parent; a form's move wraps around.
enum class TContainerEnd { LeaveToParent, WrapAround };

// KV_FOCUSENTRY: what a hosted form answers; else 1 when a windowed child answers 1 or answers 0
// while visible and enabled; else -1.
KvParam ContainerFocusEntry(QWidget* container);
// KV_FOCUSNEXT (tabOrder -1: from the start) and KV_FOCUSPREV (9999: from the end); ignored while
// FocusDone is set.
void ContainerFocusNext(QWidget* container, int tabOrder, TContainerEnd end);
void ContainerFocusPrev(QWidget* container, int tabOrder, TContainerEnd end);

// Left, Up, Right and Down (virtual keys) on a TKvButton or TKvRCBox go to the sibling button or
// box before or after it in tab order, cyclically; the key becomes 0. Nothing happens, and the
// key stays, when the current control may not be left.
void ArrowKeyNavigate(int& key, QWidget* control);

} // namespace kv
