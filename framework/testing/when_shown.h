// Answers a window that the code under test shows in a modal loop, so that the test goes on.
#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

namespace kvtest {

// How long WhenShown waits, by default, for its window to show and then to close: far more than
// any window needs on a loaded machine, well inside a test's time limit.
inline constexpr std::chrono::milliseconds WhenShownLimit{10000};

// Runs answer on the first visible, initialised and active form of the named class as soon as it
// is shown (looked for from the event loop, so also while a modal loop runs). When no such form shows
// before the limit has passed, or the form is still open that long after the answer, the test
// fails naming the class, and the modal loop that runs is ended with Cancel, so that the test
// returns. A watch outliving the test that started it is dropped.
void WhenShown(const char* className, std::function<void(QWidget* window)> answer,
               std::chrono::milliseconds limit = WhenShownLimit);

} // namespace kvtest
