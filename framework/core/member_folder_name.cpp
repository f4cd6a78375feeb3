// The check of a member number that names a property folder.
#include "framework/core/member_folder_name.h"

namespace kv {

bool SafeMemberFolderName(const std::string& memberNo) {
    return !memberNo.empty() && memberNo != "." && memberNo != ".." &&
           memberNo.find_first_of("/\\:") == std::string::npos;
}

} // namespace kv
