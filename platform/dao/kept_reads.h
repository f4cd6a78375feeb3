// The rows queries read from one database, by their text and the values bound to it, with the
// file's change stamp at the read. A query read again while the stamp is the same gets the same
// rows: a print job reads the same tables for every section, and all again for its output.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/dao/change_stamp.h"
#include "platform/dataset/data_set.h"

namespace kv {

class TKeptReads {
public:
    // The rows read for key at stamp, or null.
    std::shared_ptr<const TDataPacket> Find(const std::string& key, const TDatabaseChangeStamp& stamp) const;
    void Keep(std::string key, const TDatabaseChangeStamp& stamp, std::shared_ptr<const TDataPacket> rows);
    void Clear() { reads_.clear(); }
    // What was read at before holds at now as well.
    void Restamp(const TDatabaseChangeStamp& before, const TDatabaseChangeStamp& now);

private:
    struct TRead {
        TDatabaseChangeStamp stamp;
        std::shared_ptr<const TDataPacket> rows;
    };
    // More than a job reads: they go all at once rather than one by one.
    static constexpr std::size_t kMaxReads = 1000;
    std::unordered_map<std::string, TRead> reads_;
};

} // namespace kv
