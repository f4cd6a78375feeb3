/*
 * Keeps query rows by key and judges whether they still hold at a given change stamp. Keep stores
 * them with the stamp and the running count written_, which Written raises and notes per table.
 * Find accepts an equal stamp at once, else weighs the counts for reads with named tables.
 */
#include "platform/dao/kept_reads.h"

#include <cstring>

namespace kv {

std::shared_ptr<const TDataPacket> TKeptReads::Find(const std::string& key,
                                                    const TDatabaseChangeStamp& stamp) const {
    const auto kept = reads_.find(key);
    if (kept == reads_.end()) {
        return nullptr;
    }
    const TRead& read = kept->second;
    if (read.stamp == stamp) {
        return read.rows;
    }
    // Another connection's commit, or a change the connection counts and nobody told, leaves
    // nothing standing.
    if (read.tables.empty() || read.stamp.Others != stamp.Others || read.stamp.Opening != stamp.Opening ||
        stamp.Own - read.stamp.Own != static_cast<std::int64_t>(written_ - read.written)) {
        // Own up by 3 while written_ is up by 2 means one change was not told, so its table is
        // unknown.
        return nullptr;
    }
    for (const std::string& table : read.tables) {
        const auto last = lastWritten_.find(table);
        // Equal counts pass: that write was told before the read was kept.
        if (last != lastWritten_.end() && last->second > read.written) {
            return nullptr;
        }
    }
    return read.rows;
}

void TKeptReads::Keep(std::string key, const TDatabaseChangeStamp& stamp,
                      std::shared_ptr<const TDataPacket> rows, std::vector<std::string> tables) {
    if (reads_.size() >= kMaxReads && !reads_.contains(key)) {
        reads_.clear();
    }
    reads_.insert_or_assign(std::move(key), TRead{stamp, std::move(rows), std::move(tables), written_});
}

void TKeptReads::Restamp(const TDatabaseChangeStamp& before, const TDatabaseChangeStamp& now) {
    for (auto& [key, read] : reads_) {
        if (read.stamp == before) {
            read.stamp = now;
            // Must move with the stamp, as Find compares the growth of both since the same moment.
            read.written = written_;
        }
    }
}

void TKeptReads::Written(const char* table) {
    ++written_;
    if (lastCount_ == nullptr || lastTable_ != table) {
        lastTable_ = table;
        std::string lower = lastTable_;
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c | 0x20);
            }
        }
        // Rehashing leaves unordered_map elements in place, so the pointer holds until its entry
        // is erased.
        lastCount_ = &lastWritten_[lower];
    }
    *lastCount_ = written_;
}

} // namespace kv
