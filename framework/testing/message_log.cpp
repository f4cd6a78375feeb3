// The messages a test double received.
#include "framework/testing/message_log.h"

#include <algorithm>

namespace kvtest {

int MessageLog::Count(int msg) const {
    return static_cast<int>(
        std::count_if(received.begin(), received.end(), [&](const auto& m) { return m.first == msg; }));
}

} // namespace kvtest
