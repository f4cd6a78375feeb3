// Collects the framework's trace lines for a test.
#include "framework/testing/trace_capture.h"

#include <algorithm>

#include "framework/controls/trace_hook.h"

namespace kvtest {

namespace {
// The trace hook is a plain function: the lines of the one capture that lives go here.
std::vector<std::string> traceLines;
void CollectTrace(const std::string& line) {
    traceLines.push_back(line);
}
} // namespace

TraceCapture::TraceCapture() {
    traceLines.clear();
    kv::SetTraceProc(&CollectTrace);
}

TraceCapture::~TraceCapture() {
    kv::SetTraceProc(nullptr);
}

const std::vector<std::string>& TraceCapture::Lines() const {
    return traceLines;
}

bool TraceCapture::Has(const std::string& line) const {
    return std::find(traceLines.begin(), traceLines.end(), line) != traceLines.end();
}

} // namespace kvtest
