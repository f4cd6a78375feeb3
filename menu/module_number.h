// The number of a module key: the last entry of the module table equal to it, -2 for none.
#pragma once

#include <string_view>

namespace kv {

int ModuleNumberOfKey(std::string_view key);

// The picture modules by region index 0..6; -1 for a key that is none of them.
int PictureIndexOfKey(std::string_view key);
extern const char* const PictureModuleKeys[7];

} // namespace kv
