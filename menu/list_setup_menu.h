// The "O&psætning" sub-menu of the menu's list dialogs: the named setups of the list's grid.
#pragma once

class QWidget;

namespace kv {

class TKvBasisForm;
class TKvPopupMenu;

// Adds the sub-menu (choose, edit, save, save as, delete) to popup; its items work on the form's
// setup object and rest while the form has none. The edit item shows the work-block setup of grid.
void AddListSetupMenu(TKvPopupMenu& popup, TKvBasisForm& form, QWidget* grid);

} // namespace kv
