// Tests of date, time and stamp texts, partial dates, format runs and the short-date reader.
#include "framework/core/date_format.h"

#include <gtest/gtest.h>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/text_helpers.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

// Checks the date, time and stamp texts and the short-date reader, mostly by running tables of
// inputs and expected results through them. WithDateFormat takes the Danish settings and swaps the
// short date format, which decides the order, width and separators of a date. Settings are passed
// explicitly wherever a text is formatted or read, so the expected texts do not hang on the
// defaults. Later tests tie the parts together: the day-and-month format must agree with its text,
// and a shown date must read back as the same date.
FormatSettings WithDateFormat(const char* format) {
    FormatSettings s = DanishFormatSettings();
    s.shortDateFormat = format;
    return s;
}

const FormatSettings kDanish = DanishFormatSettings();

TEST(FormatDateFieldTest, ModesAndInvalidDates) {
    // Mode 2 is neither of the two known modes and gives an empty text. 29 February 2003 fails as
    // a full date but passes as day and month, where the year is replaced by 1996; month 13 fails
    // in any year.
    const struct {
        TDateRec date;
        int mode;
        const char* expected;
    } cases[] = {
        {{2004, 7, 5}, DateModeShort, "05-07-2004"},
        {{2004, 7, 5}, DateModeDayMonth, "05-07"},
        {{2004, 7, 5}, 2, ""},
        {MissingDate, DateModeShort, ""},
        {MissingDate, DateModeDayMonth, ""},
        {{2004, 2, 30}, DateModeShort, ""},
        {{2004, 13, 1}, DateModeDayMonth, ""},
        {{2003, 2, 29}, DateModeShort, ""},
        {{2003, 2, 29}, DateModeDayMonth, "29-02"}, // day and month alone: a leap year's
        {{1901, 1, 2}, DateModeShort, "02-01-1901"},
        {{-5, 1, 2}, DateModeShort, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateField(c.date, c.mode, kDanish), c.expected)
            << c.date.year << "-" << c.date.month << "-" << c.date.day << " mode " << c.mode;
}

TEST(FormatDateFieldTest, FollowsTheShortDateFormat) {
    EXPECT_EQ(FormatDateField({2004, 7, 5}, DateModeShort, WithDateFormat("yyyy-MM-dd")), "2004-07-05");
    // Taking the year out of "yyyy-MM-dd" leaves "MM-dd", so the month stays first.
    EXPECT_EQ(FormatDateField({2004, 7, 5}, DateModeDayMonth, WithDateFormat("yyyy-MM-dd")), "07-05");
    // Single letters give no leading zeros, and "yy" keeps the last two digits of the year.
    EXPECT_EQ(FormatDateField({2004, 7, 5}, DateModeShort, WithDateFormat("d-M-yy")), "5-7-04");
}

TEST(FormatTimeFieldTest, LongTimeAndMissing) {
    EXPECT_EQ(FormatTimeField({13, 4, 5}, kDanish), "13:04:05");
    // Midnight is a real time and must not be mistaken for the missing one.
    EXPECT_EQ(FormatTimeField({0, 0, 0}, kDanish), "00:00:00");
    EXPECT_EQ(FormatTimeField(MissingTime, kDanish), "");
    // Unlike a date field, which shows nothing for a date that does not exist, a time field lets
    // the encoding's error through.
    EXPECT_THROW(FormatTimeField({24, 0, 0}, kDanish), EConvertError);
    EXPECT_THROW(FormatTimeField({12, 60, 0}, kDanish), EConvertError);
}

TEST(FormatTimeStampFieldTest, DateAndTimeAlsoAtMidnight) {
    // The fraction, 999 here, leaves no trace in the text.
    EXPECT_EQ(FormatTimeStampField({2004, 7, 5, 13, 4, 5, 999}, kDanish), "05-07-2004 13:04:05");
    EXPECT_EQ(FormatTimeStampField({2004, 7, 5, 0, 0, 0, 0}, kDanish), "05-07-2004 00:00:00");
    EXPECT_EQ(FormatTimeStampField(MissingTimestamp, kDanish), "");
    // Missing only when all seven fields are the marker's.
    EXPECT_EQ(FormatTimeStampField({1901, 1, 1, 0, 0, 0, 1}, kDanish), "01-01-1901 00:00:00");
    // The date is encoded before the time; this row fails at the date and the next one at hour 25.
    EXPECT_THROW(FormatTimeStampField({2004, 2, 30, 0, 0, 0, 0}, kDanish), EConvertError);
    EXPECT_THROW(FormatTimeStampField({2004, 2, 3, 25, 0, 0, 0}, kDanish), EConvertError);
}

TEST(FormatPartialDateFieldTest, KnownPartsWithBlanksForTheRest) {
    // Pieces go in from the right. For "M-d-yyyy" and 20041225 the template text is "5-1-1959"; it
    // becomes "5-1-2004", then "5-25-2004", then "12-25-2004". Starting at the left, the two-digit
    // month would push the day away from its place.
    const struct {
        const char* format;
        TDateRec date;
        // In day-and-month mode the places are read in the format without its year: "yyyy-MM-dd"
        // becomes "MM-dd", so the month of 1207 goes to place 1 and the year, having no run, is
        // skipped.
        int mode;
        // 705 is year 0, month 7, day 5, so the year is blank. 20040000 is 2004 with month and day
        // unknown. 0 shows the date itself.
        int32_t packed;
        const char* expected;
    } cases[] = {
        {"dd-mm-yyyy", {2004, 7, 5}, DateModeShort, 0, "05-07-2004"},
        {"dd-mm-yyyy", {2004, 7, 5}, DateModeShort, 20040705, "05-07-2004"},
        {"dd-mm-yyyy", MissingDate, DateModeShort, 20040000, "  -  -2004"},
        {"dd-mm-yyyy", MissingDate, DateModeShort, 705, "05-07-    "},
        {"dd-mm-yyyy", MissingDate, DateModeShort, 20040705, "05-07-2004"},
        {"dd-MM-yyyy", {2004, 7, 5}, DateModeShort, 20040000, "  -  -2004"},
        {"dd-MM-yyyy", MissingDate, DateModeShort, 1200, "  -12-    "},
        {"dd-MM-yy", MissingDate, DateModeShort, 20040000, "  -  -04"},
        {"dd-MM-yy", MissingDate, DateModeShort, 705, "05-07-  "}, // as wide as a "yy" edit's empty year
        {"yyyy-MM-dd", MissingDate, DateModeShort, 705, "    -07-05"},
        {"d-M-yyyy", MissingDate, DateModeShort, 20041205, "5-12-2004"},
        {"M-d-yyyy", MissingDate, DateModeShort, 20041225, "12-25-2004"}, // a wider month moves nothing
        {"dd-MM", MissingDate, DateModeShort, 20040705, "05-07"},         // no year run: no year
        {"dd-mm-yyyy", MissingDate, DateModeDayMonth, 705, "05-07"},
        {"dd-mm-yyyy", MissingDate, DateModeDayMonth, 20040700, "  -07"},
        {"yyyy-MM-dd", MissingDate, DateModeDayMonth, 1207, "12-07"},
        {"dd-mm-yyyy", MissingDate, 2, 705, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPartialDateField(c.date, c.mode, c.packed, WithDateFormat(c.format)), c.expected)
            << c.format << " packed " << c.packed << " mode " << c.mode;
}

TEST(DateFormatSpanTest, RunsOfTheDateLetters) {
    // "dd-mm-yyyy" has no 'M', so the search falls back to 'm', found at index 3 and reported as
    // place 4.
    const struct {
        const char* format;
        char letter;
        // Counted from 1, which leaves 0 free to mean that the letter is absent.
        int pos;
        int len;
    } cases[] = {
        {"dd-mm-yyyy", 'd', 1, 2}, {"dd-mm-yyyy", 'M', 4, 2}, {"dd-mm-yyyy", 'y', 7, 4},
        {"dd-MM-yyyy", 'M', 4, 2}, {"d/M/yy", 'y', 5, 2},     {"d/M/yy", 'd', 1, 1},
        {"yyyy-MM-dd", 'd', 9, 2}, {"dd-MM", 'y', 0, 0},      {"", 'd', 0, 0},
        {"MM-mm", 'm', 4, 2}, // the exact letter first
    };
    for (const auto& c : cases) {
        const DateFormatRun run = DateFormatSpan(c.letter, c.format);
        EXPECT_EQ(run.pos, c.pos) << c.format << " " << c.letter;
        EXPECT_EQ(run.len, c.len) << c.format << " " << c.letter;
    }
}

TEST(DayMonthFormatTest, FormatWithoutTheYearAgreesWithTheDayMonthText) {
    // A year in the middle, as in "dd-yyyy-MM", must leave one separator behind, not two; blanks
    // around the separators go as well.
    const struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"dd-MM-yyyy", "dd-MM"}, {"yyyy-MM-dd", "MM-dd"},   {"dd-yyyy-MM", "dd-MM"},
        {"d/M/yy", "d/M"},       {"dd - MM - yy", "dd-MM"},
    };
    for (const auto& c : cases) {
        const FormatSettings settings = WithDateFormat(c.format);
        EXPECT_EQ(DayMonthFormat(settings), c.expected) << c.format;
        // The partial day-and-month text reads its places from this format.
        FormatSettings dayMonth = settings;
        // The year-less format is used as a short date format of its own, so both routes to a
        // day-and-month text can be compared.
        dayMonth.shortDateFormat = DayMonthFormat(settings);
        // For "dd-MM-yyyy" both sides give "05-07". The years differ on purpose, as neither may
        // show.
        EXPECT_EQ(FormatDateField({2004, 7, 5}, DateModeDayMonth, settings),
                  FormatDateField({1996, 7, 5}, DateModeShort, dayMonth))
            << c.format;
    }
}

TEST(ParseShortDateTest, DateWindowAndFourDigitYears) {
    const struct {
        const char* format;
        // Each piece is cut at its run and trimmed before its digits are counted: "75  " counts as
        // two digits and becomes 1975, while "0075" has four and stays the year 75.
        const char* text;
        // The century turns between 69 and 70: 69 + 2000 is 2069, 70 + 1900 is 1970. A format
        // without a year starts from 0 and ends at 2000, a leap year, so "29-02" is accepted.
        int year;
        int month;
        int day;
    } cases[] = {
        // clang-format off
        {"dd-mm-yy", "03-04-05", 2005, 4, 3},
        {"dd-mm-yy", "03-04-75", 1975, 4, 3},
        {"dd-mm-yy", "01-01-69", 2069, 1, 1},
        {"dd-mm-yy", "01-01-70", 1970, 1, 1},
        {"dd-mm-yy", "01-01-00", 2000, 1, 1},
        {"dd-mm-yy", "31-12-99", 1999, 12, 31},
        {"dd-MM-yyyy", "03-04-2005", 2005, 4, 3},
        {"dd-MM-yyyy", "03-04-1950", 1950, 4, 3},
        {"dd-MM-yyyy", "03-04-75  ", 1975, 4, 3}, // two typed digits in a four-digit field
        {"dd-MM-yyyy", "03-04-0075", 75, 4, 3},   // four typed digits are taken as they are
        {"dd-MM-yyyy", " 3- 4-2005", 2005, 4, 3},
        {"yyyy-MM-dd", "2005-04-03", 2005, 4, 3},
        {"d/M/yy", "3/4/05", 2005, 4, 3},
        {"dd-MM", "29-02", 2000, 2, 29},          // no year: the year 2000
        // clang-format on
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseShortDate(c.text, WithDateFormat(c.format)), EncodeDate(c.year, c.month, c.day))
            << c.format << " " << c.text;
}

TEST(ParseShortDateTest, TextsThatAreNoDateRaise) {
    // Two kinds of failure: a piece that is no number, including an empty one such as the year of
    // "03-04-", and numbers that form no date. "29-02-01" is the second kind, since 01 becomes
    // 2001, which is not a leap year.
    const struct {
        const char* format;
        const char* text;
    } cases[] = {
        {"dd-MM-yyyy", "xx-04-2005"}, {"dd-MM-yyyy", "31-04-2005"}, {"dd-MM-yyyy", "03-04-"},
        {"dd-MM-yyyy", ""},           {"dd-MM-yyyy", "  -04-2005"}, {"dd-MM-yy", "29-02-01"},
        {"dd-MM-yyyy", "03-13-2005"},
    };
    for (const auto& c : cases)
        EXPECT_THROW(ParseShortDate(c.text, WithDateFormat(c.format)), EConvertError) << c.text;
}

TEST(ParseShortDateTest, ReadsBackWhatTheFieldShows) {
    // Pieces are read by place, so the formats have two-letter day and month runs, as the date
    // edits make them.
    for (const char* format : {"dd-mm-yyyy", "yyyy-MM-dd", "dd/MM/yy"}) {
        // With "d-M-yyyy", 12 December would show as "12-12-2004", and the one-letter day run
        // would read back just the "1".
        const FormatSettings settings = WithDateFormat(format);
        // 1970 and 2069 are the ends of the span a two-digit year can stand for. A date in 1969
        // would show as 69 under "dd/MM/yy" and come back as 2069.
        for (const TDateRec date :
             {TDateRec{2004, 7, 5}, TDateRec{1970, 1, 1}, TDateRec{2069, 12, 31}, TDateRec{1999, 2, 28}}) {
            const std::string text = FormatDateField(date, DateModeShort, settings);
            EXPECT_EQ(ParseShortDate(text, settings), EncodeDate(date.year, date.month, date.day))
                << format << " " << text;
        }
    }
}

} // namespace
} // namespace kv
