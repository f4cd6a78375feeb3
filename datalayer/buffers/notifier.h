// A change notifier: announces that its owner changed and passes the change on to its listeners.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "datalayer/general/kv_object.h"

namespace kv {

class TNotificationSystem;

// The process-wide change counter of notifications; the first stamp is 0.
int32_t NextNotifyStamp();

// A change travels in two phases, propagate and then deliver. The stamp lets each notifier react
// once per change in the first phase however many paths reach it; the pending flag does the same
// in the second. Exceptions from handlers reach the caller of Changed, Resume or EndUpdate.
class TNotifier : public TObject {
public:
    using TPayload = std::array<uint8_t, 8>;
    // Called with this notifier; true stops the change here.
    using THandler = std::function<bool(TNotifier& sender)>;

    // Registers with system unless it is nil.
    explicit TNotifier(TNotificationSystem* system);
    // Unregisters and removes every link in both directions.
    ~TNotifier() override;
    TNotifier(const TNotifier&) = delete;
    TNotifier& operator=(const TNotifier&) = delete;

    virtual void Propagate(TNotifier& source);
    virtual void Deliver(TNotifier& source);
    virtual void ClearPayload();
    virtual void AddSource(TNotifier* n);
    virtual void RemoveSource(TNotifier* n);
    virtual bool HasListener(const TNotifier* n) const;
    virtual void Suspend();
    // Announces a change of its own when one was held back.
    virtual void Resume();
    // A notifier cannot listen to itself.
    virtual void AddListener(TNotifier* n);
    virtual void RemoveListener(TNotifier* n);
    // Held back while suspended or while the system collects a batch.
    virtual void Changed();

    THandler OnPropagate;
    THandler OnDeliver;

    bool Pending() const { return pending_; }
    bool Suspended() const { return suspended_; }
    int32_t Stamp() const { return stamp_; }
    TPayload& Payload() { return payload_; }
    const TPayload& Payload() const { return payload_; }
    TNotificationSystem* System() const { return system_; }
    const std::vector<TNotifier*>& Listeners() const { return listeners_; }
    const std::vector<TNotifier*>& Sources() const { return sources_; }

private:
    friend class TNotificationSystem;

    bool pending_ = false;
    bool suspended_ = false;
    int32_t stamp_ = -1;
    std::vector<TNotifier*> listeners_;
    std::vector<TNotifier*> sources_;
    TNotificationSystem* system_ = nullptr;
    TPayload payload_{};
};

} // namespace kv
