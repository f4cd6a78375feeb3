// Tests of the rebuilt short date format.
#include "datalayer/general/short_date_format.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The tables run from a regional format to the expected part or full format, including lower-case
// months, missing letters and an empty format. The first two tests work on local values; the last
// one changes the program's settings and has to put them back.
TEST(ShortDateFormat, GetDatePart) {
    const struct {
        const char* regional;
        char letter;
        int position;
        const char* part;
    } cases[] = {
        {"d/M/yyyy", 'd', 1, "dd"},   {"d/M/yyyy", 'M', 3, "MM"},
        {"d/M/yyyy", 'y', 5, "yyyy"}, {"yy-MMM-dd", 'M', 4, "MMMM"},
        {"dd-mm-yy", 'M', 4, "MM"},   {"dd.MM", 'y', 0, ""},
        {"", 'y', 7, "yy"},
    };
    for (const auto& c : cases) {
        // Start values that no case expects show that both outputs are written, also when the
        // letter is missing.
        int position = -1;
        std::string part = "x";
        GetDatePart(c.regional, c.letter, position, part);
        EXPECT_EQ(position, c.position) << c.regional << " " << c.letter;
        EXPECT_EQ(part, c.part) << c.regional << " " << c.letter;
    }
}

TEST(ShortDateFormat, RebuildsInRegionalOrder) {
    // A blank or zero separator turns into '-', and "xx", which has none of the letters, yields
    // all three default parts.
    const struct {
        const char* regional;
        char separator;
        const char* format;
        char newSeparator;
    } cases[] = {
        {"d/M/yyyy", '/', "dd/MM/yyyy", '/'}, {"yyyy-MM-dd", '-', "yyyy-MM-dd", '-'},
        {"M/d/yy", '/', "MM/dd/yy", '/'},     {"M/d/yy", ' ', "MM-dd-yy", '-'},
        {"M/d/yy", '\0', "MM-dd-yy", '-'},    {"dd-mm-yy", '-', "dd-MM-yy", '-'},
        {"", '.', "dd.MM.yy", '.'},           {"yyyy.dd", '.', "yyyy.dd.MM", '.'},
        {"xx", '-', "dd-MM-yyyy", '-'},
    };
    for (const auto& c : cases) {
        // Fresh settings for each case keep one result from leaking into the next.
        FormatSettings settings = DanishFormatSettings();
        settings.dateSeparator = c.separator;
        SetupShortDateFormat(settings, c.regional);
        EXPECT_EQ(settings.shortDateFormat, c.format) << c.regional;
        EXPECT_EQ(settings.dateSeparator, c.newSeparator) << c.regional;
    }
}

TEST(ShortDateFormat, ProgramSettingsFromDefaultRegionalFormat) {
    // A copy, not a reference, or the call below would change the saved values too.
    const FormatSettings saved = DefaultFormatSettings();
    SetupShortDateFormat();
    EXPECT_EQ(DefaultFormatSettings().shortDateFormat, "dd-MM-yyyy");
    DefaultFormatSettings() = saved;
}

} // namespace
} // namespace kv
