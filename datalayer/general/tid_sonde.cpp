// Named timing probes and their lists.
#include "datalayer/general/tid_sonde.h"

#include <algorithm>

#include "platform/platform_errors.h"

namespace kv {

// Times named stretches of work and sums them per probe. Probes are made in TTidSondeList::Add,
// which tTidSonde::Create calls on the process's list; holding them by unique_ptr keeps their
// addresses stable while the vector grows. Start and Stop pair up through running_, so time is
// added only for a Start that took effect.
tTidSonde::tTidSonde(std::string name) : name_(std::move(name)) {}

tTidSonde& tTidSonde::Create(std::string name) {
    return TidSondeList().Add(std::move(name));
}

void tTidSonde::Reset() {
    elapsed_ = Clock::duration::zero();
    startTick_ = Clock::time_point();
    count_ = 0;
    enabled_ = true;
    running_ = false;
}

void tTidSonde::Start() {
    if (!enabled_)
        return;
    startTick_ = Clock::now();
    running_ = true;
    ++count_;
}

void tTidSonde::Stop() {
    // Covers a Stop without a Start and one after a Start refused while disabled; startTick_ would
    // hold no valid beginning.
    if (!running_)
        return;
    elapsed_ += Clock::now() - startTick_;
    running_ = false;
}

TTidSondeList::~TTidSondeList() {
    Clear();
}

tTidSonde* TTidSondeList::GetItem(int index) const {
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return probes_[index].get();
}

tTidSonde& TTidSondeList::Add(std::string name) {
    probes_.push_back(std::unique_ptr<tTidSonde>(new tTidSonde(std::move(name))));
    return *probes_.back();
}

void TTidSondeList::Remove(const tTidSonde* probe) {
    auto it =
        std::find_if(probes_.begin(), probes_.end(), [probe](const auto& p) { return p.get() == probe; });
    if (it != probes_.end())
        probes_.erase(it);
}

// Popping from the back fixes the order of destruction, which vector::clear does not promise.
void TTidSondeList::Clear() {
    while (!probes_.empty())
        probes_.pop_back();
}

TTidSondeList& TidSondeList() {
    static TTidSondeList list;
    return list;
}

} // namespace kv
