// Dates and times in the texts SQLite files hold, both ways.
#include "datalayer/odbc/sqlite_backend_values.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/file_date_text_test_support.h"

namespace kv {
namespace {

// Checks both directions of the date texts. Writing is compared first with literal texts, then
// with snprintf over records inside and outside the usual ranges. Reading runs both parsers over
// one shared table of cases.
TEST(SQLiteValues, DatesAndTimeStampsAreWrittenAsTheDriverWritesThem) {
    EXPECT_EQ(SQLiteDateText({2004, 5, 7}), "2004-05-07");
    EXPECT_EQ(SQLiteDateText({1, 1, 1}), "0001-01-01");
    EXPECT_EQ(SQLiteTimestampText({2024, 5, 17, 10, 30, 5, 0}), "2024-05-17 10:30:05.000");
    // The fraction is cut, not rounded: 999999999 / 1000000 is 999, so the stamp stays within its
    // second.
    EXPECT_EQ(SQLiteTimestampText({2024, 5, 17, 23, 59, 59, 999999999}), "2024-05-17 23:59:59.999");
}

// Digit by digit where the parts fit, formatted where they do not: the same texts either way.
TEST(SQLiteValues, EveryDateAndTimeStampIsWrittenAsItsFormattedText) {
    // The first three rows fit their digits; each later one has a part that does not. Hour 100
    // leaves only the stamp to snprintf, its date still fits; fraction 4294967295 gives 4294, four
    // digits after the point.
    const TTimeStampRec stamps[] = {{1901, 1, 1, 0, 0, 0, 0},
                                    {9999, 12, 31, 23, 59, 59, 999999999},
                                    {0, 0, 0, 0, 0, 0, 0},
                                    {-5, 1, 2, 3, 4, 5, 6000000},
                                    {10000, 1, 1, 0, 0, 0, 0},
                                    {2004, 100, 7, 1, 2, 3, 0},
                                    {2004, 5, 123, 24, 60, 61, 0},
                                    {2004, 5, 7, 100, 0, 0, 0},
                                    {2004, 5, 7, 1, 2, 3, 4294967295u},
                                    {-32768, 65535, 65535, 65535, 65535, 65535, 0}};
    for (const TTimeStampRec& t : stamps) {
        char date[32];
        std::snprintf(date, sizeof date, "%04d-%02u-%02u", t.year, t.month, t.day);
        EXPECT_EQ(SQLiteDateText({t.year, t.month, t.day}), date);
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u %02u:%02u:%02u.%03u", t.year, t.month, t.day,
                      t.hour, t.minute, t.second, t.fraction / 1000000);
        EXPECT_EQ(SQLiteTimestampText(t), stamp);
    }
}

// A date column read as text takes the files' forms and nothing else, as a field does.
TEST(SQLiteValues, ADateOrTimeStampIsReadOnlyFromTheFilesForms) {
    // One flag, c.date, serves both parsers, since both accept the same texts and differ only in
    // keeping the time.
    for (const test::TFileDateCase& c : test::FileDateCases) {
        const TFileDateTime& v = c.value;
        const std::optional<TDateRec> date = ParseSQLiteDate(c.text);
        const std::optional<TTimeStampRec> stamp = ParseSQLiteTimestamp(c.text);
        EXPECT_EQ(date.has_value(), c.date) << c.text;
        EXPECT_EQ(stamp.has_value(), c.date) << c.text;
        // EXPECT_EQ does not stop the test, so a failed parse must be kept from being dereferenced
        // here.
        if (date && stamp) {
            EXPECT_EQ(*date, (TDateRec{int16_t(v.year), uint16_t(v.month), uint16_t(v.day)})) << c.text;
            // Milliseconds become billionths: 5 is expected back as 5000000.
            EXPECT_EQ(*stamp, (TTimeStampRec{int16_t(v.year), uint16_t(v.month), uint16_t(v.day), uint16_t(v.hour),
                                             uint16_t(v.minute), uint16_t(v.second),
                                             uint32_t(v.millisecond) * 1000000u}))
                << c.text;
        }
    }
}

} // namespace
} // namespace kv
