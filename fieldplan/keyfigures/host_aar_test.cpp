/*
 * Checks the harvest-year rule at its turning point between 31 July and 1 August, the limits of
 * the year list, and the first and last day of a year. The functions are called directly with
 * fixed values, apart from the current year, which depends on the clock. Missing and
 * unrepresentable years are covered beside the ordinary ones.
 */
#include "fieldplan/keyfigures/host_aar.h"

#include <gtest/gtest.h>

#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

TDateRec D(int y, int m, int d) {
    return {static_cast<int16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d)};
}

TEST(HostAar, StartAndYearOfADate) {
    EXPECT_EQ(HostAarStart(2004), D(2003, 8, 1));
    EXPECT_EQ(HostAarStart(MissingInt), MissingDate);
    // The date would need the year 39999, above the 32767 a signed 16-bit year can hold.
    EXPECT_THROW(HostAarStart(40000), ERangeError);
    const std::pair<TDateRec, int32_t> cases[] = {
        {D(2004, 7, 31), 2004}, {D(2004, 8, 1), 2005}, {D(2004, 1, 1), 2004}, {D(2004, 12, 31), 2005}};
    for (auto [date, year] : cases) {
        EXPECT_EQ(DatoToHostAar(date), year) << date.year << "-" << date.month << "-" << date.day;
        EXPECT_EQ(DateTimeToHostAar(DateRecToDateTime(date)), year);
    }
    // The clock decides the value, so only a lower bound can be tested.
    const int32_t now = CurrentHostAar();
    EXPECT_GE(now, 2000);
}

TEST(HostAar, ListStartKeepsTheListInsideTheCenturies) {
    const struct {
        int32_t a, b, start;
    } cases[] = {{1995, 2000, 1985}, {2000, 1995, 1985}, {1905, 2000, 1902}, {2095, 2100, 2082},
                 {1912, 1950, 1902}, {2092, 2100, 2082}, {1911, 2000, 1902}, {2093, 2100, 2082}};
    for (auto c : cases)
        EXPECT_EQ(HostAarListStart(c.a, c.b), c.start) << c.a << " " << c.b;
}

TEST(HostAarDays, TheFirstAndLastDayOfAHarvestYear) {
    EXPECT_EQ(HostAarStartOrMissing(2004), (TDateRec{2003, 8, 1}));
    EXPECT_EQ(SlutDato(2003), (TDateRec{2003, 7, 31}));
    EXPECT_EQ(StartDag(2003), EncodeDate(2002, 8, 1));
    EXPECT_EQ(SlutDag(2003), EncodeDate(2003, 7, 31));
    EXPECT_EQ(HostAarStartOrMissing(MissingInt), MissingDate);
    EXPECT_EQ(SlutDato(MissingInt), MissingDate);
    EXPECT_EQ(StartDag(MissingInt), EncodeDate(1901, 1, 1));
    EXPECT_EQ(SlutDag(MissingInt), EncodeDate(1901, 1, 1));
    EXPECT_THROW(SlutDato(40000), ERangeError);
}

} // namespace
} // namespace kv
