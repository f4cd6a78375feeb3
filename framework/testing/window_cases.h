// A program's windows opened one after the other as its user opens them, each pictured at its own
// size and layout-checked: the census of a program's window and dialog classes.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "framework/testing/layout_check.h"

namespace kvtest {

// How a case's window shows. A modal one is caught as it shows, pictured and closed with Cancel
// (a suite form) or rejected (a plain dialog), and open answers nothing; a modeless one is
// answered by open and closed after its picture unless the case keeps it open.
enum class TShowing { ModalForm, ModalDialog, Modeless };

struct WindowCase {
    // The class the window is of (or derives from).
    const char* className;
    std::string picture;
    TShowing showing;
    std::function<QWidget*()> open;
    LayoutExceptions allowed = {};
    bool keepOpen = false;
};

// The case of a modal suite form, or of a modal plain dialog, that open shows.
WindowCase ModalWindow(const char* className, std::string picture, std::function<void()> open);
WindowCase ModalDialog(const char* className, std::string picture, std::function<void()> open);

// Shows a window a case makes itself (one the program shows at a moment a test does not reach); the
// window frees itself once the case has closed it.
QWidget* ShowMade(QWidget* window);

// When a suite form of the class shows, act runs in it, and then it is closed with Cancel: the way
// through a window to the one a case pictures.
void Inside(const char* className, std::function<void(QWidget*)> act);

// Each case in turn: the window of its class opened, pictured into folder and checked.
void CheckEveryWindow(const std::vector<WindowCase>& cases, const std::string& folder);

} // namespace kvtest
