// A program's windows opened one after the other as its user opens them, each pictured at its own
// size and layout-checked: the census of a program's window and dialog classes.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "framework/testing/layout_check.h"

namespace kvtest {

struct WindowCase {
    // The class the window is of (or derives from).
    const char* className;
    std::string picture;
    // A modal form is caught as it shows, pictured and closed with Cancel, and open answers
    // nothing; otherwise open answers the window it showed, which is closed after its picture
    // unless keepOpen.
    bool modal;
    std::function<QWidget*()> open;
    LayoutExceptions allowed = {};
    bool keepOpen = false;
};

// The case of a modal form that open shows.
WindowCase ModalWindow(const char* className, std::string picture, std::function<void()> open);

// Each case in turn: the window of its class opened, pictured into folder and checked.
void CheckEveryWindow(const std::vector<WindowCase>& cases, const std::string& folder);

} // namespace kvtest
