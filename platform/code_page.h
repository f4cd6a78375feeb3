// Windows-1252 and code page 850 (the OEM set) to and from UTF-8, by our own tables; and UTF-16,
// the wide strings of Win32 interfaces.
#pragma once

#include <string>
#include <string_view>

namespace kv {

std::string Cp1252ToUtf8(std::string_view bytes);
// A character with no place in Windows-1252 becomes '?'; malformed UTF-8 bytes are taken as
// Windows-1252 bytes, so text that already was 1252 passes unchanged.
std::string Utf8ToCp1252(std::string_view utf8);
// The same, and whether any character had no Windows-1252 byte and became '?'.
std::string Utf8ToCp1252(std::string_view utf8, bool& replaced);

// UTF-16 text. Malformed UTF-8 bytes are taken as Windows-1252 bytes, as above; a lone
// surrogate becomes U+FFFD, and in Windows-1252 '?' like any character it has no place for.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u16string Cp1252ToUtf16(std::string_view bytes);
std::string Utf16ToCp1252(std::u16string_view utf16);

std::string Cp850ToUtf8(std::string_view bytes);
std::string Utf8ToCp850(std::string_view utf8);

// The Windows ToOem / OemToChar pair: Windows-1252 bytes to code page 850 bytes and back.
std::string Cp1252ToCp850(std::string_view bytes);
std::string Cp850ToCp1252(std::string_view bytes);

// Case rules of the Windows-1252 letters (ASCII and the accented Latin-1 letters, æ ø å among them)
// on UTF-8 text.
std::string AnsiUpperCase(std::string_view utf8);
std::string AnsiLowerCase(std::string_view utf8);
bool AnsiSameText(std::string_view a, std::string_view b);
// The same rules on Windows-1252 bytes.
std::string AnsiUpperCase1252(std::string_view bytes);
bool AnsiSameText1252(std::string_view a, std::string_view b);

} // namespace kv
