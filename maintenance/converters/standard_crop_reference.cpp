// Standard-crop references built and split.
#include "maintenance/converters/standard_crop_reference.h"

#include "platform/number_text.h"

namespace kv::upg {

namespace {

// Pads but never cuts: a number wider than its column pushes the later columns to the right.
std::string RightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

std::string StandardCropReference(int32_t normNr, int32_t partiNr, std::string_view niveau,
                                  std::string_view kilde) {
    std::string source(kilde.substr(0, 8));
    // Blanks fill a short source, which keeps the reference at 18 characters as long as both
    // numbers fit.
    source.resize(8, ' ');
    // For 12, 3, "A" and "DK" the columns are "    12", "  3", "A" and "DK      ".
    return RightAligned(std::to_string(normNr), 6) + RightAligned(std::to_string(partiNr), 3) +
           (niveau.empty() ? std::string(" ") : std::string(niveau.substr(0, 1))) + source;
}

std::optional<TStandardCropKey> SplitStandardCropReference(std::string_view reference) {
    TStandardCropKey key;
    const std::string number = Trimmed(reference.substr(0, 6));
    // substr throws when its start lies past the end, so each later column is read only if the
    // reference reaches it.
    const std::string part = Trimmed(reference.size() > 6 ? reference.substr(6, 3) : std::string_view());
    if (!TryStrToInt(number, key.NormNr) || !TryStrToInt(part, key.PartiNr))
        return std::nullopt;
    // The level is not trimmed: one that was built from an empty text comes back as a blank.
    if (reference.size() > 9)
        key.Niveau = std::string(reference.substr(9, 1));
    if (reference.size() > 10)
        key.Kilde = Trimmed(reference.substr(10, 8));
    return key;
}

} // namespace kv::upg
