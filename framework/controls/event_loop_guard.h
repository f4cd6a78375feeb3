// The boundary where Qt calls the framework: an exception never unwinds through Qt's frames, it
// ends the work and goes to the application's exception handler (the forms show it in a box).
#pragma once

#include <exception>
#include <functional>

namespace kv {

// The application's exception handler (FrameworkHooks().applicationException).
void HandleApplicationException(std::exception_ptr error);

// Runs work called from an event or a signal; false when an exception ended it.
bool RunFromEventLoop(const std::function<void()>& work);

// Asks a question from an event (may the form close, may the field be left): an exception that
// ends the question counts as a refusal, not as no opinion.
bool AskFromEventLoop(const std::function<bool()>& question);

} // namespace kv
