// The windows a program can show, each opened as its user opens it (or made with representative
// data where no test reaches the moment it shows), pictured at its own size and layout-checked: a
// table of cases, one a window, that a program's test runs in one go.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "framework/testing/layout_check.h"

namespace kvtest {

// Hands a window that is up to the check, which pictures it.
using WindowCheck = std::function<void(QWidget* window)>;

struct WindowCase {
    std::string picture;
    // Opens the window, calls check once it is up, then closes it.
    std::function<void(const WindowCheck& check)> open;
    LayoutExceptions allowed = {};
};

// A modal suite form of the class, or a modal plain dialog, that open shows: caught as it shows,
// pictured, and closed with Cancel (the form) or rejected (the dialog).
WindowCase ModalWindow(const char* className, std::string picture, std::function<void()> open);
WindowCase ModalDialog(const char* className, std::string picture, std::function<void()> open);

// A modeless window of the class that open returns; closed after its picture unless kept open (a
// page inside a main form, left where the form shows it).
enum class TAfterPicture { Close, KeepOpen };
WindowCase ModelessWindow(const char* className, std::string picture, std::function<QWidget*()> open,
                          TAfterPicture after = TAfterPicture::Close);

// Shows a window a case makes itself (one the program shows at a moment a test does not reach); the
// window frees itself once the case has closed it.
QWidget* ShowMade(QWidget* window);

// When a suite form of the class shows, act runs in it, and then it is closed with Cancel: the way
// through a window to the one a case pictures.
void Inside(const char* className, std::function<void(QWidget*)> act);

// Runs each case: the window, shown at its own size, is checked and pictured into folder. A case
// that never hands its window to the check fails.
void CheckEachWindow(const std::vector<WindowCase>& cases, const std::string& folder);

} // namespace kvtest
