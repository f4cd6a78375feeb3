// The answers a key figure keeps for every key it was asked for, until one of its sources changes.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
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

    // The answer for key: a kept one goes to take, which sets the figure's fields from it;
    // otherwise compute runs the figure and what it answers is kept.
    template <class Take, class Compute>
    void Answer(TNoegleTal& figure, const TKey& key, Take take, Compute compute) {
        if (const TAnswer* kept = Find(figure, key)) {
            take(*kept);
            return;
        }
        Keep(figure, key, compute());
    }

    // The shape most figures have: the key's parts cached in the fields std::tie names and the
    // answer in a field of its own.
    template <class... Parts>
    const TAnswer& Value(TNoegleTal& figure, const TKey& key, std::tuple<Parts&...> cachedKey,
                         TAnswer& value) {
        const std::tuple<Parts...> parts(key);
        Answer(
            figure, key,
            [&](const TAnswer& kept) {
                cachedKey = parts;
                value = kept;
            },
            [&] {
                figure.RecalculateForKey(parts, cachedKey);
                return value;
            });
        return value;
    }

    // The shape of figures that have taken the key before they ask: a computation that raises
    // clears the answer.
    const TAnswer& ValueOrCleared(TNoegleTal& figure, const TKey& key, TAnswer& value) {
        Answer(
            figure, key, [&](const TAnswer& kept) { value = kept; },
            [&] {
                figure.RecalculateOrUndo([&] { value = {}; });
                return value;
            });
        return value;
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
