// The files' forms of a date held as text.
#include "platform/file_date_text.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/file_date_text_test_support.h"

namespace kv {
namespace {

// Refused texts carry an empty value that is not compared. For accepted ones the seven calendar
// fields are compared, but not the date and time serials. The ASSERT ends the loop at the first
// case whose verdict differs.
TEST(FileDateText, OnlyAWholeTextOfTheFilesFormsNamesADayAndTime) {
    for (const test::TFileDateCase& c : test::FileDateCases) {
        const std::optional<TFileDateTime> t = ReadFileDateText(c.text);
        ASSERT_EQ(t.has_value(), c.date) << c.text;
        if (t) {
            const TFileDateTime& v = c.value;
            EXPECT_EQ((std::array{t->year, t->month, t->day, t->hour, t->minute, t->second, t->millisecond}),
                      (std::array{v.year, v.month, v.day, v.hour, v.minute, v.second, v.millisecond}))
                << c.text;
        }
    }
}

} // namespace
} // namespace kv
