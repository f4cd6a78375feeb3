// Keeps a look-up cache consistent with the table buffer it serves, for as long as the link lives.
#pragma once

#include "datalayer/buffers/kv_buffer.h"
#include "datalayer/buffers/record_cache.h"

namespace kv {

// Clears the cache on every change of the buffer's content: on the buffer's own writes as they
// happen (not through the subscribers, whose order or failures must not keep a stale answer), on
// every change notification, and whenever the buffer is cleared or reloaded. The owner keeps both
// the buffer and the cache alive longer than the link.
class TBufferCacheLink {
public:
    TBufferCacheLink(TKvBuffer& buffer, TCache& cache);
    ~TBufferCacheLink();
    TBufferCacheLink(const TBufferCacheLink&) = delete;
    TBufferCacheLink& operator=(const TBufferCacheLink&) = delete;

private:
    void ClearCache(TKvBuffer& sender);

    TKvBuffer& buffer_;
    TCache& cache_;
};

} // namespace kv
