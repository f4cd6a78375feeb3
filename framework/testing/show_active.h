// Shows a test's window and waits until the window system has made it active, so that Qt's focus
// works in it.
#pragma once

#include <QWidget>

#include <chrono>

namespace kvtest {

// Waits up to limit (a loaded machine activates late); a window still not active then fails the
// test, naming it.
void ShowAndWaitActive(QWidget* window, std::chrono::milliseconds limit = std::chrono::milliseconds{10000});

} // namespace kvtest
