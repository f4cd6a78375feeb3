// Collects the framework's trace lines while it lives.
#pragma once

#include <string>
#include <vector>

namespace kvtest {

class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    const std::vector<std::string>& Lines() const;
    bool Has(const std::string& line) const;
};

} // namespace kvtest
