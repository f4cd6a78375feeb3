// The menu's answer to an exception that reached the event loop: a non-fatal error is a warning
// and the menu goes on; anything else is shown as an error and ends the menu.
#pragma once

#include <exception>

namespace kv {

// Shows the error; true when the menu goes on (a non-fatal error, or the silent abort).
bool ShowMenuException(std::exception_ptr error);

// Makes ShowMenuException the application's handler; an error that ends the menu ends its event
// loop with code 1 (before the loop runs, the process ends at once).
void InstallMenuExceptionHandler();

} // namespace kv
