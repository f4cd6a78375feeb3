// Windows-1252 and code page 850 tables, UTF-8 coding, and the 1252 case rules.
#include "platform/code_page.h"

#include <array>
#include <cstdint>

namespace kv {

namespace {

// 0x80-0x9F of Windows-1252. The five code points Windows leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 controls of the same value, as MultiByteToWideChar does.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// 0x80-0xFF of code page 850; 0x00-0x7F are ASCII.
constexpr std::array<char32_t, 128> kCp850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0-A7
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0-B7
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8-CF
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0-D7
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8-DF
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0-E7
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8-EF
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0-F7
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8-FF
};

// Lies above U+10FFFF, the highest value NextUtf8 lets through, so it can't be mistaken for a
// decoded character.
constexpr char32_t kNoChar = 0xFFFFFFFF;

char32_t Cp1252Decode(unsigned char b) {
    // Only these 32 bytes need the table; every other 1252 byte equals its code point. So 0x80
    // gives U+20AC, while 0xE6 gives U+00E6.
    if (b >= 0x80 && b <= 0x9F) {
        return kCp1252High[b - 0x80];
    }
    return b;
}

// The 1252 byte of a code point, or -1 when it has none.
int Cp1252Encode(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    // Code points 0x80-0x9F come here too, since those byte values mean other characters in 1252.
    // U+0081 is found at index 1 and gives 0x81, but U+0080 is not in the table and gives -1.
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == c) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

char32_t Cp850Decode(unsigned char b) {
    return b < 0x80 ? b : kCp850High[b - 0x80];
}

// The 850 byte of a code point, or -1 when it has none. Past ASCII no range matches its code
// points, so all of them are searched for: U+00E6 is at index 0x11 and gives 0x91.
int Cp850Encode(char32_t c) {
    if (c < 0x80) {
        return static_cast<int>(c);
    }
    for (std::size_t i = 0; i < kCp850High.size(); ++i) {
        if (kCp850High[i] == c) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

// Writes one to four bytes by the size of the code point: U+20AC becomes E2 82 AC. Surrogates and
// values past U+10FFFF are not checked here, so callers must not pass them.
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

// Decodes one well-formed UTF-8 sequence at text[pos]; kNoChar (and length 1) when the bytes
// there are not one (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short).
char32_t NextUtf8(std::string_view text, std::size_t pos, std::size_t& length) {
    // Set before any return, so that each failure moves the caller on by exactly one byte and its
    // loop always ends. The caller must keep pos below text.size(), as the lead byte is read
    // unchecked.
    length = 1;
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        return lead;
    }
    std::size_t n = 0;
    char32_t c = 0;
    // The smallest code point that needs a sequence of this length. C0 80 decodes to 0, which is
    // below 0x80, and is refused as overlong.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        n = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return kNoChar;
    }
    // Must come before the loop, which reads up to text[pos + n - 1].
    if (pos + n > text.size()) {
        return kNoChar;
    }
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) {
            return kNoChar;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return kNoChar;
    }
    length = n;
    return c;
}

// Code points of UTF-8 text; a byte that starts no well-formed sequence stands for its 1252 character.
template <typename Sink> void ForEachChar(std::string_view utf8, Sink sink) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t length = 0;
        char32_t c = NextUtf8(utf8, pos, length);
        // The length is 1 here, so the bytes after the bad one are decoded afresh. In E6 62 the
        // lead byte asks for two continuation bytes and 62 is not one: the result is U+00E6, then
        // 'b'.
        if (c == kNoChar) {
            c = Cp1252Decode(static_cast<unsigned char>(utf8[pos]));
        }
        sink(c);
        pos += length;
    }
}

unsigned char Upper1252(unsigned char b) {
    if (b >= 'a' && b <= 'z') {
        return static_cast<unsigned char>(b - 0x20);
    }
    // Small and capital letters lie 0x20 apart here. 0xF7 is the division sign and its counterpart
    // 0xD7 the multiplication sign, so neither is a case pair.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) {
        return static_cast<unsigned char>(b - 0x20);
    }
    switch (b) {
    case 0x9A:
        return 0x8A; // š
    case 0x9C:
        return 0x8C; // œ
    case 0x9E:
        return 0x8E; // ž
    // Can't join the range above: 0xFF - 0x20 is 0xDF, which is ß.
    case 0xFF:
        return 0x9F; // ÿ
    default:
        return b; // ß and µ have no upper case in 1252
    }
}

unsigned char Lower1252(unsigned char b) {
    if (b >= 'A' && b <= 'Z') {
        return static_cast<unsigned char>(b + 0x20);
    }
    // The mirror of the range in Upper1252. It stops at 0xDE because 0xDF, ß, is already a small
    // letter.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) {
        return static_cast<unsigned char>(b + 0x20);
    }
    switch (b) {
    case 0x8A:
        return 0x9A;
    case 0x8C:
        return 0x9C;
    case 0x8E:
        return 0x9E;
    case 0x9F:
        return 0xFF;
    default:
        return b;
    }
}

// Applies a 1252 case rule to UTF-8 text; characters outside 1252 and malformed bytes stay as they are.
std::string MapCase(std::string_view utf8, unsigned char (*rule)(unsigned char)) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        std::size_t length = 0;
        const char32_t c = NextUtf8(utf8, pos, length);
        // Both malformed bytes and characters without a 1252 byte become -1, so that the branch
        // below copies their source bytes untouched.
        const int b = c == kNoChar ? -1 : Cp1252Encode(c);
        if (b < 0) {
            out.append(utf8.substr(pos, length));
        } else {
            // The rule works on 1252 bytes, so the character goes there and back: C3 A6 is byte
            // 0xE6, the rule for capitals gives 0xC6, and C3 86 is written.
            AppendUtf8(out, Cp1252Decode(rule(static_cast<unsigned char>(b))));
        }
        pos += length;
    }
    return out;
}

void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // Leaves 20 bits, ten for each surrogate: U+1F600 becomes 0xF600, which gives D83D DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

// The code points of UTF-16 text, a lone surrogate as U+FFFD.
template <typename Sink> void ForEachUtf16Char(std::u16string_view utf16, Sink sink) {
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // The bound is tested before the next unit is read, so a high surrogate at the end of the
        // text falls through to the replacement below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            // The low half is already used; without this step it would be seen again as a lone
            // surrogate.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        sink(c);
    }
}

} // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Only an estimate: a byte past ASCII takes two or three bytes in UTF-8, so the string may
    // still grow.
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        AppendUtf8(out, Cp1252Decode(static_cast<unsigned char>(ch)));
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    bool replaced = false;
    return Utf8ToCp1252(utf8, replaced);
}

std::string Utf8ToCp1252(std::string_view utf8, bool& replaced) {
    std::string out;
    out.reserve(utf8.size());
    // Cleared on every call, so a caller converting several texts must collect the flag itself.
    replaced = false;
    ForEachChar(utf8, [&out, &replaced](char32_t c) {
        const int b = Cp1252Encode(c);
        // Stays set after the first loss. A '?' already in the text does not set it, nor does a
        // malformed byte, which ForEachChar reads as 1252 and which therefore comes back as the
        // same byte.
        replaced = replaced || b < 0;
        out += b < 0 ? '?' : static_cast<char>(b);
    });
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: sequences of one to three bytes give one unit, and four bytes give
    // two.
    out.reserve(utf8.size());
    ForEachChar(utf8, [&out](char32_t c) { AppendUtf16(out, c); });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    ForEachUtf16Char(utf16, [&out](char32_t c) { AppendUtf8(out, c); });
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // One unit is enough, as every character of 1252 lies below 0x10000.
        out += static_cast<char16_t>(Cp1252Decode(static_cast<unsigned char>(ch)));
    }
    return out;
}

std::string Utf16ToCp1252(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    ForEachUtf16Char(utf16, [&out](char32_t c) {
        // A lone surrogate arrives as U+FFFD, which has no 1252 byte, and so ends as '?'. A valid
        // pair gives a single '?', not two.
        const int b = Cp1252Encode(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    });
    return out;
}

std::string Cp850ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        AppendUtf8(out, Cp850Decode(static_cast<unsigned char>(ch)));
    }
    return out;
}

std::string Utf8ToCp850(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // A malformed byte is read as 1252 here too, not as 850: a lone 0xE6 becomes U+00E6 and is
    // written as 0x91.
    ForEachChar(utf8, [&out](char32_t c) {
        const int b = Cp850Encode(c);
        out += b < 0 ? '?' : static_cast<char>(b);
    });
    return out;
}

std::string Cp1252ToCp850(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Goes by way of the code point, one byte in and one out, so the length is kept. The euro
        // sign, 0x80 in 1252, is not in 850 and becomes '?'.
        const int b = Cp850Encode(Cp1252Decode(static_cast<unsigned char>(ch)));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string Cp850ToCp1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Box-drawing characters have no 1252 byte, so 0xB3 (U+2502) becomes '?' and can't be
        // converted back.
        const int b = Cp1252Encode(Cp850Decode(static_cast<unsigned char>(ch)));
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string AnsiUpperCase(std::string_view utf8) {
    return MapCase(utf8, Upper1252);
}

std::string AnsiLowerCase(std::string_view utf8) {
    return MapCase(utf8, Lower1252);
}

// Characters outside 1252 must match exactly, as their case is not folded. A lone byte 0xE6 also
// differs from the UTF-8 form C3 A6, since MapCase keeps malformed bytes.
bool AnsiSameText(std::string_view a, std::string_view b) {
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

// Takes 1252 bytes, not UTF-8: each byte is mapped by itself, so the two bytes of a UTF-8 letter
// would be changed separately.
std::string AnsiUpperCase1252(std::string_view bytes) {
    std::string out(bytes);
    for (char& ch : out) {
        ch = static_cast<char>(Upper1252(static_cast<unsigned char>(ch)));
    }
    return out;
}

bool AnsiSameText1252(std::string_view a, std::string_view b) {
    // Texts of unequal length can't match, because the case rule maps one byte to one byte. The
    // loop below also relies on this to index b.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Upper1252(static_cast<unsigned char>(a[i])) != Upper1252(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace kv
