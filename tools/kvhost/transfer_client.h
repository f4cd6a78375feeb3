// kvhost's xferev and mark verbs: the transfer libraries loaded as Evledger and the economy
// program load them, called once, their answers one per line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kv::kvhost {

// args after "xferev": LIB YEAR MEMBER [--capacity N]. Prints the interface version, the result
// and Msg. Exit code 0 after a call (whatever it answered), 2 for a bad command line, a missing
// library or export.
int XferevMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// args after "mark": LIB budget|control MEMBER YEAR [--int] [--prodgren N] [--economy] [--sums]
// [--capacity N]. --int calls the integer form with the member as a number. Prints the version,
// the result, the file name, the count, and MX_GetLastError's code and text.
int MarkMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kv::kvhost
