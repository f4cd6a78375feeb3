// Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z on the current control, done by the framework at key-down.
#pragma once

#include <QWidget>

namespace kv {

// With Ctrl held (shift bits): C copies, V pastes, X cuts, Z undoes on the current control, and
// the virtual key becomes 0.
void ClipboardShortCut(int& key, int shiftBits);

// On the current control (nothing without one): copy and cut clear the clipboard first; then the
// control's copy, cut, paste or undo slot runs (QLineEdit's and QTextEdit's have them; suite edits
// inherit or provide them) and the focus is put back on the control.
void CopyCurrent();
void CutCurrent();
void PasteCurrent();
void UndoCurrent();

// Runs an edit command slot ("copy", "cut", "paste", "undo") on the widget, or on the widget its
// focus goes to when it has none (the edit inside a spin box). False when none has the slot.
bool InvokeEditCommand(QWidget* widget, const char* slot, Qt::ConnectionType type);

} // namespace kv
