// kvhost's hubcall verb: one call of a Hubcall.so export, its result, out values and error text
// printed one per line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kv::kvhost {

// args: LIB EXPORT ARG... (after "hubcall"). Texts are UTF-8 on the command line and Windows-1252
// across the interface; "-" is the undefined module number or time; times "YYYY-MM-DD hh:mm:ss".
// Exit code 0 when the call answered -1, 1 when it answered an error, 2 for a bad command line.
int HubcallMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kv::kvhost
