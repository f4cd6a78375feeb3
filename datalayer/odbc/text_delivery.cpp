// Converting and cutting fetched text into its field.
#include "datalayer/odbc/text_delivery.h"

#include <algorithm>
#include <string>

#include "platform/ascii_text.h"
#include "platform/code_page.h"
#include "platform/few_bytes_copy.h"

namespace kv {

namespace {

// A text the driver cut at the end of its buffer may end inside a character: drop that part.
std::string_view WithoutBrokenTail(std::string_view text) {
    size_t back = 0;
    while (back < text.size() && back < 3 &&
           (static_cast<unsigned char>(text[text.size() - 1 - back]) & 0xC0) == 0x80)
        ++back;
    if (back == text.size())
        return text;
    const unsigned char lead = static_cast<unsigned char>(text[text.size() - 1 - back]);
    const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return needed > back + 1 ? text.substr(0, text.size() - 1 - back) : text;
}

// The Windows-1252 text into the field, without its trailing blanks when asked.
TTextDelivery Place(std::string_view text, TTextDelivery result, size_t width, char* field, bool trimBlanks) {
    if (trimBlanks)
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
    result.Cut = result.Cut || text.size() > width;
    const size_t length = std::min(text.size(), width);
    CopyFewBytes(field, text.data(), length);
    field[length] = 0;
    return result;
}

// Apart from the ASCII text of nearly every field, so that that one holds no string of its own.
[[gnu::noinline]] TTextDelivery PlaceConverted(std::string_view utf8, TTextDelivery result, size_t width,
                                               char* field, bool trimBlanks) {
    const std::string converted = Utf8ToCp1252(utf8, result.Replaced);
    return Place(converted, result, width, field, trimBlanks);
}

} // namespace

TTextDelivery DeliverText(std::string_view utf8, bool driverCut, size_t width, char* field, bool trimBlanks) {
    TTextDelivery result;
    result.Cut = driverCut;
    if (driverCut)
        utf8 = WithoutBrokenTail(utf8);
    if (!IsAscii(utf8))
        return PlaceConverted(utf8, result, width, field, trimBlanks);
    return Place(utf8, result, width, field, trimBlanks);
}

} // namespace kv
