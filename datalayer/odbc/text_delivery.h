// Text the database hands back (UTF-8) delivered into a fixed field of Windows-1252 characters,
// telling what the field could not hold.
#pragma once

#include <cstddef>
#include <string_view>

namespace kv {

struct TTextDelivery {
    bool Cut = false;      // the text was longer than the field
    bool Replaced = false; // a character outside Windows-1252 became '?'
};

// Writes at most width characters of utf8, converted, and a terminator into field (width + 1
// bytes); one Windows-1252 byte is one character, so the cut never splits one. driverCut: the
// driver filled its buffer and stopped, so the text goes on and its last character may be
// broken. With trimBlanks the text's trailing blanks are dropped first: they neither count
// towards its length nor reach the field.
TTextDelivery DeliverText(std::string_view utf8, bool driverCut, size_t width, char* field,
                          bool trimBlanks = true);

} // namespace kv
