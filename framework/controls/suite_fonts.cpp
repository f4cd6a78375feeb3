// The font faces the suite's forms name, pinned to faces every installation has.
#include "framework/controls/suite_fonts.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kv {

namespace {

// Turns a face name into a font: the name is looked up in a small table without regard to case, a
// match gives the pinned family, and the family with a pixel size and weight makes the QFont.
struct PinnedFace {
    std::string_view face;
    const char* family;
};

constexpr std::array<PinnedFace, 3> PinnedFaces = {{
    {"MS Sans Serif", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
}};

bool SameFace(std::string_view a, std::string_view b) {
    // Giving both ends of both ranges makes equal compare the lengths too, so "Arial" does not
    // match "Arial Black".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

QString PinnedFontFamily(std::string_view face) {
    for (const PinnedFace& pinned : PinnedFaces) {
        if (SameFace(face, pinned.face))
            return QString::fromLatin1(pinned.family);
    }
    return QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
}

QFont SuiteFont(std::string_view face, int pixelSize, bool bold) {
    QFont font(PinnedFontFamily(face));
    // Qt accepts only pixel sizes above 0, so 0 or a negative size becomes 1.
    font.setPixelSize(std::max(pixelSize, 1));
    font.setBold(bold);
    return font;
}

} // namespace kv
