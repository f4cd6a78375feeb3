// memcpy without a call for the few bytes of a row's texts: most are a flag's one character or a
// code of a few, and the call and its choice of method cost more than the copy itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kv {

namespace few_bytes_copy_detail {

// Up to 2 × sizeof(Word) bytes as two words that may overlap, read and written within the count.
template <class Word> inline void CopyAsTwoWords(char* to, const char* from, std::size_t count) {
    Word first;
    Word last;
    std::memcpy(&first, from, sizeof first);
    std::memcpy(&last, from + count - sizeof last, sizeof last);
    std::memcpy(to, &first, sizeof first);
    std::memcpy(to + count - sizeof last, &last, sizeof last);
}

} // namespace few_bytes_copy_detail

// count bytes from from to to, which do not overlap.
inline void CopyFewBytes(char* to, const char* from, std::size_t count) {
    using namespace few_bytes_copy_detail;
    if (count > 16)
        std::memcpy(to, from, count);
    else if (count >= 8)
        CopyAsTwoWords<std::uint64_t>(to, from, count);
    else if (count >= 4)
        CopyAsTwoWords<std::uint32_t>(to, from, count);
    else if (count >= 2)
        CopyAsTwoWords<std::uint16_t>(to, from, count);
    else if (count == 1)
        *to = *from;
}

} // namespace kv
