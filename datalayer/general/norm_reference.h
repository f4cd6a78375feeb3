// Norm references: norm number (positions 1-6, right-aligned), part number (7-9, right-aligned),
// level letter (10: L, V or E) and source name (11-18).
//
// References are record-field text: Windows-1252 bytes, read up to the first zero byte, so a
// caller passes a fixed field whole as std::string_view(field, sizeof field).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Builds the reference. A number with more digits than its field shifts the later fields, and
// the source is not padded, so the text is shorter than 18 characters for a short source.
std::string MakeNormRef(int32_t normNo, int32_t partNo, char level, std::string_view source);
// The same into a zero-terminated buffer of destSize bytes; a longer text is cut to fit.
void MakeNormRef(int32_t normNo, int32_t partNo, char level, std::string_view source, char* dest,
                 size_t destSize);

// Splits a reference; level is '\0' and source empty when the reference is too short to hold
// them. Raises EConvertError when a number field holds no valid integer.
void SplitNormRef(std::string_view ref, int32_t& normNo, int32_t& partNo, char& level, std::string& source);

// False for an empty reference; else whether it has the norm and part number, exactly the level
// letter and, trimmed and ignoring letter case, the source. Raises EConvertError on reaching a
// number field that holds no valid integer (the part number only once the norm number matched).
bool SameNormRef(std::string_view ref, int32_t normNo, int32_t partNo, char level, std::string_view source);

} // namespace kv
