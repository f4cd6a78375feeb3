// Names of fields compare as SQLite compares identifiers: ASCII letters without case, every other
// byte as it stands, whatever the C locale.
#include "platform/dataset/field.h"
#include "platform/date_time.h"
#include "platform/file_date_text_test_support.h"
#include "platform/platform_errors.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace kv {
namespace {

// The C library's character classes of a Latin-1 locale while it lives, as a Qt program may run
// under; the locale before it afterwards.
class LatinOneLocale {
public:
    LatinOneLocale() : before_(std::setlocale(LC_CTYPE, nullptr)) {
        for (const char* name : {"da_DK.iso88591", "da_DK.ISO-8859-1"})
            if (std::setlocale(LC_CTYPE, name) != nullptr) {
                active_ = true;
                return;
            }
    }
    ~LatinOneLocale() { std::setlocale(LC_CTYPE, before_.c_str()); }
    LatinOneLocale(const LatinOneLocale&) = delete;
    LatinOneLocale& operator=(const LatinOneLocale&) = delete;
    bool Active() const { return active_; }

private:
    std::string before_;
    bool active_ = false;
};

TEST(SameNameTest, AsciiLettersWithoutCaseAndOtherBytesAsTheyStand) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"f_per_id", "F_PER_ID", true},
        {"f_per_id", "f_per_id ", false},
        {"f_per_id", "f_pe_rid", false},
        {"", "", true},
        {"f_@", "f_`", false},
        {"f_[", "f_{", false},
        {"\xC6"
         "ble",
         "\xE6"
         "ble",
         false}, // Latin-1 Æ and æ
    };
    LatinOneLocale latin1;
    for (bool underLatin1 : {true, false}) {
        if (underLatin1 && !latin1.Active())
            continue;
        for (const auto& c : cases) {
            EXPECT_EQ(SameName(c.a, c.b), c.same) << c.a << " / " << c.b << (underLatin1 ? " (Latin-1)" : "");
        }
        if (underLatin1)
            std::setlocale(LC_CTYPE, "C");
    }
    if (!latin1.Active())
        GTEST_SKIP() << "no Latin-1 locale here: compared in the C locale only";
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// Dates stored as text: only a whole text of one of the files' forms is a date, of a day and a
// time of day that exist; every other spelling is refused, never read as some other day.
TEST(FileTextDates, OnlyTheFilesFormsAreReadAsDates) {
    for (const test::TFileDateCase& c : test::FileDateCases) {
        TDateTime value = -1;
        EXPECT_EQ(TryFileTextToDateTime(c.text, value), c.date) << c.text;
        if (c.date) {
            const TFileDateTime& t = c.value;
            const TDateTime day = EncodeDate(t.year, t.month, t.day);
            const TDateTime time = EncodeTime(t.hour, t.minute, t.second, t.millisecond);
            EXPECT_DOUBLE_EQ(value, day < 0 ? day - time : day + time) << c.text;
        } else {
            EXPECT_EQ(value, -1) << "a refused text leaves the value: " << c.text;
        }
    }
    const TDateTime day = EncodeDate(2024, 1, 31);
    EXPECT_DOUBLE_EQ(Variant::Text("31-01-2024").AsDateTime(), day);
    EXPECT_THROW(Variant::Text("31-01-24").AsDateTime(), EConvertError) << "no regional reading either";
}

} // namespace
} // namespace kv
