// The names a statement's text gives: every identifier outside its literals and comments, in
// lower case, whatever it stands for. The tables a statement reads are among them.
#pragma once

#include <string>
#include <vector>

namespace kv {

// Each name once, in the order first given; "quoted", [bracketed] and `backticked` names without
// their quotes.
std::vector<std::string> NamesInSql(const std::string& sql);

} // namespace kv
