// Building, splitting and comparing norm references.
#include "datalayer/general/norm_reference.h"

#include <algorithm>
#include <cstring>

#include "datalayer/general/text_helpers.h"
#include "platform/code_page.h"
#include "platform/number_text.h"

namespace kv {

namespace {

std::string_view UpToZero(std::string_view ref) {
    // A field filled to its last byte has no zero, and then the whole view counts.
    const size_t zero = ref.find('\0');
    return zero == std::string_view::npos ? ref : ref.substr(0, zero);
}

// Positions from..from+count-1 (1-based) of ref, blanks trimmed; empty beyond its end.
std::string Field(std::string_view ref, size_t from, size_t count) {
    // The test on from is needed because substr throws when the start lies beyond the end; a count
    // that runs past the end is merely cut.
    std::string text = from - 1 < ref.size() ? std::string(ref.substr(from - 1, count)) : std::string();
    TrimBlanks(text);
    return text;
}

std::string PadLeft(std::string text, size_t width) {
    // A text already wider than its field is kept whole, so no digits are lost.
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

} // namespace

std::string MakeNormRef(int32_t normNo, int32_t partNo, char level, std::string_view source) {
    // The part number is padded first and then the joined text, which right-aligns both. For 123
    // and 4 the inner text is "123  4" and the result "   123  4", with the norm number ending at
    // position 6 and the part number at 9.
    std::string ref = PadLeft(IntToStr(normNo) + PadLeft(IntToStr(partNo), 3), 9);
    ref += level;
    ref += source;
    return ref;
}

void MakeNormRef(int32_t normNo, int32_t partNo, char level, std::string_view source, char* dest,
                 size_t destSize) {
    // With no room even for the closing zero, nothing is written; destSize - 1 below would also
    // wrap around.
    if (destSize == 0)
        return;
    const std::string ref = MakeNormRef(normNo, partNo, level, source);
    const size_t len = std::min(ref.size(), destSize - 1);
    std::memcpy(dest, ref.data(), len);
    dest[len] = '\0';
}

void SplitNormRef(std::string_view ref, int32_t& normNo, int32_t& partNo, char& level, std::string& source) {
    ref = UpToZero(ref);
    // The results are assigned one by one, so when the part number raises, normNo already holds
    // its new value.
    normNo = StrToInt(Field(ref, 1, 6));
    partNo = StrToInt(Field(ref, 7, 3));
    // Position 10 is index 9, hence a length of at least 10.
    level = ref.size() >= 10 ? ref[9] : '\0';
    source = Field(ref, 11, 8);
}

bool SameNormRef(std::string_view ref, int32_t normNo, int32_t partNo, char level, std::string_view source) {
    ref = UpToZero(ref);
    if (ref.empty())
        return false;
    if (StrToInt(Field(ref, 1, 6)) != normNo)
        return false;
    if (StrToInt(Field(ref, 7, 3)) != partNo)
        return false;
    if (ref.size() < 10 || ref[9] != level)
        return false;
    // Field has trimmed the stored source, so the caller's is trimmed the same way and padding on
    // either side does not matter.
    std::string wanted(source);
    TrimBlanks(wanted);
    return AnsiSameText1252(Field(ref, 11, 8), wanted);
}

} // namespace kv
