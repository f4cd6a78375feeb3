// Whether an SQL text holds one statement: the text the layer sends to any DBMS never runs a
// second one after a ';' (a where text from outside could otherwise delete rows on PostgreSQL).
#pragma once

#include <string_view>

namespace kv {

// True when nothing but blanks, comments and ';' follows the first ';' outside quoted text
// ('…' with '' inside, "…" identifiers, $tag$…$tag$), comments (-- to the line end, /* */) and,
// in a CREATE TRIGGER, the body's BEGIN … END.
bool HoldsOneStatement(std::string_view sql);

} // namespace kv
