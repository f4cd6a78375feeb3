// Change notification of in-memory tables: subscribers, update bracket, lock count and stamps.
#include "datalayer/buffers/kv_buffer.h"

#include <algorithm>

#include "datalayer/general/kv_exceptions.h"

namespace kv {

namespace {

// Delivers change notifications while letting callbacks alter the lists being walked. A write
// calls ContentChanged, which takes a new stamp from this shared counter and runs the clear hooks,
// and then Notify, which calls the subscribers unless an update bracket or a lock holds it back.
// Subscription changes made during a notification are queued in pending_ and applied by
// LeaveNotify at depth zero.
uint32_t changeCounter = 0;

void RemoveFirst(std::vector<TBufferCallback>& list, const TBufferCallback& callback) {
    const auto it = std::find(list.begin(), list.end(), callback);
    if (it != list.end())
        list.erase(it);
}

} // namespace

int32_t NewChangeStamp() {
    return static_cast<int32_t>(++changeCounter);
}

TKvBuffer::TKvBuffer(int32_t recSize, std::string_view name, uint16_t blockSize, TRAMTableReg* registry)
    : TRAMTable(recSize, RAMTableModeNotifying, name, blockSize, registry) {}

bool TKvBuffer::AutoNotify() {
    return true;
}

void TKvBuffer::ClearModified() {}

// One queued removal silences every occurrence of the callback for the rest of the notification,
// even if it was subscribed again afterwards.
bool TKvBuffer::RemovalPending(const TBufferCallback& callback) const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const TPendingChange& p) { return !p.Add && p.Callback == callback; });
}

void TKvBuffer::LeaveNotify() {
    if (--notifyDepth_ > 0)
        return;
    // An outer notification may still walk the list, so only the outermost applies the changes.
    std::vector<TPendingChange> changes;
    changes.swap(pending_);
    // The order matters: a callback added and then removed must be in the list before its removal
    // is looked up.
    for (const TPendingChange& c : changes) {
        if (c.Add)
            subscribers_.push_back(c.Callback);
        else
            RemoveFirst(subscribers_, c.Callback);
    }
}

void TKvBuffer::Notify() {
    // Returning here also skips ClearModified, so the marks survive until a notification really
    // runs.
    if (updating_ || lockCount_ >= 1)
        return;
    ++notifyDepth_;
    try {
        // The list keeps its length during the walk, because Subscribe and Unsubscribe only queue
        // while notifyDepth_ is above zero.
        const size_t n = subscribers_.size();
        for (size_t i = 0; i < n; ++i) {
            const TBufferCallback callback = subscribers_[i];
            if (!RemovalPending(callback))
                callback.Proc(*this, callback.Context);
        }
    } catch (...) {
        // The modified marks stay, so the next notification reports these changes again.
        LeaveNotify();
        throw;
    }
    LeaveNotify();
    ClearModified();
}

void TKvBuffer::Subscribe(TBufferCallback callback) {
    if (callback.Proc == nullptr)
        return;
    if (notifyDepth_ <= 0)
        subscribers_.push_back(callback);
    else
        pending_.push_back({true, callback});
}

void TKvBuffer::Unsubscribe(TBufferCallback callback) {
    if (notifyDepth_ <= 0)
        RemoveFirst(subscribers_, callback);
    else
        pending_.push_back({false, callback});
}

void TKvBuffer::BeginUpdate() {
    updating_ = true;
}

void TKvBuffer::EndUpdate() {
    updating_ = false;
    if (AutoNotify())
        Notify();
}

void TKvBuffer::LockNotifications() {
    ++lockCount_;
}

void TKvBuffer::UnlockNotifications() {
    // Checked before the decrement, so a surplus unlock leaves the count at 0 and not at -1.
    if (lockCount_ < 1)
        throw EKvNonFatalErr("TKvBuffer.UnlockNotifications: LockCount < 1");
    --lockCount_;
    if (AutoNotify() && lockCount_ < 1)
        Notify();
}

void TKvBuffer::AddClearHook(TBufferCallback hook) {
    if (hook.Proc != nullptr)
        clearHooks_.push_back(hook);
}

void TKvBuffer::RemoveClearHook(TBufferCallback hook) {
    RemoveFirst(clearHooks_, hook);
}

void TKvBuffer::ContentChanged() {
    // Renewed before the hooks run, so a hook that reads the stamp sees the new one.
    changeStamp_ = NewChangeStamp();
    // Walk a copy, so that a hook may remove itself or another; a removed one is not called.
    const std::vector<TBufferCallback> hooks = clearHooks_;
    for (const TBufferCallback& hook : hooks) {
        if (std::find(clearHooks_.begin(), clearHooks_.end(), hook) != clearHooks_.end())
            hook.Proc(*this, hook.Context);
    }
}

} // namespace kv
