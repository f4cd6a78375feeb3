// Whether an SQL text holds one statement: the text the layer sends to any DBMS never runs a
// second one after a ';' (a where text from outside could otherwise delete rows).
#pragma once

#include <string_view>

namespace kv {

// The lexical rules by which a DBMS splits a text into tokens. Unknown: every rule set must find
// one statement, so a text passes only when no DBMS could read two in it.
enum class TSqlLexis { SQLite, PostgreSQL, Unknown };

// The rules of the DBMS that calls itself dbmsName (SQL_DBMS_NAME).
TSqlLexis SqlLexisOf(std::string_view dbmsName);

// True when no token but ';' follows the first ';' token, as the DBMS reads the text (up to its
// first zero byte, which ends it for every driver). SQLite: '…' strings and X'…' blobs, "…", `…`
// and […] identifiers, $, :, @ and # variables with their TCL forms, -- and /* */ comments, and
// the BEGIN … END body of a CREATE TRIGGER. PostgreSQL: standard, E'…', B'…', X'…', N'…' and
// U&'…' strings with their continuations over a line break, read with and without
// standard_conforming_strings (both must find one statement), $tag$ quotes, "…" and U&"…"
// identifiers, identifiers holding '$', nested /* */ comments and -- comments; a number run
// into a name (read differently by server versions) is refused.
bool HoldsOneStatement(std::string_view sql, TSqlLexis lexis);
// The same for the where text that follows a select's opening of the layer's own, "select * from "
// and a table's name and a blank: read from a token's start, inside a select, which opens no
// trigger body; the answer is the whole text's.
bool WhereHoldsOneStatement(std::string_view where, TSqlLexis lexis);

} // namespace kv
