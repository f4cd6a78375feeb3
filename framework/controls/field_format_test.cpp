// Tests of the type-letter dispatch over a record and of Boolean, character and bit fields.
#include "framework/controls/field_format.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <limits>

#include "datalayer/general/date_records.h"
#include "datalayer/general/missing_values.h"
#include "framework/core/date_format.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

// Passed explicitly, so that the decimal comma and the day-month-year order expected below do not
// depend on the default settings.
const FormatSettings kDanish = DanishFormatSettings();

// A record as the grids get them: fields at their packed offsets, one of them unaligned.
#pragma pack(push, 1)
struct Row {
    // Eleven bytes without padding put amount at offset 11 and weight at offset 15, so reading
    // them also tests unaligned access.
    char name[11];
    int32_t amount;
    double weight;
    TDateRec date;
    TTimeRec time;
    TTimeStampRec stamp;
    int32_t flags;
    char answer[2];
};
#pragma pack(pop)

class FormatFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&row, 0, sizeof row);
        // The literal is split because a hex escape takes in all hex digits that follow: unsplit,
        // the b would become part of the escape.
        std::strcpy(row.name, "\xC6"
                              "ble"); // Windows-1252 "Æble"
        row.amount = 123456;
        row.weight = 0.125;
        row.date = {2004, 7, 5};
        row.time = {13, 4, 5};
        // The last member is non-zero to show that the formatted stamp stops at the seconds.
        row.stamp = {2004, 7, 5, 13, 4, 5, 999};
        // Binary 101: bits 1 and 3 are set, bit 2 is clear.
        row.flags = 5;
        std::strcpy(row.answer, "j");
    }

    std::string Format(char letter, const void* field, int width = 0, int decimals = 0) {
        return FormatField(letter, field, width, decimals, kDanish);
    }

    Row row;
};

TEST_F(FormatFieldTest, EachLetterFormatsItsField) {
    EXPECT_EQ(Format('C', row.name), "Æble");
    EXPECT_EQ(Format('P', row.name), "Æble");
    // The decimals say how many of the integer's last digits follow the comma: 123456 gives
    // 1234,56 with two and 123,456 with three.
    EXPECT_EQ(Format('I', &row.amount, 6, 2), "1234,56");
    EXPECT_EQ(Format('N', &row.amount, 8, 3), "123,456");
    EXPECT_EQ(Format('L', &row.amount, 2, 2), "123456"); // width and decimals are its own
    // 0.125 is exact in binary, so this is a true halfway case, and it rounds away from zero to
    // 0,13.
    EXPECT_EQ(Format('R', &row.weight, 5, 2), "0,13");
    EXPECT_EQ(Format('D', &row.date, 0), "05-07-2004");
    EXPECT_EQ(Format('D', &row.date, 1), "05-07");
    EXPECT_EQ(Format('T', &row.time), "13:04:05");
    EXPECT_EQ(Format('S', &row.stamp), "05-07-2004 13:04:05");
    EXPECT_EQ(Format('B', row.answer, 1, 0), "I");
    EXPECT_EQ(Format('B', row.answer, 0, 0), "i");
    EXPECT_EQ(Format('B', &row.flags, 1, 3), "I");
    EXPECT_EQ(Format('B', &row.flags, 1, 2), "O");
}

TEST_F(FormatFieldTest, UnknownLettersAndAbsentFieldsAreEmpty) {
    EXPECT_EQ(Format('X', &row.amount, 6, 2), "");
    EXPECT_EQ(Format('U', &row.amount, 6, 2), "");
    EXPECT_EQ(Format(' ', &row.amount, 6, 2), "");
    EXPECT_EQ(Format('I', nullptr, 6, 2), "");
}

TEST_F(FormatFieldTest, MissingMarkersAreEmpty) {
    row.amount = MissingInt;
    row.weight = MissingFloat;
    row.date = MissingDate;
    row.time = MissingTime;
    row.stamp = MissingTimestamp;
    row.name[0] = '\0';
    // The three integer letters share the marker MissingInt, which must come out empty whatever
    // width and decimals say.
    for (char letter : {'I', 'N', 'L'})
        EXPECT_EQ(Format(letter, &row.amount, 6, 2), "") << letter;
    EXPECT_EQ(Format('R', &row.weight, 6, 2), "");
    EXPECT_EQ(Format('D', &row.date, 0), "");
    EXPECT_EQ(Format('T', &row.time), "");
    EXPECT_EQ(Format('S', &row.stamp), "");
    EXPECT_EQ(Format('C', row.name), "");
}

TEST_F(FormatFieldTest, TimesThatCannotExistShowErrorWhereTheirOwnFormatsRaise) {
    // Each time breaks one limit: the hour, the minute, then the second.
    const TTimeRec badTimes[] = {{25, 0, 0}, {12, 60, 0}, {0, 0, 60}};
    for (const TTimeRec& time : badTimes) {
        row.time = time;
        EXPECT_EQ(Format('T', &row.time), "Error") << time.hour << ":" << time.minute << ":" << time.second;
        // The same value raises when formatted directly, so the text "Error" comes from
        // FormatField and not from the time format.
        EXPECT_THROW(FormatTimeField(row.time), EConvertError);
    }
    // One stamp has an impossible date with a valid time, the other a valid date with hour 24.
    const TTimeStampRec badStamps[] = {{2004, 2, 30, 0, 0, 0, 0}, {2004, 7, 5, 24, 0, 0, 0}};
    for (const TTimeStampRec& stamp : badStamps) {
        row.stamp = stamp;
        EXPECT_EQ(Format('S', &row.stamp), "Error");
        EXPECT_THROW(FormatTimeStampField(row.stamp), EConvertError);
    }
    row.date = {2004, 2, 30};
    EXPECT_EQ(Format('D', &row.date, 0), ""); // a bad date is only shown empty
}

TEST(FormatBoolFieldTest, CharacterAndBitFields) {
    const struct {
        char c;
        bool upper;
        const char* expected;
    } characters[] = {
        {'J', true, "I"},  {'j', true, "I"},  {'N', true, "O"},  {'n', true, "O"},
        {'\0', true, "O"}, {'J', false, "i"}, {'N', false, "o"},
    };
    for (const auto& c : characters)
        EXPECT_EQ(FormatBoolField(&c.c, c.upper, 0), c.expected) << c.c;

    const int32_t flags = 5;
    EXPECT_EQ(FormatBoolField(&flags, true, 1), "I");
    EXPECT_EQ(FormatBoolField(&flags, true, 2), "O");
    EXPECT_EQ(FormatBoolField(&flags, false, 3), "i");
    // Bit 33 lies outside the field and counts as not set, hence the mark for false.
    EXPECT_EQ(FormatBoolField(&flags, true, 33), "O");
}

TEST(BitTest, IsBitSetCountsFromOne) {
    EXPECT_TRUE(IsBitSet(5, 1));
    EXPECT_FALSE(IsBitSet(5, 2));
    EXPECT_TRUE(IsBitSet(5, 3));
    // The smallest int32_t has the sign bit as its one set bit, which is bit 32 in this count.
    EXPECT_TRUE(IsBitSet(std::numeric_limits<int32_t>::min(), 32));
    // All 32 bits of -1 are set, so a false answer for 0 and 33 can only come from the range rule.
    EXPECT_FALSE(IsBitSet(-1, 0));
    EXPECT_FALSE(IsBitSet(-1, 33));
}

// The value goes 0, 1, 5, 0x80000005, 0x80000004 and 4; each step builds on the one before, so a
// change to a neighbouring bit would show.
TEST(BitTest, SetBitSetsAndClearsOneBit) {
    int32_t v = 0;
    SetBit(v, 1, true);
    EXPECT_EQ(v, 1);
    SetBit(v, 3, true);
    EXPECT_EQ(v, 5);
    SetBit(v, 32, true);
    EXPECT_EQ(v, static_cast<int32_t>(0x80000005u));
    SetBit(v, 1, false);
    EXPECT_EQ(v, static_cast<int32_t>(0x80000004u));
    SetBit(v, 32, false);
    EXPECT_EQ(v, 4);
    // Numbers just outside 1..32 must leave the 4 untouched.
    SetBit(v, 0, true);
    SetBit(v, 33, true);
    EXPECT_EQ(v, 4);
    // Starts from zero for each bit, so that SetBit and IsBitSet are shown to count alike over the
    // whole range, sign bit included.
    for (int bit = 1; bit <= 32; ++bit) {
        int32_t w = 0;
        SetBit(w, bit, true);
        EXPECT_TRUE(IsBitSet(w, bit)) << bit;
    }
}

} // namespace
} // namespace kv
