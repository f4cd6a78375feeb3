// A source that stands for a table buffer in the key-figure tests.
#pragma once

#include "datalayer/buffers/kv_buffer.h"

namespace kv::test {

// Each write takes a stamp and notifies.
class TSourceBuffer : public TKvBuffer {
public:
    TSourceBuffer() : TKvBuffer(4, "SRC", 1) {}
    void Write() {
        ContentChanged();
        Notify();
    }
};

} // namespace kv::test
