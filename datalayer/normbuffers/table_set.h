// A set of table numbers 0 to 255; a higher number is never a member.
#pragma once

#include <bitset>
#include <initializer_list>
#include <span>

#include "datalayer/catalogue/odbc_table_no.h"

namespace kv {

class TTableSet {
public:
    TTableSet() = default;
    TTableSet(std::initializer_list<ODBCTableNo> tables) {
        for (ODBCTableNo t : tables)
            Include(t);
    }
    // Explicit, so a span of tables does not turn into a set unnoticed; repeated tables count
    // once.
    explicit TTableSet(std::span<const ODBCTableNo> tables) {
        for (ODBCTableNo t : tables)
            Include(t);
    }

    static constexpr int Places = 256;

    void Include(int table) {
        // A number outside 0 to 255 is passed over silently. Without the test bitset::set would
        // throw, and a negative number would become a huge index.
        if (table >= 0 && table < Places)
            bits_.set(static_cast<size_t>(table));
    }
    void Exclude(int table) {
        if (table >= 0 && table < Places)
            bits_.reset(static_cast<size_t>(table));
    }
    // The range is tested first, so asking for 300 gives false instead of an exception.
    bool Contains(int table) const { return table >= 0 && table < Places && bits_.test(static_cast<size_t>(table)); }
    bool Empty() const { return bits_.none(); }
    int Count() const { return static_cast<int>(bits_.count()); }

private:
    std::bitset<Places> bits_;
};

} // namespace kv
