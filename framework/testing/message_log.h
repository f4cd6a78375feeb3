// What a test double records of the framework's messages it received.
#pragma once

#include <utility>
#include <vector>

#include "framework/controls/framework_messages.h"

namespace kvtest {

// The messages a double received, in order.
struct MessageLog {
    std::vector<std::pair<int, kv::KvParam>> received; // message and WParam
    int Count(int msg) const;
    void Clear() { received.clear(); }
};

} // namespace kvtest
