// The 18-character reference of a standard crop that field crops hold: norm number (1-6) and
// part number (7-9) right-aligned, level letter (10), source left-aligned (11-18).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::upg {

// From the columns as stored (Windows-1252 bytes); the source is cut to 8 characters.
std::string StandardCropReference(int32_t normNr, int32_t partiNr, std::string_view niveau,
                                  std::string_view kilde);

struct TStandardCropKey {
    int32_t NormNr = 0;
    int32_t PartiNr = 0;
    std::string Niveau; // one character, or empty
    std::string Kilde;  // trimmed
};
// Nothing when the number or part is not an integer.
std::optional<TStandardCropKey> SplitStandardCropReference(std::string_view reference);

} // namespace kv::upg
