// The one pattern by which the framework calls a program's event handler (guarded event calls).
#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "datalayer/general/kv_exceptions.h"
#include "framework/controls/trace_hook.h"

namespace kv {

// What one call traces before and after the handler, and the failure text that leads the line of
// a handler's exception, e.g. ">> DoChanged. OnChanged", "<< DoChanged. OnChanged",
// "***** DoChanged. OnChanged, Unhandled App Exception: ".
struct TGuardTexts {
    std::string_view opening;
    std::string_view closing;
    std::string_view failure;
};

// "(" + the component's name + ") ", the prefix of every guarded call's lines.
std::string ComponentPrefix(const QObject* component);

// Traces line and raises EKvFatalErr "Original error: %0:s" filled with it.
[[noreturn]] void RaiseOriginalError(const std::string& line);

// Calls handler when it is assigned. An EKvFatalErr and anything that is no std::exception pass
// unchanged; any other exception becomes EKvFatalErr "Original error: %0:s" with the line
// prefix + failure text + message, and the handler's work is not continued. A handler that
// answers a question gets its answer variable preset by the caller (true for may-I questions).
template <class... Params, class... Args>
void GuardedEvent(const std::string& prefix, const TGuardTexts& texts,
                  const std::function<void(Params...)>& handler, Args&&... args) {
    if (!handler)
        return;
    if (Tracing())
        Trace(prefix + std::string(texts.opening));
    try {
        handler(std::forward<Args>(args)...);
    } catch (const EKvFatalErr&) {
        throw;
    } catch (const std::exception& e) {
        RaiseOriginalError(prefix + std::string(texts.failure) + e.what());
    }
    if (Tracing())
        Trace(prefix + std::string(texts.closing));
}

// The usual form: the lines begin with the component's name.
template <class... Params, class... Args>
void GuardedEvent(const QObject* component, const TGuardTexts& texts,
                  const std::function<void(Params...)>& handler, Args&&... args) {
    GuardedEvent(ComponentPrefix(component), texts, handler, std::forward<Args>(args)...);
}

} // namespace kv
