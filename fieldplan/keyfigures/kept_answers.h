// The answers a key figure keeps for every key it was asked for, until one of its sources changes.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "fieldplan/keyfigures/noegle_tal.h"

namespace kv {

// A figure's computed answers by key. They hold while the figure is clean and nothing but its own
// keyed computations gave it a new stamp or marked it dirty: a source's change, an invalidation
// or a recalculation from outside forgets them all.
template <class TKey, class TAnswer> class TKeptAnswers {
public:
    // The kept answer for key, or nil when the figure must compute it.
    const TAnswer* Find(TNoegleTal& figure, const TKey& key) {
        if (figure.IsDirty() || figure.GetChangeStamp() != stamp_ || figure.dirtyMarks_ != dirtyMarks_) {
            answers_.clear();
            return nullptr;
        }
        const auto it = answers_.find(key);
        return it == answers_.end() ? nullptr : &it->second;
    }

    // After key was computed; a computation that left the figure dirty keeps nothing.
    void Keep(const TNoegleTal& figure, const TKey& key, TAnswer answer) {
        if (figure.dirty_)
            return;
        if (figure.dirtyMarks_ != dirtyMarks_) {
            answers_.clear();
            dirtyMarks_ = figure.dirtyMarks_;
        }
        stamp_ = figure.GetChangeStamp();
        answers_.insert_or_assign(key, std::move(answer));
    }

    int Count() const { return static_cast<int>(answers_.size()); }

private:
    std::map<TKey, TAnswer> answers_;
    int32_t stamp_ = 0;
    uint32_t dirtyMarks_ = 0;
};

} // namespace kv
