// A value at an offset of a record: fields of packed records lie at any offset, so they are
// copied out and in rather than read in place.
#pragma once

#include <cstring>

namespace kv {

template <class T> T ReadRecordField(const void* field) {
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

template <class T> void WriteRecordField(void* field, const T& value) {
    std::memcpy(field, &value, sizeof value);
}

} // namespace kv
