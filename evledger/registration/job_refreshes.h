// What one print job has brought up to date, and where the property file stood then. While the
// job runs only the job itself writes, so the totals of an area recomputed for a period, or a
// dataset read again, are still up to date while the file's change stamp is the same: the job's
// later sections, and its output pass after the preparation, need not do it again.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "platform/dao/dao_database.h"

namespace kv {

class TJobRefreshes {
public:
    TJobRefreshes() = default;
    TJobRefreshes(const TJobRefreshes&) = delete;
    TJobRefreshes& operator=(const TJobRefreshes&) = delete;
    // What the job left open for its later sections is closed as the job ends.
    ~TJobRefreshes() {
        for (auto& [what, close] : atEnd_) {
            try {
                close();
            } catch (...) {
                // The next job opens them afresh in any case.
            }
        }
    }

    // True when what (an area, a dataset) was brought up to date for the period at stamp now.
    bool StillFresh(const void* what, int periodId, const TDatabaseChangeStamp& now) const {
        const auto kept = refreshed_.find({what, periodId});
        return kept != refreshed_.end() && kept->second == now;
    }
    void Refreshed(const void* what, int periodId, const TDatabaseChangeStamp& now) {
        refreshed_[{what, periodId}] = now;
    }
    // Writes since before changed no value: what was up to date then still is.
    void Restamp(const TDatabaseChangeStamp& before, const TDatabaseChangeStamp& now) {
        for (auto& [what, stamp] : refreshed_) {
            if (stamp == before) {
                stamp = now;
            }
        }
    }
    // Closes what when the job ends, instead of now (once, whatever the number of calls).
    void CloseAtEnd(const void* what, std::function<void()> close) { atEnd_.emplace(what, std::move(close)); }

    // Where the norm file stood as the job began; the job never writes it.
    void NormsAt(const TDatabaseChangeStamp& norms) { norms_ = norms; }
    const TDatabaseChangeStamp& Norms() const { return norms_; }

private:
    TDatabaseChangeStamp norms_;
    std::map<std::pair<const void*, int>, TDatabaseChangeStamp> refreshed_;
    std::map<const void*, std::function<void()>> atEnd_;
};

} // namespace kv
