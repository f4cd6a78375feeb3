// An in-memory table that tells its subscribers when its content changed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "datalayer/buffers/ram_table.h"

namespace kv {

class TKvBuffer;

// A change callback: a routine and the object it works for. Two callbacks are the same when both
// parts are, which is what Unsubscribe looks for.
struct TBufferCallback {
    using TProc = void (*)(TKvBuffer& sender, void* context);
    TProc Proc = nullptr;
    void* Context = nullptr;
    friend bool operator==(const TBufferCallback&, const TBufferCallback&) = default;
};

// A callback that calls object.Method(sender); the same object and method give the same callback.
template <auto Method, class T> TBufferCallback MethodCallback(T& object) {
    return {[](TKvBuffer& sender, void* context) { (static_cast<T*>(context)->*Method)(sender); }, &object};
}

// The next value of the process-wide change counter: later changes get larger stamps, whichever
// buffer they belong to.
int32_t NewChangeStamp();

// Subscribers must unsubscribe before the buffer is destroyed; destruction calls nobody.
class TKvBuffer : public TRAMTable {
public:
    TKvBuffer(int32_t recSize, std::string_view name, uint16_t blockSize, TRAMTableReg* registry = nullptr);

    // Whether EndUpdate and the last UnlockNotifications notify.
    virtual bool AutoNotify();
    // Called after every completed notification.
    virtual void ClearModified();
    // Calls every subscriber unless updating or locked. A subscriber that raises ends the
    // notification and the exception reaches the caller, but the buffer stays fit for the next one.
    virtual void Notify();
    // While a notification runs, subscribing and unsubscribing wait until the outermost one has
    // ended, and are then applied in the order they were asked for; a callback unsubscribed
    // during a notification is not called for the rest of it.
    virtual void Subscribe(TBufferCallback callback);
    // Removes the first occurrence.
    virtual void Unsubscribe(TBufferCallback callback);
    // A flag, not a count.
    virtual void BeginUpdate();
    virtual void EndUpdate();
    // A count: each lock needs its own unlock.
    virtual void LockNotifications();
    // EKvNonFatalErr "TKvBuffer.UnlockNotifications: LockCount < 1" without a matching lock.
    virtual void UnlockNotifications();

    // Called on every change a descendant's write makes, before any subscriber hears of it (a
    // subscriber that raises, or an update bracket, does not hold it back), and when the table is
    // cleared or rows are loaded into it wholesale, which no subscriber hears of. Look-up caches
    // hang their Clear here.
    void AddClearHook(TBufferCallback hook);
    void RemoveClearHook(TBufferCallback hook);

    int32_t GetChangeStamp() const { return changeStamp_; }
    bool IsUpdating() const { return updating_; }
    int32_t GetLockCount() const { return lockCount_; }
    int32_t GetNotifyDepth() const { return notifyDepth_; }
    int SubscriberCount() const { return static_cast<int>(subscribers_.size()); }

protected:
    // Descendants call it after each change of the content, then Notify: a new stamp, and the
    // clear hooks at once.
    void ContentChanged();
    // A cleared or reloaded table is a change for stamp watchers and caches alike.
    void ContentReset() override { ContentChanged(); }

private:
    struct TPendingChange {
        bool Add;
        TBufferCallback Callback;
    };

    bool RemovalPending(const TBufferCallback& callback) const;
    void LeaveNotify();

    std::vector<TBufferCallback> subscribers_;
    std::vector<TPendingChange> pending_;
    std::vector<TBufferCallback> clearHooks_;
    int32_t notifyDepth_ = 0;
    bool updating_ = false;
    int32_t changeStamp_ = 0;
    int32_t lockCount_ = 0;
};

} // namespace kv
