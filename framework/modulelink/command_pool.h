// The module's pool of menu command numbers: each new menu item takes the next one.
#pragma once

namespace kv {

// The next number of the pool; the first is 1.
int TakeMenuCommand();
// Moves the pool on by count numbers (DLLUpdateCommandPool), so that the module's new menu items
// take numbers the host's do not use.
void AdvanceMenuCommandPool(int count);

} // namespace kv
