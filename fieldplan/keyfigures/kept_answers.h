// The answers a key figure keeps for every key it was asked for, until one of its sources changes.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

// A figure's computed answers by key. They hold until a table buffer the figure reads, itself or
// through other figures, takes a new stamp, until the figure or one of those figures is
// invalidated, or until the figure is recalculated from outside its keyed look-up. A figure left
// dirty by a computation that stopped keeps the answers of the other keys.
template <class TKey, class TAnswer> class TKeptAnswers {
public:
    // The kept answer for key, or nil when the figure must compute it.
    const TAnswer* Find(const TNoegleTal& figure, const TKey& key) {
        if (!Hold(figure)) {
            answers_.clear();
            return nullptr;
        }
        const auto it = answers_.find(key);
        return it == answers_.end() ? nullptr : &it->second;
    }

    // After key was computed; a computation that left the figure dirty keeps nothing. A source
    // that changed while it ran takes the other answers with it.
    void Keep(const TNoegleTal& figure, const TKey& key, TAnswer answer) {
        if (figure.dirty_)
            return;
        const TNoegleTal::TSourceState state = figure.SourceState(stamp_);
        if (state.Written || state.Invalidations != invalidations_)
            answers_.clear();
        stamp_ = figure.GetChangeStamp();
        invalidations_ = state.Invalidations;
        answers_.insert_or_assign(key, std::move(answer));
    }

private:
    bool Hold(const TNoegleTal& figure) const {
        if (answers_.empty() || figure.GetChangeStamp() != stamp_)
            return false;
        const TNoegleTal::TSourceState state = figure.SourceState(stamp_);
        return !state.Written && state.Invalidations == invalidations_;
    }

    std::map<TKey, TAnswer> answers_;
    // The figure's stamp after the last kept computation, and the invalidations then.
    int32_t stamp_ = 0;
    uint64_t invalidations_ = 0;
};

} // namespace kv
