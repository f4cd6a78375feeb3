// The SQL texts of the per-table operations, made from the catalogue's layouts: select, insert,
// update and delete, and the key condition that every keyed statement ends with.
#pragma once

#include <string>

#include "datalayer/catalogue/catalogue.h"

namespace kv {

class ODBCdbCl;

// "select * from T " (with its trailing blank; the caller's where text follows unchanged).
std::string SelectText(const TTableLayout& layout);
// "insert into T values (?,?,...)", one marker per column.
std::string InsertText(const TTableLayout& layout);
// "update T set A=?,B=?,... " (every column, in column order, with its trailing blank).
std::string UpdateText(const TTableLayout& layout);

// The key condition of a keyed table filled from rec: "A=1 and B='x''y' and C={d '1901-01-01'}",
// one comparison per condition column joined by " and ". Texts are quoted by SQLQuote (as UTF-8,
// from the record's Windows-1252), dates take the connection's date literal, and reals the
// shortest text of the value the connection stores (RealDigits). Answers the first column that
// cannot be written as a literal, and builds nothing: a text whose field holds no terminator (its
// value would run past the field), a real that is NaN or infinite, or a timestamp, which no key of
// the catalogue holds. Else
// nullptr; an empty condition for a keyless table.
const TColumnDesc* KeyCondition(const TTableLayout& layout, const void* rec, const ODBCdbCl& db,
                                std::string& condition);

} // namespace kv
