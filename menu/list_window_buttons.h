// The buttons "&Luk" and "&Hjælp" of the menu's list windows.
#pragma once

#include <QRect>

namespace kv {

class TKvBasisForm;

// "&Luk" at close (the default and cancel button, closing with OK) and "&Hjælp" 32 pixels below
// it (showing the window's help), each with its help context.
void AddCloseAndHelpButtons(TKvBasisForm& form, const QRect& close, int closeHelpContext, int helpHelpContext);

} // namespace kv
