// ODBC escape clauses rewritten for a DBMS that does not know them: the SQL the layer writes for
// the non-Access dialect, as SQLite itself reads it.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// {d 'x'}, {t 'x'} and {ts 'x'} become the literal 'x' (the text form SQLite keeps dates and
// times in); {fn f(...)} becomes f(...); {oj ...} becomes its join; {escape 'c'} becomes
// escape 'c'. Text in quotes ('...', "...") and in brackets is left as it stands.
std::string WithoutODBCEscapes(std::string_view sql);

} // namespace kv
