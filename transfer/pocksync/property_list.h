// The properties the link editor offers: member folders with a field database whose number the
// menu database knows.
#pragma once

#include <string>
#include <vector>

namespace kv {
class ODBCdbCl;
}

namespace kv::pocksync {

// Appends "<folder> - <member name>" (UTF-8, the name trimmed) for each entry of ejendomdir (a
// suite path), in name order, that holds Zuzi\MarkDb.mdb and is a member number in
// MENUDB_MEDLEM of menuDb. A look-up that fails skips its entry without a message.
void listProperties(const std::string& ejendomdir, ODBCdbCl& menuDb, std::vector<std::string>& list);

} // namespace kv::pocksync
