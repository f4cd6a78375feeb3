// Conversion of the stored setup texts between the formats the framework has written.
#include "framework/setups/setup_text_format.h"

#include <cstdio>

namespace kv {

namespace {

// A single byte, so the texts must be searched as single-byte text; in UTF-8 this value can be
// part of another character.
constexpr char Separator = '\xA4';

// The four digits of a length, zero-padded.
std::string FourDigits(int value) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "%04d", value);
    return cell;
}

// Answers -1 at any character that is not a digit, and 0 for no digits. Callers treat both as
// nothing to convert.
int ReadNumber(std::string_view digits) {
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// From pos up to and including the next separator (the rest when there is none); pos moves on.
std::string_view Token(std::string_view part, size_t& pos) {
    const size_t start = pos;
    const size_t end = part.find(Separator, pos);
    // Without a separator pos lands on the end, and further calls give empty tokens, so a cut-off
    // part adds nothing and does not fail.
    pos = end == std::string_view::npos ? part.size() : end + 1;
    return part.substr(start, pos - start);
}

// One title-grid part rebuilt from format n to n+1 (n = 1 or 2).
std::string ConvertPart(std::string_view part, int n) {
    size_t pos = 0;
    std::string out(Token(part, pos));
    // A part whose first token is not followed by Y or N does not have the expected shape and is
    // returned unchanged.
    if (pos >= part.size() || (part[pos] != 'Y' && part[pos] != 'N'))
        return std::string(part);
    // Text follows the first token, so it ended in a separator, which is dropped before reading:
    // "3" and its separator give 3 columns.
    const int columns = ReadNumber(out.substr(0, out.size() - 1));
    for (int c = 0; c < columns && pos < part.size(); ++c) {
        for (int t = 0; t < 4; ++t)
            out += Token(part, pos);
        const size_t flags = std::min<size_t>(n == 1 ? 2 : 3, part.size() - pos);
        out += part.substr(pos, flags);
        pos += flags;
        // Step 1 adds the third flag that step 2 then copies; step 2 adds two zero tokens. In step
        // 1 a part with 2 complete columns thus grows by 2 characters.
        if (n == 1)
            out += 'N';
        else
            out += std::string("0") + Separator + "0" + Separator;
    }
    out += part.substr(pos);
    return out;
}

// Formats 1 and 2 to the next: each part of non-zero length rebuilt and its new length written.
std::string ConvertOldStep(std::string_view text, int n) {
    if (text.size() < OldSetupHeaderLength)
        return std::string(text);
    std::string header(text.substr(0, OldSetupHeaderLength));
    std::string body;
    size_t start = OldSetupHeaderLength;
    for (int i = 0; i < 5; ++i) {
        // The five lengths stand four digits wide at offsets 2, 7, 12, 17 and 22.
        const int length = ReadNumber(header.substr(5 * i + 2, 4));
        if (length <= 0) {
            continue;
        }
        const std::string_view part = start < text.size() ? text.substr(start, length) : std::string_view{};
        // Advances by the old length, because start walks the old text; the header gets the
        // rebuilt length.
        start += length;
        const std::string rebuilt = ConvertPart(part, n);
        body += rebuilt;
        header.replace(5 * i + 2, 4, FourDigits(static_cast<int>(rebuilt.size())));
    }
    if (start < text.size())
        body += text.substr(start);
    return header + body;
}

std::string ConvertToFormat4(std::string_view text) {
    std::string header = EmptySetupHeader();
    if (!text.empty())
        header[0] = text[0];
    // The lengths move from 5 characters apart to 10 apart, so the second goes from offset 7 to
    // 12. A length the text does not hold in full stays zero.
    for (int i = 0; i < 5; ++i)
        if (text.size() >= static_cast<size_t>(5 * i + 6))
            header.replace(10 * i + 2, 4, text.substr(5 * i + 2, 4));
    return header + std::string(text.size() > OldSetupHeaderLength ? text.substr(OldSetupHeaderLength) : "");
}

} // namespace

std::string EmptySetupHeader() {
    // Positions count from 1. The semicolons are 5 apart, except that 54 follows 52 and leaves a
    // single zero between them.
    std::string header(SetupHeaderLength, '0');
    for (int p = 2; p <= 52; p += 5)
        header[p - 1] = ';';
    for (int p = 54; p <= 79; p += 5)
        header[p - 1] = ';';
    return header;
}

// The steps run in sequence, each on the result of the one before, so 1 to 4 passes all three.
// When no step applies, the text comes back unchanged and reached equals from.
std::string ConvertSetupText(std::string_view text, int from, int to, int& reached) {
    std::string result(text);
    reached = from;
    if (reached == 1 && to > 1) {
        result = ConvertOldStep(result, 1);
        reached = 2;
    }
    if (reached == 2 && to > 2) {
        result = ConvertOldStep(result, 2);
        reached = 3;
    }
    if (reached == 3 && to > 3) {
        result = ConvertToFormat4(result);
        reached = 4;
    }
    return result;
}

int SetupRowCount(int length) {
    // 400 gives 1 row and 401 gives 2. An empty text still takes one row, so that a setup without
    // text has a row to hold its name.
    return length <= 0 ? 1 : (length - 1) / SetupRowChars + 1;
}

std::vector<std::string> SplitSetupRows(std::string_view text) {
    std::vector<std::string> rows;
    const int count = SetupRowCount(static_cast<int>(text.size()));
    for (int k = 0; k < count; ++k)
        rows.emplace_back(
            text.substr(std::min(text.size(), static_cast<size_t>(k) * SetupRowChars), SetupRowChars));
    return rows;
}

} // namespace kv
