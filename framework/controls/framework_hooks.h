// Where the framework's controls call into parts that stand above them (forms, message boxes,
// help, the recorder): narrow hooks with plain defaults, set by those parts when they start.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "framework/controls/framework_messages.h"

class QAction;
class QEvent;
class QObject;

namespace kv {

struct TFrameworkHooks {
    // The application's exception handler, for an exception that reached the event loop (the
    // message box of the forms). Default: the message on stderr.
    std::function<void(std::exception_ptr error)> applicationException;
    // MessageBeep. Default: the platform's beep.
    std::function<void()> beep;
    // KvInformation: an information box with an already translated text. Default: stderr.
    std::function<void(const std::string& text)> information;
    // CloseSetupDatabase, before the menu program's administration dialogs. Default: nothing.
    std::function<void()> closeSetupDatabase;
    // KV_HOSTSETUPDB at the host's main form, for a library module in its process: wParam 0
    // opens the setup database, 1 closes it, 2 answers the system-setup buffer. Default: none (0).
    std::function<KvParam(KvParam wParam)> hostSetupDatabase;
    // Help on a help context (F1 on a popup-menu item), topic naming it in words. Default: nothing.
    std::function<void(std::uint32_t context, const std::string& topic)> help;
    // The application's hint while the mouse rests on a menu item. Default: nothing.
    std::function<void(const std::string& hint)> applicationHint;
    // A main-menu item chosen by the user: the forms' menu-command handling; true when it took the
    // item, which then does not click. Default: none, the item clicks.
    std::function<bool(QAction* item)> menuCommand;
    // F11 alone while the property sheet is shown; true when handled. Default: none.
    std::function<bool()> propertySheetKey;
    // The recorder sees every event first; true when it took the event over. Default: none.
    std::function<bool(QObject* receiver, QEvent* event)> recordEvent;
    // A menu opened (true) with none open before, or the last open one closed (false): the main
    // form saves and restores the focused control's selection and merges its menus again.
    // MenuActive is set and cleared by the framework itself. Default: none.
    std::function<void(bool begins)> menuMode;
};

TFrameworkHooks& FrameworkHooks();
// Puts every hook back to its default (tests).
void ResetFrameworkHooks();

// The one way the framework beeps, so that tests can count the beeps.
void MessageBeep();

} // namespace kv
