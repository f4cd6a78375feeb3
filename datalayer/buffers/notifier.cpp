// Change notifiers and their listener links.
#include "datalayer/buffers/notifier.h"

#include <algorithm>

#include "datalayer/buffers/notification_system.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

uint32_t notifyCounter = 0;

void EraseFirst(std::vector<TNotifier*>& list, const TNotifier* n) {
    const auto it = std::find(list.begin(), list.end(), n);
    if (it != list.end())
        list.erase(it);
}

} // namespace

int32_t NextNotifyStamp() {
    // The counter would wrap into the "never stamped" range of the notifiers.
    if (notifyCounter >= 0x7fffffffu)
        throw EAssertionFailed("notify", "NextNotifyStamp: stamp counter exhausted");
    return static_cast<int32_t>(notifyCounter++);
}

TNotifier::TNotifier(TNotificationSystem* system) {
    if (system != nullptr)
        system->Register(this);
}

TNotifier::~TNotifier() {
    if (system_ != nullptr)
        system_->Unregister(this);
    // The links go directly, past the checked operations: a destructor never raises.
    for (TNotifier* source : sources_)
        EraseFirst(source->listeners_, this);
    sources_.clear();
    for (TNotifier* listener : listeners_)
        EraseFirst(listener->sources_, this);
    listeners_.clear();
}

void TNotifier::Propagate(TNotifier& source) {
    if (&source != this && stamp_ >= source.stamp_)
        return;
    pending_ = true;
    stamp_ = source.stamp_;
    payload_ = source.payload_;
    if (OnPropagate && OnPropagate(*this))
        return;
    // By index: a handler may add listeners on the way.
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->Propagate(*this);
}

void TNotifier::Deliver(TNotifier& source) {
    CheckNotifyInvariant(system_, source.stamp_ <= stamp_ || stamp_ == -1,
                         "Deliver: source stamped after the notifier");
    if (!pending_ || suspended_)
        return;
    pending_ = false;
    payload_ = source.payload_;
    if (OnDeliver && OnDeliver(*this))
        return;
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->Deliver(*this);
}

void TNotifier::ClearPayload() {
    payload_.fill(0);
}

void TNotifier::AddSource(TNotifier* n) {
    CheckNotifyInvariant(system_, std::find(sources_.begin(), sources_.end(), n) == sources_.end(),
                         "AddSource: source already listed");
    sources_.push_back(n);
}

void TNotifier::RemoveSource(TNotifier* n) {
    CheckNotifyInvariant(system_, std::find(sources_.begin(), sources_.end(), n) != sources_.end(),
                         "RemoveSource: source not listed");
    EraseFirst(sources_, n);
}

bool TNotifier::HasListener(const TNotifier* n) const {
    return std::find(listeners_.begin(), listeners_.end(), n) != listeners_.end();
}

void TNotifier::Suspend() {
    suspended_ = true;
}

void TNotifier::Resume() {
    suspended_ = false;
    if (pending_)
        Changed();
}

void TNotifier::AddListener(TNotifier* n) {
    // Listening to itself would propagate without end: a notifier is always its own source.
    if (n == nullptr || n == this)
        return;
    CheckNotifyInvariant(system_, !HasListener(n), "AddListener: listener already listed");
    // The other end first: a check that fails there leaves both lists as they were.
    n->AddSource(this);
    listeners_.push_back(n);
}

void TNotifier::RemoveListener(TNotifier* n) {
    const auto it = std::find(listeners_.begin(), listeners_.end(), n);
    CheckNotifyInvariant(system_, it != listeners_.end(), "RemoveListener: listener not listed");
    if (it == listeners_.end())
        return;
    n->RemoveSource(this);
    listeners_.erase(it);
}

void TNotifier::Changed() {
    if (suspended_ || (system_ != nullptr && system_->InBatch())) {
        pending_ = true;
        return;
    }
    stamp_ = NextNotifyStamp();
    Propagate(*this);
    Deliver(*this);
}

} // namespace kv
