// UTF-16 text to and from UTF-8, and through UTF-8 to and from Windows-1252.
#include "platform/utf16_text.h"

#include "platform/code_page.h"

#include <cstdint>

namespace kv {

namespace {

// The lead byte tells the length and each byte after it carries six bits: U+20AC becomes E2 82 AC.
// Surrogates are not refused here; Utf16ToUtf8 replaces them before the call.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // Less 0x10000, twenty bits are left, ten for each half: U+1F600 leaves 0xF600 and gives
        // D83D DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

// The code point of a well-formed UTF-8 sequence at text[pos] and its length; 0 for none.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[pos + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    // The least code point that needs this length; a smaller one is an overlong form, such as C0
    // 80 for 0, and is refused.
    char32_t min = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Comes before the loop, which reads length bytes from pos: a sequence cut off by the end of
    // the text counts as none.
    if (pos + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any text: no sequence gives more units than it has bytes, four bytes giving two.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(utf8, pos, c);
        if (length == 0) {
            // One stray byte, read as Windows-1252.
            const std::string one = Cp1252ToUtf8(utf8.substr(pos, 1));
            DecodeUtf8(one, 0, c);
            // Only one byte is passed, so that a valid character after a broken lead is still
            // read: C3 41 gives U+00C3 and then "A".
            pos += 1;
        } else {
            pos += length;
        }
        AppendUtf16(out, c);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // The reverse of AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is
            // U+1F600. The second half is used up here, hence the extra step of i.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A half without its partner has no valid UTF-8 form and becomes the replacement
            // character.
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view bytes) {
    return Utf8ToUtf16(Cp1252ToUtf8(bytes));
}

std::string Utf16ToCp1252(std::u16string_view utf16) {
    return Utf8ToCp1252(Utf16ToUtf8(utf16));
}

} // namespace kv
