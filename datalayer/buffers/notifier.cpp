// Change notifiers and their listener links.
#include "datalayer/buffers/notifier.h"

#include <algorithm>

#include "datalayer/buffers/notification_system.h"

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
    return static_cast<int32_t>(notifyCounter++);
}

TNotifier::TNotifier(TNotificationSystem* system) {
    if (system != nullptr)
        system->Register(this);
}

TNotifier::~TNotifier() {
    if (system_ != nullptr)
        system_->Unregister(this);
    // A source's RemoveListener takes one link out of both lists; a link only we knew of is
    // dropped here, so the loop always ends.
    while (!sources_.empty()) {
        const size_t before = sources_.size();
        sources_.back()->RemoveListener(this);
        if (sources_.size() == before)
            sources_.pop_back();
    }
    while (!listeners_.empty()) {
        TNotifier* listener = listeners_.back();
        listeners_.pop_back();
        listener->RemoveSource(this);
    }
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
    sources_.push_back(n);
}

void TNotifier::RemoveSource(TNotifier* n) {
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
    listeners_.push_back(n);
    n->AddSource(this);
}

void TNotifier::RemoveListener(TNotifier* n) {
    const auto it = std::find(listeners_.begin(), listeners_.end(), n);
    if (it == listeners_.end())
        return;
    listeners_.erase(it);
    n->RemoveSource(this);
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
