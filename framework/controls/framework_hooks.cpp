// Where the framework's controls call into parts that stand above them: the hooks and defaults.
#include "framework/controls/framework_hooks.h"

#include <QApplication>

#include <iostream>

#include "platform/platform_errors.h"

namespace kv {

namespace {

std::string MessageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

TFrameworkHooks DefaultHooks() {
    TFrameworkHooks hooks;
    hooks.applicationException = [](std::exception_ptr error) { std::cerr << MessageOf(error) << '\n'; };
    hooks.beep = [] { QApplication::beep(); };
    hooks.information = [](const std::string& text) { std::cerr << text << '\n'; };
    return hooks;
}

} // namespace

TFrameworkHooks& FrameworkHooks() {
    static TFrameworkHooks hooks = DefaultHooks();
    return hooks;
}

void ResetFrameworkHooks() {
    FrameworkHooks() = DefaultHooks();
}

void MessageBeep() {
    if (FrameworkHooks().beep)
        FrameworkHooks().beep();
}

} // namespace kv
