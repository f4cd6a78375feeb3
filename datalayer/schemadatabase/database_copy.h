// Databases of a kind copied from one connection to another through the data layer: a file onto
// a server, a server's tables into a file, and the rows of one table over another's.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/catalogue/odbc_table_no.h"

namespace kv {

class ODBCdbCl;

// The data layer's error boxes while it lives, kept as the reason of a failure; the boxes shown
// before come back after it.
class TCollectedBoxes {
public:
    TCollectedBoxes();
    ~TCollectedBoxes();
    TCollectedBoxes(const TCollectedBoxes&) = delete;
    TCollectedBoxes& operator=(const TCollectedBoxes&) = delete;

    std::string Take() { return std::exchange(text_, {}); }

private:
    std::string text_;
    std::function<void(const std::string& text)> previous_;
};

// Inserts every row of the table of source into the same table of target; false, with the
// reason in error (and what boxes collected), when a row cannot be read or is refused.
bool CopyTableRows(ODBCdbCl& source, ODBCdbCl& target, ODBCTableNo table, TCollectedBoxes& boxes,
                   std::string& error);

// Creates every table of the kind (generation 6) with its indexes through targetConnect (a
// server, or a new SQLite file) and copies into them every row of the same tables of the
// database of sourceConnect. All in one transaction on the target: a table it holds already, or
// a row it refuses, leaves it as it was. Returns false with the reason in error (never the
// password of a connect string).
bool CopyDatabase(const TDatabaseKind& kind, const std::string& sourceConnect,
                  const std::string& targetConnect, std::string& error);

} // namespace kv
