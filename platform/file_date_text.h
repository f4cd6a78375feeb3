// Dates and times the suite's files hold as text, read one way everywhere (the dataset's fields,
// the data layer on every backend): only a whole text of one of the files' forms is a date.
#pragma once

#include <optional>
#include <string_view>

#include "platform/date_time.h"

namespace kv {

// A day and time that exist: years 1 to 9999, hours 0 to 23, minutes and seconds 0 to 59.
struct TFileDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    // The day and the time of day as serials (platform/date_time.h).
    TDateTime date = 0;
    TDateTime time = 0;
};

// "YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss", "dd-mm-yyyy", "dd-mm-yyyy hh:mm:ss", and
// "YYYY-MM-DD hh:mm:ss.fff", in which the layer and the SQLite3 driver write a time stamp.
// Nothing for any other text: no other separator, no missing or extra digit, nothing around it.
std::optional<TFileDateTime> ReadFileDateText(std::string_view text);

} // namespace kv
