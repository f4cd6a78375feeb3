// The narrow line through which the framework's controls write their trace lines to the recorder.
#pragma once

#include <string>

namespace kv {

// The recorder sets it while it runs; null (the default) means nothing is traced. No behaviour
// depends on whether tracing is on.
using TraceProc = void (*)(const std::string& line);

void SetTraceProc(TraceProc proc);
bool Tracing();
// Writes line when tracing is on; callers that build a costly line check Tracing() first.
void Trace(const std::string& line);

} // namespace kv
