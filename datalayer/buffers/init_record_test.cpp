// Tests of the NULL record: every column of every table gets its marker, and nothing else is written.
#include "datalayer/buffers/init_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "datalayer/general/missing_values.h"

namespace kv {
namespace {

// Each test fills a buffer with 0xFF, calls InitRecord on it and reads the bytes back, so a byte
// that was not written still shows as 0xFF. The first test takes offsets and sizes from the
// generation's own layouts and covers all its tables. The second holds one table against literal
// offsets, which do not follow the layout if that changes. The third checks that a table outside
// the generation leaves the buffer as it was.
constexpr TCatalogueGeneration Gen6{TSchemaGeneration::Gen6};

// Copies the bytes out because rec is a plain byte array: reading through a cast pointer would
// break the aliasing and alignment rules of the language.
template <class T> T Read(const std::vector<uint8_t>& rec, uint32_t offset) {
    T value;
    std::memcpy(&value, rec.data() + offset, sizeof value);
    return value;
}

TEST(InitRecord, EveryColumnOfEveryTableHoldsItsMarkerAndTheGapsAreUntouched) {
    std::map<TColumnType, int> seen;
    for (const ODBCTableNo table : Gen6.Tables()) {
        const TTableLayout& layout = *Gen6.Layout(table);
        std::vector<uint8_t> rec(static_cast<size_t>(layout.RecordSize), 0xFF);
        // Marks the bytes that belong to some column; those still false after the column loop are
        // the gaps, which must keep their 0xFF.
        std::vector<bool> covered(rec.size(), false);
        InitRecord(Gen6, table, rec.data());
        for (const TColumnDesc& c : layout.Columns) {
            ++seen[c.Type];
            std::fill(covered.begin() + c.Offset, covered.begin() + c.Offset + c.Size, true);
            switch (c.Type) {
            case TColumnType::Integer:
                EXPECT_TRUE(IsMissingInt(Read<int32_t>(rec, c.Offset))) << layout.Name << "." << c.Name;
                break;
            case TColumnType::Double:
                EXPECT_TRUE(IsMissingFloat(Read<double>(rec, c.Offset))) << layout.Name << "." << c.Name;
                break;
            case TColumnType::Date:
                EXPECT_TRUE(IsMissingDate(Read<TDateRec>(rec, c.Offset))) << layout.Name << "." << c.Name;
                break;
            case TColumnType::Timestamp:
                EXPECT_TRUE(IsMissingTimestamp(Read<TTimeStampRec>(rec, c.Offset)))
                    << layout.Name << "." << c.Name;
                break;
            case TColumnType::Char:
            case TColumnType::Memo:
                EXPECT_TRUE(std::all_of(rec.begin() + c.Offset, rec.begin() + c.Offset + c.Size,
                                        [](uint8_t b) { return b == 0; }))
                    << layout.Name << "." << c.Name;
                break;
            }
        }
        for (size_t i = 0; i < rec.size(); ++i) {
            if (!covered[i]) {
                EXPECT_EQ(rec[i], 0xFF) << layout.Name << " offset " << i;
            }
        }
    }
    // The generation has every kind of column, so every branch was checked above.
    for (TColumnType type : {TColumnType::Char, TColumnType::Integer, TColumnType::Double, TColumnType::Date,
                             TColumnType::Timestamp, TColumnType::Memo})
        EXPECT_GT(seen[type], 0) << int(type);
}

TEST(InitRecord, TheWorkedExampleOfTheStandardTreatment) {
    std::vector<uint8_t> rec(312, 0xFF);
    // Stops the test before InitRecord runs, since a record size above 312 would make it write
    // past the end of rec.
    ASSERT_EQ(Gen6.RecordSize(M_STDBEHANDLING), 312);
    InitRecord(Gen6, M_STDBEHANDLING, rec.data());
    EXPECT_TRUE(std::all_of(rec.begin(), rec.begin() + 19, [](uint8_t b) { return b == 0; }));
    // Bytes 0 to 18 are column bytes and 19 is a gap, so that the integer after it starts at 20, a
    // multiple of four.
    EXPECT_EQ(rec[19], 0xFF);
    EXPECT_EQ(Read<int32_t>(rec, 20), MissingInt);
    EXPECT_TRUE(IsMissingTimestamp(Read<TTimeStampRec>(rec, 24)));
    EXPECT_TRUE(std::all_of(rec.begin() + 40, rec.begin() + 44, [](uint8_t b) { return b == 0; }));
    for (uint32_t offset : {44u, 48u, 52u})
        EXPECT_EQ(Read<int32_t>(rec, offset), MissingInt) << offset;
    EXPECT_TRUE(std::all_of(rec.begin() + 56, rec.begin() + 311, [](uint8_t b) { return b == 0; }));
    // The last columns end at byte 310; byte 311 only rounds the record up to 312 and keeps its
    // fill.
    EXPECT_EQ(rec[311], 0xFF);
}

TEST(InitRecord, ATableTheGenerationDoesNotCarryIsLeftAlone) {
    std::vector<uint8_t> rec(64, 0xFF);
    for (const auto table : {ODBCTableNo(ODBCTableCount), ODBCTableNo(ODBCTableCount + 1), M_MIDDEL}) {
        // Must hold before the call: a carried table could have a record longer than the 64 bytes
        // here.
        ASSERT_FALSE(Gen6.Carries(table));
        InitRecord(Gen6, table, rec.data());
        EXPECT_TRUE(std::all_of(rec.begin(), rec.end(), [](uint8_t b) { return b == 0xFF; })) << int(table);
    }
}

} // namespace
} // namespace kv
