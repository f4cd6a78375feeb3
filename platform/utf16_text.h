// UTF-16 text (the wide strings of Win32 interfaces) to and from UTF-8 and Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// Malformed UTF-8 bytes are taken as Windows-1252 bytes, as Utf8ToCp1252 takes them.
std::u16string Utf8ToUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

std::u16string Cp1252ToUtf16(std::string_view bytes);
// A character with no place in Windows-1252 becomes '?'.
std::string Utf16ToCp1252(std::u16string_view utf16);

} // namespace kv
