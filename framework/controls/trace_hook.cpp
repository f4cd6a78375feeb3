// The narrow line through which the framework's controls write their trace lines to the recorder.
#include "framework/controls/trace_hook.h"

namespace kv {

namespace {
TraceProc traceProc = nullptr;
} // namespace

void SetTraceProc(TraceProc proc) {
    traceProc = proc;
}

bool Tracing() {
    return traceProc != nullptr;
}

void Trace(const std::string& line) {
    if (traceProc != nullptr)
        traceProc(line);
}

} // namespace kv
