// A yes/no column of the field database as a Boolean byte of a transfer record.
#pragma once

#include <cstdint>

namespace kv {

// 'J'/'j' 1, 'N'/'n' 0, an empty (NULL) column 0; any other letter raises EKvMissingData
// "AssignKvBoolean - not valid".
uint8_t AssignKvBoolean(const char* letter);

} // namespace kv
