// kvhost's upg verb: a structure-converter library (upgNN.so) loaded as the conversion program
// loads it, asked for its versions or run once on one database, its answers one per line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kv::kvhost {

// args after "upg": LIB info | LIB run DBTYPE INITIALS [--maxlen N]. Initials are UTF-8 on the
// command line and Windows-1252 across the interface. Exit code: the last error's code after a
// failed run (0 after success), 2 for a bad command line, a missing library or export.
int ConverterMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kv::kvhost
