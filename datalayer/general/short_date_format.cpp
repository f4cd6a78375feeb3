// Rebuilding the program's short date format from the user's regional one.
#include "datalayer/general/short_date_format.h"

#include <array>
#include <cctype>
#include <utility>

namespace kv {

namespace {

// The regional format only decides the order of day, month and year and whether each is short or
// long. GetDatePart finds one letter and its normalized part; SetupShortDateFormat collects the
// three parts, sorts them by position and joins them with the separator. Parts that were not found
// are filled in by MissingPart and placed last.
std::string MissingPart(char letter) {
    switch (letter) {
    case 'd':
        return "dd";
    case 'M':
        return "MM";
    default:
        return "yyyy";
    }
}

char OtherCase(char letter) {
    // The cctype functions need an unsigned char value, as a negative char would be undefined.
    const auto c = static_cast<unsigned char>(letter);
    return static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
}

} // namespace

void GetDatePart(std::string_view regionalFormat, char letter, int& position, std::string& part) {
    if (regionalFormat.empty())
        regionalFormat = "dd-mm-yy";
    size_t at = regionalFormat.find(letter);
    if (at == std::string_view::npos)
        at = regionalFormat.find(OtherCase(letter));
    if (at == std::string_view::npos) {
        position = 0;
        part.clear();
        return;
    }
    // The run is counted in the letter as found, but the part is written in the letter asked for:
    // M in "dd-mm-yy" gives position 4 and "MM".
    size_t run = 1;
    while (at + run < regionalFormat.size() && regionalFormat[at + run] == regionalFormat[at])
        ++run;
    position = static_cast<int>(at) + 1;
    // A run of three becomes four, so "MMM" gives "MMMM".
    part = std::string(run <= 2 ? 2 : 4, letter);
}

void SetupShortDateFormat(FormatSettings& settings, std::string_view regionalFormat) {
    const char separator =
        settings.dateSeparator == ' ' || settings.dateSeparator == '\0' ? '-' : settings.dateSeparator;

    struct Part {
        int position;
        std::string text;
    };
    std::array<Part, 3> parts;
    const std::array<char, 3> letters = {'d', 'M', 'y'};
    for (size_t i = 0; i < letters.size(); ++i) {
        GetDatePart(regionalFormat, letters[i], parts[i].position, parts[i].text);
        // A date without one of its parts cannot be typed or shown, so the part is supplied.
        if (parts[i].position == 0)
            parts[i].text = MissingPart(letters[i]);
    }

    // Neighbour swaps keep the d, M, y order among equals; missing letters sort last.
    const auto key = [](const Part& p) { return p.position == 0 ? 1'000'000 : p.position; };
    // For "yyyy.dd" the positions are d 6, M missing and y 1; the swaps give d, y, M and then y,
    // d, M, so "yyyy.dd.MM".
    for (size_t pass = 0; pass < parts.size(); ++pass) {
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            if (key(parts[i]) > key(parts[i + 1]))
                std::swap(parts[i], parts[i + 1]);
        }
    }

    std::string format;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            format += separator;
        format += parts[i].text;
    }
    // Format and separator are stored together, so a blank separator replaced by '-' matches the
    // one in the format.
    settings.shortDateFormat = format;
    settings.dateSeparator = separator;
}

void SetupShortDateFormat(std::string_view regionalFormat) {
    SetupShortDateFormat(DefaultFormatSettings(), regionalFormat);
}

} // namespace kv
