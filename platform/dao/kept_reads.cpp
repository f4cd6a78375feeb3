#include "platform/dao/kept_reads.h"

namespace kv {

std::shared_ptr<const TDataPacket> TKeptReads::Find(const std::string& key,
                                                   const TDatabaseChangeStamp& stamp) const {
    const auto kept = reads_.find(key);
    return kept != reads_.end() && kept->second.stamp == stamp ? kept->second.rows : nullptr;
}

void TKeptReads::Keep(std::string key, const TDatabaseChangeStamp& stamp, std::shared_ptr<const TDataPacket> rows) {
    if (reads_.size() >= kMaxReads && !reads_.contains(key)) {
        reads_.clear();
    }
    reads_.insert_or_assign(std::move(key), TRead{stamp, std::move(rows)});
}

void TKeptReads::Restamp(const TDatabaseChangeStamp& before, const TDatabaseChangeStamp& now) {
    for (auto& [key, read] : reads_) {
        if (read.stamp == before) {
            read.stamp = now;
        }
    }
}

} // namespace kv
