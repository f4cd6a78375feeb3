// kvhost's pdabridge verb: the handheld library loaded as the synchroniser loads it, its three
// callbacks registered and one PDAtoMark call made, every box and log line printed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kv::kvhost {

// args after "pdabridge": LIB --user U --member M --flags F --plan N [--answers FILE] [--msglen N]
// [--no-msg-callback]. Each box takes the next line of FILE (a button's word, or 1 or 2), else
// its first button. Prints "Boks: caption | text | buttons -> answer", "level<TAB>text",
// "Resultat: code" and "Msg: text" (UTF-8). Exit code 0 after the call, 2 for a bad command line,
// a missing library or export.
int PdaBridgeMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace kv::kvhost
