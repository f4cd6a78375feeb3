// Cut, copy and paste entries of a menu enabled as the current control can do them.
#pragma once

class QAction;

namespace kv {

class TKvPopupMenu;

// The entry's help context picks the question to the current control (the grid for its in-cell
// editor): 232 cut (KV_CANCUT), 233 copy (KV_CANCOPY), 234 paste (KV_CANPASTE). The entry is
// enabled when there is a current control and it answers non-zero. Other entries stay as they are.
void UpdateEditMenuItem(QAction* item);
// UpdateEditMenuItem for every entry of the menu, in order; forms call it from OnPopup.
void UpdateEditMenu(TKvPopupMenu* menu);

} // namespace kv
