// Whether a member number typed or read from outside may name the member's property folder.
#pragma once

#include <string>

namespace kv {

// The member number may name a property folder: not empty, no separator, not "." or "..".
bool SafeMemberFolderName(const std::string& memberNo);

} // namespace kv
