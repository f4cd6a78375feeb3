// Where a database file stood at a moment.
#pragma once

#include <cstdint>

namespace kv {

// The rows this connection had changed, and the version of the data as other connections left
// it; both count afresh on each opening, so the opening is part of the stamp. Equal stamps:
// nothing was written in between.
struct TDatabaseChangeStamp {
    std::int64_t Own = -1;
    std::int64_t Others = -1;
    std::int64_t Opening = -1;
    bool operator==(const TDatabaseChangeStamp&) const = default;
};

} // namespace kv
