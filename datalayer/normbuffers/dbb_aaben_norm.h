// Open norms addressed by norm references, with a cached look-up and a choice-list filler.
#pragma once

#include <memory>
#include <string>

#include "datalayer/buffers/buffer_cache_link.h"
#include "datalayer/buffers/record_cache.h"
#include "datalayer/general/kv_string_list.h"
#include "datalayer/normbuffers/dbb_all.h"

namespace kv {

// A record begins NORMNR, PARTINR, NIVEAU, OPTID, NORMTID, SLUTTID, KILDE (from KeyOffset).
class TDBBAabenNorm : public TDBBAll {
public:
    explicit TDBBAabenNorm(ODBCTableNo table, TConnection connection = TConnection::ByLevel);
    ~TDBBAabenNorm() override;

    // One line per norm visible at level on date: "<name>" or "^ <level>\t*<name>" with
    // withLevelMark, sorted by name then level (nameFirst) or by level then name; each line's
    // object is the record number. An empty buffer leaves the list alone.
    virtual void FillList(TKvStringList& list, char level, const TDateRec& date, bool withLevelMark,
                          bool nameFirst);
    virtual bool IncludeInList(const void* recPtr);
    // The zero-terminated text shown for a record.
    virtual const char* ListName(const void* recPtr);

    // The first row in stored order matching ref (exactly, or with AllowFallback by the fallback
    // rule) and valid on date. True when none (index 0). Answers are cached until the buffer
    // changes, is cleared or reloaded, or the level or sources change.
    bool FindAaben(int32_t& index, std::string_view normRef, const TDateRec& date);

    int32_t KeyOffset = 0;
    uint8_t AllowFallback = 0;
    TCache& Cache() { return *cache_; }

private:
    std::unique_ptr<TCache> cache_;
    std::unique_ptr<TBufferCacheLink> cacheLink_;
    uint32_t cacheGeneration_;
};

} // namespace kv
