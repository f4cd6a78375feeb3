// A framework program's answer to an exception that reached the event loop (the menu's, Mendkit's):
// a non-fatal error is a warning and the program goes on; anything else is shown as an error and
// ends the program.
#pragma once

#include <exception>

namespace kv {

// Shows the error; true when the program goes on (a non-fatal error, or the silent abort).
bool ShowProgramException(std::exception_ptr error);

// Makes ShowProgramException the application's handler; an error that ends the program ends its
// event loop with code 1 (before the loop runs, the process ends at once).
void InstallProgramExceptionHandler();

} // namespace kv
