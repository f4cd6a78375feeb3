// kvhost's bindump verb: a transfer file's table block printed field by field.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kv::kvhost {

// args after "bindump": FILE. The header's values, then each record's fields by name (the
// record kind told by the record size); reals with 15 significant digits, "-" for a missing
// value. Exit code 2 for a file that is no transfer file.
int BinDumpMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kv::kvhost
