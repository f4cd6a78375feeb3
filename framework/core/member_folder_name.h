// Whether a member number typed or read from outside may name the member's property folder.
#pragma once

#include <string>

namespace kv {

// The member number may name a property folder: 1 to 8 characters (a member number's width), not
// "." or "..", without a separator, drive colon or control character.
bool SafeMemberFolderName(const std::string& memberNo);

} // namespace kv
