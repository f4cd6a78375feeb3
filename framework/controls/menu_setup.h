// The Setup menu's requests to the menu program: its Administration dialog for the menu setup
// level and the member; a change of user from inside a module is refused.
#pragma once

namespace kv {

// The setup database is closed first, then the main form asks the menu program; true only when
// the main form answers that it did (a positive answer; no main form gives false).
bool MenuSetupLevel();
bool MenuSetupMember();
// Shows why a user cannot be changed from inside a module; always false.
bool MenuSetupUser();

} // namespace kv
