// The files' forms of a date held as text.
#include "platform/file_date_text.h"

namespace kv {

namespace {

// count digits at at into out.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

// Read digit by digit: a column of dates is read on every open and every select.
std::optional<TFileDateTime> ReadFileDateText(std::string_view text) {
    if (text.size() != 10 && text.size() != 19 && text.size() != 23)
        return std::nullopt;
    TFileDateTime t;
    const bool iso = text[4] == '-' && text[7] == '-' && Digits(text, 0, 4, t.year) && Digits(text, 5, 2, t.month) &&
                     Digits(text, 8, 2, t.day);
    const bool danish = !iso && text.size() != 23 && text[2] == '-' && text[5] == '-' && Digits(text, 0, 2, t.day) &&
                        Digits(text, 3, 2, t.month) && Digits(text, 6, 4, t.year);
    if ((!iso && !danish) || !TryEncodeDate(t.year, t.month, t.day, t.date))
        return std::nullopt;
    if (text.size() == 10)
        return t;
    if (text[10] != ' ' || text[13] != ':' || text[16] != ':' || !Digits(text, 11, 2, t.hour) ||
        !Digits(text, 14, 2, t.minute) || !Digits(text, 17, 2, t.second))
        return std::nullopt;
    if (text.size() == 23 && (text[19] != '.' || !Digits(text, 20, 3, t.millisecond)))
        return std::nullopt;
    if (!TryEncodeTime(t.hour, t.minute, t.second, t.millisecond, t.time))
        return std::nullopt;
    return t;
}

} // namespace kv
