// A select's key values taken out of its text as parameters, so that one prepared statement serves
// every value of a where text: "where ENH_ID = 17" runs as "where ENH_ID = ?" with 17 bound.
// Only what SQLite reads the same either way is taken: a whole number of 64 bits or a text in
// quotes right after a comparison (=, ==, !=, <>, <, <=, >, >=), a whole number with its minus
// sign; a bound value, like a literal, has no affinity of its own, so the column's applies alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct TLiftedValue {
    bool isText = false;
    std::int64_t integer = 0;
    std::string text; // without its quotes, a doubled quote single
};

struct TLiftedSql {
    std::string sql; // with a ? for each value
    std::vector<TLiftedValue> values;
};

// Fills lifted from sql and answers true when it took a value out: sql is a select with no
// parameters of its own. The buffers of lifted are reused.
bool LiftLiterals(std::string_view sql, TLiftedSql& lifted);

} // namespace kv
