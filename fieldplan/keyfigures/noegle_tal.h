// Key figures: cached values derived from the table buffers that know when their sources changed.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "datalayer/buffers/kv_buffer.h"
#include "datalayer/general/kv_object.h"
#include "datalayer/general/missing_values.h"

namespace kv {

class TKeyFigureEngine;
template <class TKey, class TAnswer> class TKeptAnswers;

// A figure is a buffer itself, so figures and listeners subscribe to it as to a table buffer. Its
// change stamp is that of its last recalculation.
class TNoegleTal : public TKvBuffer {
public:
    // The buffer's short name is the first 10 characters of name. A new figure is dirty.
    TNoegleTal(TKeyFigureEngine& engine, std::string name);
    ~TNoegleTal() override;

    const std::string& Name() const { return name_; }
    TKeyFigureEngine& Engine() const { return engine_; }

    // Dirty since the last recalculation, or a source has a newer stamp or is dirty itself.
    virtual bool IsDirty();
    // Marks the figure dirty and tells its subscribers at once; sender may be nil.
    virtual void Invalidate(TKvBuffer* sender);
    // Listens to source (a table buffer or another figure) with callback; without one, a change
    // of source invalidates this figure.
    void Subscribe(TKvBuffer& source, TBufferCallback callback);
    void Subscribe(TKvBuffer& source);
    using TKvBuffer::Subscribe;
    virtual void CancelSubscriptions();
    // The base part every calculator ends with: a new stamp, and clean.
    virtual void Recalculate();

    // Subscribers hear of an ended lock only when there is something to recompute.
    bool AutoNotify() override { return IsDirty(); }

    // A log line "<name>: <text>" under the key figures' log name.
    void Log(const std::string& text) const;

    int SubscriptionCount() const { return static_cast<int>(subscriptions_.size()); }

protected:
    void SetDirty() { dirty_ = true; }
    // Recalculate; one that raises runs undo and leaves the figure dirty.
    template <class Undo> void RecalculateOrUndo(Undo undo) {
        try {
            Recalculate();
        } catch (...) {
            undo();
            SetDirty();
            throw;
        }
    }
    // cachedKey := key, then Recalculate; one that raises leaves the figure dirty and the key as
    // it was, so a failed request caches nothing.
    void RecalculateForKey(int32_t key, int32_t& cachedKey);
    // The same for a key of several parts, cached in the fields std::tie names.
    template <class... Parts>
    void RecalculateForKey(const std::tuple<Parts...>& key, std::tuple<Parts&...> cachedKey) {
        const std::tuple<Parts...> before = cachedKey;
        cachedKey = key;
        RecalculateOrUndo([&] { cachedKey = before; });
    }
    // The same for any comparable key (a figure's arguments), and only when the figure is dirty
    // or key differs from cachedKey.
    template <class TKey> void RecalculateIfNeeded(const TKey& key, TKey& cachedKey) {
        if (!IsDirty() && key == cachedKey)
            return;
        RecalculateForKey(std::tuple<TKey>(key), std::tie(cachedKey));
    }
    // For figures that compute their entries on demand after the base part: a buffer read for the
    // first time during a computation takes a new stamp, though nothing changed, so the figure
    // takes one after it (its entries are all current).
    void StampAfterComputing() { TNoegleTal::Recalculate(); }
    // The callback Subscribe(source) uses.
    void SourceChanged(TKvBuffer& source) { Invalidate(&source); }
    // What every invalidation does first: dirty, and counted for the kept answers.
    void MarkInvalidated() {
        dirty_ = true;
        ++invalidations_;
    }

private:
    template <class TKey, class TAnswer> friend class TKeptAnswers;

    struct TSubscription {
        TKvBuffer* Source;
        TBufferCallback Callback;
        // The source as a figure; nil for a table buffer.
        TNoegleTal* Figure;
    };
    // Of the sources, and the figures among them down to the table buffers: whether one of those
    // buffers took a stamp after stamp, and the invalidations of this figure and of those figures.
    // A figure's own new stamp counts for nothing: computing another key changes no answer.
    struct TSourceState {
        bool Written = false;
        uint64_t Invalidations = 0;
    };
    void AddSourceState(int32_t stamp, TSourceState& state, int depth) const;
    TSourceState SourceState(int32_t stamp) const;

    TKeyFigureEngine& engine_;
    std::string name_;
    std::vector<TSubscription> subscriptions_;
    bool dirty_ = true;
    uint64_t invalidations_ = 0;
};

// A figure of one real value for one key at a time: another key recomputes.
class TNoegleTalDouble : public TNoegleTal {
public:
    using TNoegleTal::TNoegleTal;
    // A recalculation that raises leaves the figure dirty, so nothing half-made is kept.
    virtual double Value(int32_t key);
    // Nearest, ties to even; MissingInt when missing or out of the 32-bit range.
    virtual int32_t ValueAsInteger(int32_t key);

protected:
    double FValue = MissingFloat;
    int32_t FKey = MissingInt;
};

// A figure of one integer value for one key at a time.
class TNoegleTalInteger : public TNoegleTal {
public:
    using TNoegleTal::TNoegleTal;
    virtual int32_t Value(int32_t key);
    virtual double ValueAsDouble(int32_t key);

protected:
    int32_t FValue = MissingInt;
    int32_t FKey = MissingInt;
};

// A figure that acts as soon as it is invalidated instead of waiting to be asked.
class TAgent : public TNoegleTal {
public:
    using TNoegleTal::TNoegleTal;
    void Invalidate(TKvBuffer* sender) override;
    // The base tells the agent's own subscribers.
    virtual void Execute();
};

// A figure without cache or subscriptions: computed from other figures on every call.
class TClientNoegleTal : public TObject {
public:
    TClientNoegleTal(TKeyFigureEngine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    TKeyFigureEngine& Engine() const { return engine_; }

private:
    TKeyFigureEngine& engine_;
    std::string name_;
};

class TClientNoegleTalDouble : public TClientNoegleTal {
public:
    using TClientNoegleTal::TClientNoegleTal;
    virtual double Value(int32_t key) = 0;
    // Truncated toward zero; MissingInt when missing; ERangeError outside the 32-bit range.
    virtual int32_t ValueAsInteger(int32_t key);
};

} // namespace kv
