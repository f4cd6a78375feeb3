// The one pattern by which the framework calls a program's event handler (guarded event calls).
#include "framework/controls/guarded_call.h"

#include "platform/delphi_format.h"

namespace kv {

std::string ComponentPrefix(const QObject* component) {
    return "(" + (component != nullptr ? component->objectName().toStdString() : std::string()) + ") ";
}

void RaiseOriginalError(const std::string& line) {
    Trace(line);
    throw EKvFatalErr(Format("Original error: %0:s", {line}));
}

} // namespace kv
