// The key-figure base classes: dirty test, invalidation, subscriptions and cached values.
#include "fieldplan/keyfigures/noegle_tal.h"

#include <cmath>
#include <exception>

#include "datalayer/general/undef_arithmetic.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "platform/platform_errors.h"

namespace kv {

// The base is built before name_, so the short name is cut from name before the move empties it.
TNoegleTal::TNoegleTal(TKeyFigureEngine& engine, std::string name)
    : TKvBuffer(1, std::string_view(name).substr(0, 10), 1), engine_(engine), name_(std::move(name)) {}

TNoegleTal::~TNoegleTal() {
    // A log client that raises must not take a destructor with it; the subscriptions end anyway.
    try {
        engine_.CallLogStart(name_, "Destroy");
    } catch (...) {
    }
    try {
        // Called from a destructor, this runs the version of this class, not an override in a
        // derived figure.
        CancelSubscriptions();
    } catch (...) {
    }
}

bool TNoegleTal::IsDirty() {
    if (dirty_)
        return true;
    for (const TSubscription& s : subscriptions_) {
        // A stamp equal to the figure's own is no change. With the figure at 12, a source at 15
        // makes it dirty and one at 12 does not.
        if (s.Source->GetChangeStamp() > GetChangeStamp()) {
            dirty_ = true;
            break;
        }
        // A dirty source that has not been recalculated still carries its old stamp, so the
        // comparison above would miss it.
        if (auto* figure = dynamic_cast<TNoegleTal*>(s.Source); figure != nullptr && figure->IsDirty()) {
            dirty_ = true;
            break;
        }
    }
    return dirty_;
}

// Marked before the notice goes out, so a subscriber that asks back from its callback finds the
// figure dirty.
void TNoegleTal::Invalidate(TKvBuffer*) {
    MarkInvalidated();
    Notify();
}

// Only a pointer to source is kept, so source must outlive the subscription.
void TNoegleTal::Subscribe(TKvBuffer& source, TBufferCallback callback) {
    source.Subscribe(callback);
    subscriptions_.push_back({&source, callback, dynamic_cast<TNoegleTal*>(&source)});
}

void TNoegleTal::AddSourceState(int32_t stamp, TSourceState& state, int depth) const {
    // Deeper than any chain of figures there is: a loop, and taken as a change.
    constexpr int MaxDepth = 32;
    if (depth > MaxDepth) {
        state.Written = true;
        return;
    }
    state.Invalidations += invalidations_;
    for (const TSubscription& s : subscriptions_) {
        if (s.Figure != nullptr)
            s.Figure->AddSourceState(stamp, state, depth + 1);
        else if (s.Source->GetChangeStamp() > stamp)
            state.Written = true;
    }
}

TNoegleTal::TSourceState TNoegleTal::SourceState(int32_t stamp) const {
    TSourceState state;
    AddSourceState(stamp, state, 0);
    return state;
}

void TNoegleTal::Subscribe(TKvBuffer& source) {
    Subscribe(source, MethodCallback<&TNoegleTal::SourceChanged>(*this));
}

void TNoegleTal::CancelSubscriptions() {
    // The subscriptions end even when the log client raises; its error comes afterwards.
    std::exception_ptr failure;
    try {
        engine_.CallLogStart(name_, "CancelSubscriptions");
    } catch (...) {
        failure = std::current_exception();
    }
    // Unsubscribe needs the callback that was subscribed, which is why it is stored beside its
    // source.
    for (const TSubscription& s : subscriptions_)
        s.Source->Unsubscribe(s.Callback);
    subscriptions_.clear();
    if (failure)
        std::rethrow_exception(failure);
    engine_.CallLogLeave(name_, "CancelSubscriptions");
}

// An override sets its value first and calls this last; if it raises before that, the figure stays
// dirty.
void TNoegleTal::Recalculate() {
    ContentChanged();
    dirty_ = false;
}

void TNoegleTal::Log(const std::string& text) const {
    engine_.NoegletalLog(name_ + ": " + text);
}

void TNoegleTal::RecalculateForKey(int32_t key, int32_t& cachedKey) {
    RecalculateForKey(std::tuple<int32_t>(key), std::tie(cachedKey));
}

// The key is stored in FKey before Recalculate runs, so a calculator reads FKey and leaves its
// result in FValue.
double TNoegleTalDouble::Value(int32_t key) {
    if (IsDirty() || key != FKey)
        RecalculateForKey(key, FKey);
    return FValue;
}

int32_t TNoegleTalDouble::ValueAsInteger(int32_t key) {
    return UndefRound(Value(key));
}

int32_t TNoegleTalInteger::Value(int32_t key) {
    // FKey starts as MissingInt, so a first request for that very key is computed only because a
    // new figure is dirty.
    if (IsDirty() || key != FKey)
        RecalculateForKey(key, FKey);
    return FValue;
}

double TNoegleTalInteger::ValueAsDouble(int32_t key) {
    return UndefIntToFloat(Value(key));
}

// Execute takes the place of Notify here: an override that omits the base call leaves the agent's
// subscribers untold. The agent stays dirty afterwards.
void TAgent::Invalidate(TKvBuffer*) {
    MarkInvalidated();
    Execute();
}

void TAgent::Execute() {
    Notify();
}

int32_t TClientNoegleTalDouble::ValueAsInteger(int32_t key) {
    const double v = Value(key);
    if (IsMissingFloat(v))
        return MissingInt;
    const double t = std::trunc(v);
    // The range is tested after truncation, so 2147483647.9 still passes. The negated form also
    // sends a NaN that gets this far to the error.
    if (!(t >= -2147483648.0 && t <= 2147483647.0))
        throw ERangeError("Range check error");
    return static_cast<int32_t>(t);
}

} // namespace kv
