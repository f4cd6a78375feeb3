// The check of a member number that names a property folder.
#include "framework/core/member_folder_name.h"

namespace kv {

bool SafeMemberFolderName(const std::string& memberNo) {
    if (memberNo.empty() || memberNo == "." || memberNo == "..")
        return false;
    // UTF-8: the width counts characters, not the bytes after the first of each.
    size_t characters = 0;
    for (unsigned char c : memberNo) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;
        if ((c & 0xc0) != 0x80)
            ++characters;
    }
    return characters <= 8;
}

} // namespace kv
