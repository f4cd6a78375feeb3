// The register of change notifiers, with the batch that collects many changes into one announcement.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datalayer/buffers/notifier.h"
#include "datalayer/general/kv_object.h"

namespace kv {

// One instance is owned by whoever starts the data layer and passed to the notifiers.
class TNotificationSystem : public TObject {
public:
    // With checkInvariants (the export libraries' build) every operation of the hub and its
    // notifiers first checks what it relies on and raises EAssertionFailed, changing nothing,
    // when that does not hold.
    explicit TNotificationSystem(bool checkInvariants = false) : checkInvariants_(checkInvariants) {}
    // Frees the root; notifiers that outlive the system are let go of, so their own destruction
    // stays safe.
    ~TNotificationSystem() override;
    TNotificationSystem(const TNotificationSystem&) = delete;
    TNotificationSystem& operator=(const TNotificationSystem&) = delete;

    // Called once right after construction; EndUpdate makes the root itself if nobody did.
    virtual void CreateRoot();
    TNotifier* Root() const { return root_.get(); }

    void Register(TNotifier* n);
    void Unregister(TNotifier* n);
    int Count() const { return static_cast<int>(notifiers_.size()); }

    void BeginUpdate();
    // When the last batch ends, every pending notifier is propagated and then delivered once, in
    // registration order, under one new stamp of the root. Without a matching BeginUpdate it
    // raises EKvNonFatalErr "TNotificationSystem.EndUpdate: UpdateCount < 1" and changes nothing.
    void EndUpdate();
    bool InBatch() const { return updateCount_ != 0; }
    int32_t UpdateCount() const { return updateCount_; }
    bool ChecksInvariants() const { return checkInvariants_; }

private:
    std::vector<TNotifier*> notifiers_;
    int32_t updateCount_ = 0;
    std::unique_ptr<TNotifier> root_;
    bool checkInvariants_ = false;
};

// Raises EAssertionFailed naming check when system checks its invariants and holds is false.
void CheckNotifyInvariant(const TNotificationSystem* system, bool holds, const char* check);

} // namespace kv
