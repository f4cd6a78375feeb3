// Keeps a look-up cache consistent with its table buffer.
#include "datalayer/buffers/buffer_cache_link.h"

namespace kv {

TBufferCacheLink::TBufferCacheLink(TKvBuffer& buffer, TCache& cache) : buffer_(buffer), cache_(cache) {
    const TBufferCallback callback = MethodCallback<&TBufferCacheLink::ClearCache>(*this);
    buffer_.Subscribe(callback);
    buffer_.AddClearHook(callback);
}

TBufferCacheLink::~TBufferCacheLink() {
    const TBufferCallback callback = MethodCallback<&TBufferCacheLink::ClearCache>(*this);
    // Unsubscribe can fail only when memory is exhausted; ending the program then is better than
    // leaving a callback to a destroyed link.
    buffer_.Unsubscribe(callback);
    buffer_.RemoveClearHook(callback);
}

void TBufferCacheLink::ClearCache(TKvBuffer&) {
    cache_.Clear();
}

} // namespace kv
