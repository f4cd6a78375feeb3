// The windows a program can show, each made with representative data and layout-checked: a table
// of cases, one a window, that a program's test runs in one go.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "framework/testing/layout_check.h"

namespace kvtest {

// Hands a window that is up to the check, which pictures it; the case closes it afterwards.
using WindowCheck = std::function<void(QWidget* window)>;

struct WindowCase {
    std::string picture;
    // Opens the window as the program does (or makes and shows it), calls check once it is up,
    // then closes it.
    std::function<void(const WindowCheck& check)> open;
    LayoutExceptions allowed = {};
};

// Runs each case: the window, shown at its own size, is checked and pictured into folder. A case
// that never hands its window to the check fails.
void CheckEachWindow(const std::vector<WindowCase>& cases, const std::string& folder);

} // namespace kvtest
