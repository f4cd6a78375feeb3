// Tests of date and time values: encoding, decoding, FormatDateTime and parsing typed dates.
#include "platform/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "platform/platform_errors.h"

namespace kv {
namespace {

// Checks the date and time functions against fixed day numbers, printed texts and typed inputs,
// mostly as tables of cases run in a loop. The Danish settings here are shared by the formatting
// and parsing tests; a test that needs another order, separator or century window changes its own
// copy. Expected dates are built with the encoders, so the fixed numbers in the first test support
// the later ones. Cases that depend on the current year take it from the clock and hold no written
// year.
const FormatSettings kDanish = DanishFormatSettings();

// The numbers are whole and exact in a double, so they are compared for equality. 1 March 1900 is
// 61 because 1900 has no 29 February, and the last two rows are the ends of the calendar.
TEST(EncodeDateTest, DayNumbersOfDelphi) {
    const struct {
        int y, m, d;
        double expected;
    } cases[] = {{1899, 12, 30, 0},   {1899, 12, 29, -1},   {1900, 1, 1, 2},    {1900, 3, 1, 61},
                 {2000, 1, 1, 36526}, {2004, 2, 29, 38046}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}};
    for (const auto& c : cases)
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.expected) << c.y << '-' << c.m << '-' << c.d;
}

TEST(EncodeDateTest, DatesThatDoNotExistRaise) {
    const struct {
        int y, m, d;
    } cases[] = {{2003, 2, 30}, {2003, 2, 29}, {1900, 2, 29}, {2003, 13, 1}, {2003, 0, 1},
                 {2003, 1, 0},  {2003, 4, 31}, {0, 1, 1},     {10000, 1, 1}};
    for (const auto& c : cases) {
        // The starting value is a marker: it must still be 123 after the refusal, which shows that
        // TryEncodeDate writes only on success.
        TDateTime value = 123;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, value)) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(value, 123);
        EXPECT_THROW(EncodeDate(c.y, c.m, c.d), EConvertError);
    }
    // The loop above has already required a throw for this same date, so the block needs to look
    // at the message alone.
    try {
        EncodeDate(2003, 2, 30);
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Invalid argument to date encode");
    }
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_EQ(DaysInMonth(2004, 2), 29);
    EXPECT_EQ(DaysInMonth(2003, 2), 28);
}

TEST(DecodeDateTest, RoundTripOverTheWholeCalendar) {
    // Counts up by one for each calendar day, so a gap or a repeated number at the end of a month,
    // year or century shows at once.
    double expected = EncodeDate(1, 1, 1);
    for (int y = 1; y <= 9999; ++y) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                const TDateTime value = EncodeDate(y, m, d);
                // ASSERT ends the test at the first wrong day; with more than three million days
                // in the loop, EXPECT could flood the output.
                ASSERT_EQ(value, expected) << y << '-' << m << '-' << d;
                // 18:00 on that day; before 1899-12-30 the time of day counts away from zero.
                const TDateTime evening = value < 0 ? value - 0.75 : value + 0.75;
                int yy = 0, mm = 0, dd = 0;
                DecodeDate(evening, yy, mm, dd);
                ASSERT_TRUE(yy == y && mm == m && dd == d) << y << '-' << m << '-' << d;
                expected += 1;
            }
        }
    }
}

TEST(DecodeDateTest, ValuesOutsideTheCalendarDecodeAsZero) {
    // The parts start at 1, so zeros after the call must have been written by DecodeDate.
    int y = 1, m = 1, d = 1;
    // This is 2958466, one day past the last accepted value.
    DecodeDate(EncodeDate(9999, 12, 31) + 1, y, m, d);
    EXPECT_TRUE(y == 0 && m == 0 && d == 0);
    DecodeDate(std::nan(""), y, m, d);
    EXPECT_TRUE(y == 0 && m == 0 && d == 0);
}

// The negative rows fix the reading of the fraction: -2.75 is day -2, 28 December, at 18:00, and
// not 06:00 on the day before. Within day 0 the sign makes no difference, so -0.5 is noon on 30
// December just as 0.5 is.
TEST(DecodeTimeTest, TimeOfDayAlsoBeforeTheEpoch) {
    const struct {
        double value;
        int y, m, d, h, n, s, ms;
    } cases[] = {
        {EncodeDate(2004, 2, 7) + EncodeTime(12, 34, 56, 789), 2004, 2, 7, 12, 34, 56, 789},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},
        {-0.5, 1899, 12, 30, 12, 0, 0, 0},
        {-2.75, 1899, 12, 28, 18, 0, 0, 0},
        {1.99999999999, 1900, 1, 1, 0, 0, 0, 0}, // within half a millisecond of midnight
    };
    for (const auto& c : cases) {
        int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
        DecodeDate(c.value, y, m, d);
        DecodeTime(c.value, h, n, s, ms);
        EXPECT_TRUE(y == c.y && m == c.m && d == c.d) << c.value << ": " << y << '-' << m << '-' << d;
        EXPECT_TRUE(h == c.h && n == c.n && s == c.s && ms == c.ms)
            << c.value << ": " << h << ':' << n << ':' << s << '.' << ms;
    }
}

// Each refused call has one part just outside its range and the others at 0, so a failure points
// at a single limit.
TEST(EncodeTimeTest, Limits) {
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_EQ(EncodeTime(0, 0, 0, 0), 0.0);
    TDateTime value = 0;
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, value));
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, value));
    EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, value));
    EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, value));
    EXPECT_FALSE(TryEncodeTime(-1, 0, 0, 0, value));
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(NowTest, LocalDateAndTime) {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const TDateTime now = Now();
    int y = 0, m = 0, d = 0;
    DecodeDate(now, y, m, d);
    EXPECT_EQ(y, local.tm_year + 1900);
    const TDateTime today = Date();
    EXPECT_EQ(today, std::floor(today));
    // Now is read before Date, so if midnight passes between the two calls the difference drops
    // just below 0; the lower bound of -1 allows for that.
    EXPECT_GE(now - today, -1.0);
    EXPECT_LT(now - today, 1.0);
}

TEST(FormatDateTimeTest, DelphiLetters) {
    // Day, month, minute and second have one digit, which makes padding visible, and the hour is
    // past noon so that the 12-hour rows differ from the others.
    const TDateTime v = EncodeDate(2004, 2, 7) + EncodeTime(14, 5, 3, 45); // a Saturday
    // The "mm" rows belong together: minutes in "hh:mm", the month in "mm/yyyy", and the month
    // again in "hh:nn mm" because "nn" stands between. The "/" comes out as "-", the Danish
    // separator.
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"dd-mm-yyyy hh:nn:ss", "07-02-2004 14:05:03"},
        {"d/m/yy", "7-2-04"},
        {"yyyymmdd", "20040207"},
        {"dddd d. mmmm yyyy", "lørdag 7. februar 2004"},
        {"ddd mmm", "lør feb"},
        {"h:n:s", "14:5:3"},
        {"hh:mm", "14:05"},
        {"mm/yyyy", "02-2004"},
        {"hh:nn mm", "14:05 02"},
        {"zzz", "045"},
        {"z", "45"},
        {"h am/pm", "2 pm"},
        {"hh AM/PM", "02 PM"},
        {"h a/p", "2 p"},
        {"ddddd", "07-02-2004"},
        {"dddddd", "7. februar 2004"},
        {"t", "14:05"},
        {"tt", "14:05:03"},
        {"c", "07-02-2004 14:05:03"},
        {"", "07-02-2004 14:05:03"},
        {"'kl.' hh", "kl. 14"},
        {"\"d\" d", "d 7"},
        {"yyyy-mm-dd hh:nn", "2004-02-07 14:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, v, kDanish), c.expected) << '"' << c.format << '"';
}

TEST(FormatDateTimeTest, SettingsAndShortcuts) {
    const TDateTime midnight = EncodeDate(2004, 2, 7);
    // The "c" format leaves out a time of exactly 0:00, so only the date is expected.
    EXPECT_EQ(DateTimeToStr(midnight, kDanish), "07-02-2004");
    EXPECT_EQ(DateToStr(midnight + 0.5, kDanish), "07-02-2004");
    EXPECT_EQ(TimeToStr(midnight + 0.5, kDanish), "12:00:00");
    EXPECT_EQ(DateTimeToStr(-1.25, kDanish), "29-12-1899 06:00:00");
    // Day 0 has day number 693594, and 693594 % 7 is 6, which is Saturday when Sunday is 0.
    EXPECT_EQ(FormatDateTime("dddd", 0, kDanish), "lørdag");
    EXPECT_EQ(FormatDateTime("dddd", 1, kDanish), "søndag");
    EXPECT_EQ(FormatDateTime("mmmm", EncodeDate(2004, 12, 1), kDanish), "december");

    // Both changed formats are reached through "c", so this covers nested expansion: the marker
    // has to be found inside the long time format, where 18:00 turns into 6 pm.
    FormatSettings us = kDanish;
    us.dateSeparator = '/';
    us.shortDateFormat = "m/d/yyyy";
    us.longTimeFormat = "h:nn:ss am/pm";
    EXPECT_EQ(DateTimeToStr(midnight + 0.75, us), "2/7/2004 6:00:00 pm");
}

TEST(TryStrToDateTest, OrderOfTheShortDateFormat) {
    FormatSettings ymd = kDanish;
    ymd.shortDateFormat = "yyyy-mm-dd";
    FormatSettings mdy = kDanish;
    mdy.shortDateFormat = "m/d/yyyy";
    mdy.dateSeparator = '/';
    int thisYear = 0, m = 0, d = 0;
    DecodeDate(Date(), thisYear, m, d);

    // The settings are held by reference, so ymd and mdy must be declared before the table and
    // live as long as it does. Among the rows, a separator after a complete date is accepted, but
    // "07-02-" is refused because a third number must follow.
    const struct {
        const char* text;
        const FormatSettings& settings;
        bool ok;
        int y, m, d;
    } cases[] = {
        {"07-02-2004", kDanish, true, 2004, 2, 7},
        {" 7-2-2004 ", kDanish, true, 2004, 2, 7},
        {"7 - 2 - 2004", kDanish, true, 2004, 2, 7},
        {"29-02-2004", kDanish, true, 2004, 2, 29},
        {"07-02", kDanish, true, thisYear, 2, 7},
        {"07-02-2004-", kDanish, true, 2004, 2, 7},
        {"07-02-", kDanish, false, 0, 0, 0},
        {"2004-02-07", ymd, true, 2004, 2, 7},
        {"2/7/2004", mdy, true, 2004, 2, 7},
        {"2/7", mdy, true, thisYear, 2, 7},
        {"30-02-2004", kDanish, false, 0, 0, 0},
        {"07-02-2004x", kDanish, false, 0, 0, 0},
        {"07.02.2004", kDanish, false, 0, 0, 0},
        {"07-02-20041", kDanish, false, 0, 0, 0},
        {"07", kDanish, false, 0, 0, 0},
        {"", kDanish, false, 0, 0, 0},
        {"07-02-0000", kDanish, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The value -99 must survive a refused text, which shows that the parser does not hand out
        // a partly read date.
        TDateTime value = -99;
        ASSERT_EQ(TryStrToDate(c.text, value, c.settings), c.ok) << '"' << c.text << '"';
        if (c.ok)
            EXPECT_EQ(value, EncodeDate(c.y, c.m, c.d)) << '"' << c.text << '"';
        else
            EXPECT_EQ(value, -99);
    }
}

TEST(TryStrToDateTest, TwoDigitYearsInTheFiftyYearWindow) {
    int thisYear = 0, m = 0, d = 0;
    DecodeDate(Date(), thisYear, m, d);
    FormatSettings settings = kDanish;
    // Captures settings by reference, so the window of 30 set further down applies to the later
    // calls.
    auto yearOf = [&settings](int twoDigits) {
        const std::string text =
            "01-06-" + std::string(twoDigits < 10 ? "0" : "") + std::to_string(twoDigits);
        TDateTime value = 0;
        EXPECT_TRUE(TryStrToDate(text, value, settings)) << text;
        int y = 0, mm = 0, dd = 0;
        DecodeDate(value, y, mm, dd);
        return y;
    };
    // The window is the hundred years from 50 years back.
    EXPECT_EQ(yearOf((thisYear - 50) % 100), thisYear - 50);
    // This is the last year of the window. In 2026 the window runs from 1976 to 2075, so "75" must
    // give 2075 and not 1975.
    EXPECT_EQ(yearOf((thisYear + 49) % 100), thisYear + 49);
    EXPECT_EQ(yearOf(thisYear % 100), thisYear);
    // A program's own window (Evledger's 30): in 2026 "95" is 2095 and "96" is 1996.
    settings.twoDigitYearCenturyWindow = 30;
    EXPECT_EQ(yearOf((thisYear - 30) % 100), thisYear - 30);
    // With a window of 30 the last year lies 69 years ahead, since the window still spans a
    // hundred years.
    EXPECT_EQ(yearOf((thisYear + 69) % 100), thisYear + 69);
}

TEST(TryStrToTimeTest, TimesAndDateTimes) {
    // With a marker the hours 1 to 12 are valid, so "13 PM" and "0 AM" fail although 13 and 0 are
    // good hours without one. A fraction of four digits fails too; ",5" is scaled to 500.
    const struct {
        const char* text;
        bool ok;
        int h, n, s, ms;
    } cases[] = {
        {"14:05", true, 14, 5, 0, 0},     {"14:05:03", true, 14, 5, 3, 0},
        {" 14 : 05 ", true, 14, 5, 0, 0}, {"14:05:03,5", true, 14, 5, 3, 500},
        {"2:05 PM", true, 14, 5, 0, 0},   {"12 am", true, 0, 0, 0, 0},
        {"12 PM", true, 12, 0, 0, 0},     {"9", true, 9, 0, 0, 0},
        {"13 PM", false, 0, 0, 0, 0},     {"0 AM", false, 0, 0, 0, 0},
        {"25:00", false, 0, 0, 0, 0},     {"14:60", false, 0, 0, 0, 0},
        {"14:5x", false, 0, 0, 0, 0},     {"14:", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},          {"14:05:03,1234", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TDateTime value = -99;
        ASSERT_EQ(TryStrToTime(c.text, value, kDanish), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            // Exact equality holds because the parser gets its result from the same division as
            // EncodeTime.
            EXPECT_EQ(value, EncodeTime(c.h, c.n, c.s, c.ms)) << '"' << c.text << '"';
        }
    }

    TDateTime value = 0;
    ASSERT_TRUE(TryStrToDateTime("07-02-2004 14:05:03", value, kDanish));
    EXPECT_EQ(value, EncodeDate(2004, 2, 7) + EncodeTime(14, 5, 3, 0));
    ASSERT_TRUE(TryStrToDateTime("07-02-2004", value, kDanish));
    EXPECT_EQ(value, EncodeDate(2004, 2, 7));
    // The date reader stops at ":", which is not the Danish date separator, so the text is read
    // again as a time.
    ASSERT_TRUE(TryStrToDateTime("14:05", value, kDanish));
    EXPECT_EQ(value, EncodeTime(14, 5, 0, 0));
    // A date before day 0 shows that the time is subtracted: -1 and 0.25 give -1.25.
    ASSERT_TRUE(TryStrToDateTime("29-12-1899 06:00", value, kDanish));
    EXPECT_EQ(value, -1.25);
    // The second attempt as a time alone must fail as well: it reads 07 as the hour and then stops
    // at the "-".
    EXPECT_FALSE(TryStrToDateTime("07-02-2004 25:00", value, kDanish));
    EXPECT_FALSE(TryStrToDateTime("07-02-2004 14:05 x", value, kDanish));
}

TEST(StrToDateTest, RaisesWithTheText) {
    EXPECT_EQ(StrToDate("07-02-2004", kDanish), EncodeDate(2004, 2, 7));
    try {
        StrToDate("31-02-2004", kDanish);
        // Without this line the test would pass if StrToDate accepted 31 February, as the check of
        // the message would not be reached.
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'31-02-2004' is not a valid date");
    }
    EXPECT_THROW(StrToTime("x", kDanish), EConvertError);
    EXPECT_THROW(StrToDateTime("x", kDanish), EConvertError);
}

} // namespace
} // namespace kv
