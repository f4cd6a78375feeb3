// The masked edit and the date, time and time-stamp edits: masks from the user's formats, the
// century window, missing markers, completion of partly typed input and the leave check.
#include "framework/controls/kv_date_edit.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_test_doubles.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/test_application.h"
#include "platform/format_settings.h"

namespace kv {
namespace {

// Drives the edits with simulated key strokes and compares their text, records and warnings with
// what is expected. The fixture sends warnings and errors to lists, so no message box interrupts a
// test, and silences the beep unless a test counts it. The format settings and the hooks are
// shared by the whole process, so they are put back after each test. Most expected texts rely on
// the default day-month-year format with "-" and ":" as separators.
class DateEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy, since tests assign through the reference that DefaultFormatSettings returns.
        saved = DefaultFormatSettings();
        MessageHooks().warning = [this](const std::string&, const std::string& text) {
            warnings.push_back(text);
        };
        MessageHooks().error = [this](const std::string& text) { errors.push_back(text); };
        FrameworkHooks().beep = [] {};
    }
    void TearDown() override {
        DefaultFormatSettings() = saved;
        // The hooks hold lambdas that capture this fixture, so they must be gone before it is
        // destroyed.
        ResetMessageHooks();
        ResetFrameworkHooks();
    }

    // Types the characters into the edit from its start.
    static void Type(TKvBasisMaskEdit& edit, const char* keys) {
        // Starting at the first place makes a second call type over the earlier text instead of
        // continuing after it.
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, keys);
    }

    // The edits stand on a form, which routes the keys to them.
    kvtest::TKvBasisForm form;
    FormatSettings saved;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
};

TEST_F(DateEditTest, TheMaskComesFromTheUsersShortDateFormat) {
    DefaultFormatSettings().shortDateFormat = "d-M-yyyy";
    TKvDate date(&form);
    // The one-letter day and month are widened to two places each.
    EXPECT_EQ(date.EditMask(), "!99-99-9999");
    EXPECT_EQ(date.EmptyText(), "  -  -    ");
    EXPECT_EQ(date.Text(), date.EmptyText());
    // Changing the property rebuilds the mask; the year goes together with its separator.
    date.SetKvDateFormat(dpDayMonth);
    EXPECT_EQ(date.EditMask(), "!99-99");
    // Here "mm" has to be taken as the month, which DateFormat confirms by answering "MM".
    DefaultFormatSettings().shortDateFormat = "dd-mm-yyyy";
    TKvDate danish(&form);
    EXPECT_EQ(danish.EditMask(), "!99-99-9999");
    EXPECT_EQ(danish.DateFormat(), "dd-MM-yyyy");
}

TEST_F(DateEditTest, TypedDigitsFillThePlacesAroundTheLiterals) {
    TKvDate date(&form);
    Type(date, "0503");
    EXPECT_EQ(date.Text(), "05-03-    ");
    // Backspace empties the last filled place and keeps the separators where they are.
    QTest::keyClick(&date, Qt::Key_Backspace);
    EXPECT_EQ(date.Text(), "05-0 -    ");
    QTest::keyClicks(&date, "x");
    EXPECT_EQ(date.Text(), "05-0 -    ") << "a place takes no letter";
}

TEST_F(DateEditTest, TypingOverTheWholeSelectedTextReplacesItFromTheStart) {
    TKvDate date(&form);
    // All eight places are filled, so typing without a selection would find no place left.
    Type(date, "07052004");
    date.selectAll(); // the caret is at the end, where no place is left
    QTest::keyClicks(&date, "2412");
    EXPECT_EQ(date.Text(), "24-12-    ");
}

// A separator typed as the user writes a date moves to the next section and fills no place.
// A value put in, empty or not, leaves the caret on the first place: digits typed at once go in
// from there rather than beep after the end.
TEST_F(DateEditTest, DigitsTypedAfterAValueIsPutInFillThePlacesFromTheStart) {
    int beeps = 0;
    FrameworkHooks().beep = [&beeps] { ++beeps; };
    TKvDate date(&form);
    // The keys are sent without Type, which would move the caret to the start itself and hide
    // where the edit had left it.
    QTest::keyClicks(&date, "0101");
    EXPECT_EQ(date.Text().toStdString(), "01-01-    ") << "a new edit";
    date.SetODBCDate(MissingDate);
    QTest::keyClicks(&date, "15032004");
    EXPECT_EQ(date.Text().toStdString(), "15-03-2004") << "the empty text";
    date.SetODBCDate({2004, 5, 7});
    // Two digits overwrite the day alone; month and year of 07-05-2004 stay.
    QTest::keyClicks(&date, "24");
    EXPECT_EQ(date.Text().toStdString(), "24-05-2004") << "a date";
    TKvTime time(&form);
    time.SetODBCTime({13, 45, 10});
    QTest::keyClicks(&time, "08");
    EXPECT_EQ(time.Text().toStdString(), "08:45:10");
    TKvTimeStamp stamp(&form);
    stamp.SetODBCDateTime(MissingTimestamp);
    QTest::keyClicks(&stamp, "30-04-2024 10:20:30");
    EXPECT_EQ(stamp.Text().toStdString(), "30-04-2024 10:20:30");
    EXPECT_EQ(beeps, 0);
}

TEST_F(DateEditTest, TypedSeparatorsMoveToTheNextSectionWithoutABeep) {
    int beeps = 0;
    FrameworkHooks().beep = [&beeps] { ++beeps; };
    struct Case {
        const char* typed;
        const char* text;
    };
    // In the second case the "-" after "3" jumps over the day's second place, giving "3 -", and
    // the untyped seconds stay blank.
    const Case cases[] = {
        {"30-04-2024 10:20:30", "30-04-2024 10:20:30"},
        {"3-4-2024 1:2", "3 -4 -2024 1 :2 :  "}, // a short section keeps its blank place
        {"30042024102030", "30-04-2024 10:20:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TKvTimeStamp stamp(&form);
        Type(stamp, c.typed);
        EXPECT_EQ(stamp.Text().toStdString(), c.text);
    }
    EXPECT_EQ(beeps, 0);
    TKvDate date(&form);
    Type(date, "07-05-2004");
    EXPECT_EQ(date.Text(), "07-05-2004");
    QTest::keyClicks(&date, ":");
    // A count of exactly 1 also shows that the dashes typed in the date above made no beep.
    EXPECT_EQ(beeps, 1) << "a character that is no separator of the mask is refused";
}

TEST_F(DateEditTest, TwoDigitYearsFallIn1970To2069AndOtherYearsAreRefused) {
    struct Case {
        const char* typed;
        bool valid;
        const char* shown;
    };
    // The year "69" is read as 2069 and "70" as 1970, the two ends of the window. 2070 and 1950
    // lie just outside or before it, 1901 passes as the missing date, "0101" has a blank year, and
    // 31 February does not exist. In "5 0304" the typed blank fills the second day place.
    const Case cases[] = {{"010169", true, "01-01-2069"},    {"010170", true, "01-01-1970"},
                          {"01012070", false, "01-01-2070"}, {"01011950", false, "01-01-1950"},
                          {"01011901", true, "01-01-1901"},  {"0101", false, "01-01-    "},
                          {"310204", false, "31-02-04  "},   {"5 0304", true, "05-03-2004"}};
    for (const Case& c : cases) {
        TKvDate date(&form);
        Type(date, c.typed);
        warnings.clear();
        EXPECT_EQ(date.CheckDate(true), c.valid) << c.typed;
        EXPECT_EQ(date.Text(), c.shown) << c.typed;
        if (!c.valid) {
            // A refused text is not reformatted, so the warning quotes it with its blanks. The "¤0
            // " in front of the message text is gone by the time the hook gets it.
            EXPECT_EQ(warnings, std::vector<std::string>{std::string(c.shown) + " er ikke en gyldig dato"})
                << c.typed;
        }
        // The check parses with its own copy of the settings, so the shared format must come out
        // unchanged.
        EXPECT_EQ(DefaultFormatSettings().shortDateFormat, saved.shortDateFormat)
            << "the user's format stays";
    }
}

TEST_F(DateEditTest, TheFirstOf1901AndTheEmptyFieldReadAsMissingDate) {
    TKvDate date(&form);
    TDateRec value{};
    date.GetODBCDate(value);
    EXPECT_EQ(value, MissingDate);
    Type(date, "01011901");
    // The check accepts 1 January 1901 in spite of the year window, and the record then equals the
    // missing marker.
    ASSERT_TRUE(date.CheckDate(true));
    date.GetODBCDate(value);
    EXPECT_EQ(value, MissingDate);

    date.SetODBCDate({2004, 5, 7});
    EXPECT_EQ(date.Text(), "07-05-2004");
    EXPECT_EQ(date.RememberedYear(), 2004);
    // 30 February cannot be encoded, so the edit reports an error and falls back to the empty
    // text.
    date.SetODBCDate({2004, 2, 30});
    EXPECT_EQ(errors, std::vector<std::string>{"SetODBCDate"});
    EXPECT_EQ(date.Text(), date.EmptyText());
    date.SetODBCDate(MissingDate);
    EXPECT_EQ(date.Text(), date.EmptyText());
}

TEST_F(DateEditTest, ADayMonthEditAccepts29FebruaryAndAnswersTheRememberedYear) {
    TKvDate date(&form);
    date.SetKvDateFormat(dpDayMonth);
    // Puts 2011 in as the remembered year; the edit itself shows just "01-06".
    date.SetODBCDate({2011, 6, 1});
    Type(date, "2902");
    ASSERT_TRUE(date.CheckDate(true));
    TDateRec value{};
    date.GetODBCDate(value);
    // The text "29-02" is checked in the leap year 2000, while the record combines its day and
    // month with 2011.
    EXPECT_EQ(value, (TDateRec{2011, 2, 29}));
}

TEST_F(DateEditTest, AFixedYearMakesAnEditShowingOnlyThatYearEmpty) {
    TKvDate date(&form);
    date.SetFixedParts({2004, 0, 0});
    // In the C++ string each "\\" is one backslash, so the mask holds four escaped digits.
    EXPECT_EQ(date.EditMask(), "!99-99-\\2\\0\\0\\4");
    EXPECT_EQ(date.Text(), "  -  -2004");
    // A field showing nothing but its fixed year counts as empty: the blank day and month are not
    // refused, and the record is the missing marker.
    EXPECT_TRUE(date.CheckDate(true));
    TDateRec value{};
    date.GetODBCDate(value);
    EXPECT_EQ(value, MissingDate);
    // Four keys complete the date, because the year is already there as literals.
    Type(date, "0705");
    date.GetODBCDate(value);
    EXPECT_EQ(value, (TDateRec{2004, 5, 7}));
}

TEST_F(DateEditTest, AnInvalidDateRefusesToBeLeftForAnyTarget) {
    TKvDate date(&form);
    QWidget other;
    // The day does not exist and the year is blank; leaving is refused both without a target and
    // with one.
    Type(date, "3102");
    EXPECT_EQ(CPerform(&date, KV_CANEXIT, 0), 1);
    EXPECT_EQ(CPerform(&date, KV_CANEXIT, ToParam(&other)), 1);
    Type(date, "280204");
    int exits = 0;
    // Set after the refusals, so the count covers the accepted exit alone, which has a target and
    // therefore raises the event.
    date.OnExitWithNormalValue = [&exits](QObject*) { ++exits; };
    EXPECT_EQ(CPerform(&date, KV_CANEXIT, ToParam(&other)), 0);
    // Leaving reformats: the typed year "04" has become 2004.
    EXPECT_EQ(date.Text(), "28-02-2004");
    EXPECT_EQ(exits, 1);
}

TEST_F(DateEditTest, ATimeWithOnlyTheHourIsCompletedWithZeros) {
    TKvTime time(&form);
    EXPECT_EQ(time.EditMask(), "!99:99:99");
    EXPECT_EQ(TKvTime::EmptyTimeText(), "  :  :  ");
    // The text is "14:  :  "; both blank sections get a zero and the result is then written in
    // full.
    Type(time, "14");
    ASSERT_TRUE(time.CheckTime(true));
    EXPECT_EQ(time.Text(), "14:00:00");
    TTimeRec value{};
    time.GetODBCTime(value);
    EXPECT_EQ(value, (TTimeRec{14, 0, 0}));
    // Typed over "14:00:00", so the warning quotes "25:00:00" and not a partly blank text.
    Type(time, "25");
    EXPECT_FALSE(time.CheckTime(true));
    EXPECT_EQ(warnings.back(), "25:00:00 er ikke et gyldigt tidspunkt");
    time.SetODBCTime(MissingTime);
    time.GetODBCTime(value);
    EXPECT_EQ(value, MissingTime);
}

// A stamp reads its date as the date edit does and its time as the time edit does: a one-digit
// day, month, hour or minute typed with its separator is read, and shown in full.
TEST_F(DateEditTest, ATimeStampTakesOneDigitPartsAsTheDateAndTimeEditsDo) {
    const struct {
        const char* typed;
        const char* text;
        // The typed "1-5-2024 9:5" stands in the edit as "1 -5 -2024 9 :5 :  "; the blank seconds
        // are read as 0.
        TTimeStampRec stamp;
    } cases[] = {{"30-04-2024 9:05", "30-04-2024 09:05:00", {2024, 4, 30, 9, 5, 0, 0}},
                 {"1-5-2024 9:05", "01-05-2024 09:05:00", {2024, 5, 1, 9, 5, 0, 0}},
                 {"1-5-2024 9:5", "01-05-2024 09:05:00", {2024, 5, 1, 9, 5, 0, 0}},
                 {"31-12-2024 23:59:59", "31-12-2024 23:59:59", {2024, 12, 31, 23, 59, 59, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TKvTimeStamp stamp(&form);
        Type(stamp, c.typed);
        ASSERT_TRUE(stamp.CheckTimeStamp());
        EXPECT_EQ(stamp.Text().toStdString(), c.text);
        TTimeStampRec value{};
        stamp.GetODBCDateTime(value);
        EXPECT_EQ(value, c.stamp);
    }
    EXPECT_EQ(warnings, std::vector<std::string>{});
    // 31 April is no date, 25 is no hour, and the third text has a blank month, which is not
    // filled in as a blank time section would be.
    for (const char* refused : {"31-04-2024 9:05", "1-5-2024 25:00", "1- -2024 9:05"}) {
        SCOPED_TRACE(refused);
        warnings.clear();
        TKvTimeStamp stamp(&form);
        Type(stamp, refused);
        EXPECT_FALSE(stamp.CheckTimeStamp());
        // Exactly one warning shows that a refusal is reported once, whichever half of the stamp
        // failed.
        EXPECT_EQ(warnings.size(), 1u);
    }
}

TEST_F(DateEditTest, ATimeStampReadsAndWritesTheDataLayersRecord) {
    TKvTimeStamp stamp(&form);
    EXPECT_EQ(stamp.EditMask(), "!99-99-9999 99:99:99");
    TTimeStampRec value{};
    stamp.GetODBCDateTime(value);
    EXPECT_EQ(value, MissingTimestamp);
    // The fraction 99 is not shown in the text, so reading the edit back yields 0 in its place.
    stamp.SetODBCDateTime({2004, 5, 7, 13, 45, 10, 99});
    EXPECT_EQ(stamp.Text(), "07-05-2004 13:45:10");
    ASSERT_TRUE(stamp.CheckTimeStamp());
    stamp.GetODBCDateTime(value);
    EXPECT_EQ(value, (TTimeStampRec{2004, 5, 7, 13, 45, 10, 0}));
}

} // namespace
} // namespace kv
