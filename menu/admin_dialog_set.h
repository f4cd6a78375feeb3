// The administration dialogs the start dialog's buttons open, as the menu program wires them.
#pragma once

#include "menu/admin_dialogs.h"

namespace kv {

TAdminDialogs MenuAdminDialogs();

} // namespace kv
