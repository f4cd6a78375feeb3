// Dates and times in the texts SQLite files hold, both ways.
#include "datalayer/odbc/sqlite_backend_values.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace kv {
namespace {

TEST(SQLiteValues, DatesAndTimeStampsAreWrittenAsTheDriverWritesThem) {
    EXPECT_EQ(SQLiteDateText({2004, 5, 7}), "2004-05-07");
    EXPECT_EQ(SQLiteDateText({1, 1, 1}), "0001-01-01");
    EXPECT_EQ(SQLiteTimestampText({2024, 5, 17, 10, 30, 5, 0}), "2024-05-17 10:30:05.000");
    EXPECT_EQ(SQLiteTimestampText({2024, 5, 17, 23, 59, 59, 999999999}), "2024-05-17 23:59:59.999");
}

// Digit by digit where the parts fit, formatted where they do not: the same texts either way.
TEST(SQLiteValues, EveryDateAndTimeStampIsWrittenAsItsFormattedText) {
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

TEST(SQLiteValues, ReadingAcceptsTheFormsOthersWriteAndRefusesTheRest) {
    EXPECT_EQ(ParseSQLiteDate("2004-05-07"), (TDateRec{2004, 5, 7}));
    EXPECT_EQ(ParseSQLiteDate("2004-05-07 00:00:00"), (TDateRec{2004, 5, 7}));
    EXPECT_EQ(ParseSQLiteDate("2004-02-29"), (TDateRec{2004, 2, 29}));
    EXPECT_EQ(ParseSQLiteDate("2000-02-29"), (TDateRec{2000, 2, 29}));
    EXPECT_EQ(ParseSQLiteTimestamp("2004-05-07 12:34:56"), (TTimeStampRec{2004, 5, 7, 12, 34, 56, 0}));
    EXPECT_EQ(ParseSQLiteTimestamp("2004-05-07T12:34"), (TTimeStampRec{2004, 5, 7, 12, 34, 0, 0}));
    EXPECT_EQ(ParseSQLiteTimestamp("2004-05-07 12:34:56.250"),
              (TTimeStampRec{2004, 5, 7, 12, 34, 56, 250000000}));
    EXPECT_EQ(ParseSQLiteTimestamp("2004-05-07"), (TTimeStampRec{2004, 5, 7, 0, 0, 0, 0}));
    for (const char* bad : {"", "2004-5-7", "2004-13-01", "2004-05-00", "07-05-2004", "2004-05-07x",
                            "2004-05-07 25:00:00", "2004-05-07 12:34:56.", "12345.5", "2004-02-30",
                            "2003-02-29", "1900-02-29", "2004-04-31"}) {
        EXPECT_FALSE(ParseSQLiteTimestamp(bad)) << bad;
        if (std::string_view(bad).size() <= 10) {
            EXPECT_FALSE(ParseSQLiteDate(bad)) << bad;
        }
    }
}

} // namespace
} // namespace kv
