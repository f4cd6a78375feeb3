// The register of change notifiers and its batches.
#include "datalayer/buffers/notification_system.h"

#include <algorithm>

#include "datalayer/general/kv_exceptions.h"

namespace kv {

// Ties notifiers to one hub and announces their changes in batches. The hub holds plain pointers
// and each notifier points back through system_, so Register, Unregister and this destructor
// change both sides. Nested batches are counted, and the end of the outermost one handles the
// pending notifiers.
TNotificationSystem::~TNotificationSystem() {
    root_.reset();
    for (TNotifier* n : notifiers_)
        n->system_ = nullptr;
}

void TNotificationSystem::CreateRoot() {
    root_ = std::make_unique<TNotifier>(this);
}

void CheckNotifyInvariant(const TNotificationSystem* system, bool holds, const char* check) {
    // Without a system, or with checks off, a failed condition passes silently, so callers still
    // handle the case themselves.
    if (!holds && system != nullptr && system->ChecksInvariants())
        throw EAssertionFailed("notify", check);
}

void TNotificationSystem::Register(TNotifier* n) {
    CheckNotifyInvariant(this, n == nullptr || n->system_ != this, "Register: notifier already registered");
    if (n == nullptr || n->system_ == this)
        return;
    // Leaves the old hub first, so a notifier is never in two lists.
    if (n->system_ != nullptr)
        n->system_->Unregister(n);
    notifiers_.push_back(n);
    n->system_ = this;
}

void TNotificationSystem::Unregister(TNotifier* n) {
    const auto it = std::find(notifiers_.begin(), notifiers_.end(), n);
    CheckNotifyInvariant(this, it != notifiers_.end(), "Unregister: notifier not registered");
    if (it == notifiers_.end())
        return;
    notifiers_.erase(it);
    n->system_ = nullptr;
}

void TNotificationSystem::BeginUpdate() {
    ++updateCount_;
}

void TNotificationSystem::EndUpdate() {
    CheckNotifyInvariant(this, updateCount_ > 0, "EndUpdate: no batch begun");
    if (updateCount_ < 1)
        throw EKvNonFatalErr("TNotificationSystem.EndUpdate: UpdateCount < 1");
    if (--updateCount_ > 0)
        return;
    if (!root_)
        CreateRoot();
    // Gathered beforehand, so the loops below do not walk notifiers_ while callbacks might change
    // it.
    std::vector<TNotifier*> collected;
    for (TNotifier* n : notifiers_) {
        if (n->pending_)
            collected.push_back(n);
    }
    TNotifier& root = *root_;
    root.stamp_ = NextNotifyStamp();
    try {
        // Every propagation finishes before the first delivery.
        for (TNotifier* n : collected)
            n->Propagate(root);
        for (TNotifier* n : collected)
            n->Deliver(root);
    } catch (...) {
        // Keeps a failed batch's payload out of the next one.
        root.ClearPayload();
        throw;
    }
    root.ClearPayload();
}

} // namespace kv
