// Takes back a program end that the code under test asked for outside the application's own loop.
#pragma once

namespace kvtest {

// QCoreApplication::exit outside QCoreApplication::exec stays pending: every event loop started
// afterwards (a modal form's, a nested wait's) returns at once, so the next test's dialogs never
// run. Made at the start of a test, it clears such a pending end when it goes out of scope.
class PendingExitReset {
public:
    PendingExitReset() = default;
    PendingExitReset(const PendingExitReset&) = delete;
    PendingExitReset& operator=(const PendingExitReset&) = delete;
    ~PendingExitReset();
};

// True while an end of the program is pending: a new event loop would return at once.
bool ExitPending();

} // namespace kvtest
