// The date texts and status words of the handheld import.
#include "transfer/pdabridge/date_texts.h"

#include <gtest/gtest.h>

#include "transfer/pdabridge/sync_status.h"

namespace kv {
namespace {

TEST(DatoTekst, DayMonthAndYearWithoutLeadingZeros) {
    const struct {
        TDateRec date;
        // TDateRec is filled as year, month, day, the reverse of the text: {2004, 3, 5} gives
        // 5.3.2004. Month 10 keeps its zero, as only leading ones are left out.
        const char* text;
    } cases[] = {{{2004, 3, 5}, "5.3.2004"}, {{2004, 12, 31}, "31.12.2004"}, {{1999, 10, 1}, "1.10.1999"}};
    for (const auto& c : cases)
        EXPECT_EQ(DatoTekst(c.date), c.text);
}

TEST(SyncStatusText, TheWordOfEachStatus) {
    const struct {
        int32_t status;
        // Only 1, 2, 3 and -1 have words of their own; 0 and any unknown number, such as 7 or -2,
        // read as unchanged.
        const char* word;
    } cases[] = {{1, "eks. ændret"}, {2, "nyoprettet"}, {3, "slettet"},  {-1, "ignoreres"},
                 {0, "uændret"},     {7, "uændret"},    {-2, "uændret"}, {-2147483647, "uændret"}};
    for (const auto& c : cases)
        EXPECT_EQ(SyncStatusText(c.status), c.word) << c.status;
}

} // namespace
} // namespace kv
