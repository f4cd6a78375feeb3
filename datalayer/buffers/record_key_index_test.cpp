// The key index against the key comparison it stands in for: keys the comparison calls equal are
// found through the index, whatever their bytes.
#include "datalayer/buffers/record_key_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"

namespace kv {
namespace {

TEST(RecordKeyIndex, KeysTheComparisonCallsEqualAreFound) {
    const TCatalogueGeneration catalogue{TSchemaGeneration::Gen6};
    const TTableLayout& layout = *catalogue.Layout(M_SORTER);
    using Sorter = gen6::TRec_M_SORTER;
    Sorter stored{};
    stored.SOR_NORMNR = 7;
    std::strcpy(stored.SOR_KILDE, "QV");
    stored.SOR_NORMTID = MissingDate;
    std::vector<Sorter> records(3, stored);
    records[0].SOR_NORMNR = 6;
    // Bytes behind a text's terminator are no part of the key.
    std::memcpy(records[2].SOR_KILDE, "QV\0junk", 8);

    Sorter wanted = stored;
    wanted.SOR_NORMTID = TDateRec{9999, 1, 1}; // compares as the missing date does
    std::memset(wanted.SOR_TEKST, 'z', sizeof wanted.SOR_TEKST - 1);

    TRecordKeyIndex index(layout);
    const auto* data = reinterpret_cast<const uint8_t*>(records.data());
    EXPECT_EQ(index.Find(data, 3, sizeof(Sorter), &wanted), 2);
    EXPECT_TRUE(index.Valid());

    records[1].SOR_NORMNR = 8;
    Sorter before = records[1];
    before.SOR_NORMNR = 7;
    index.Replaced(&before, data, 2, sizeof(Sorter));
    EXPECT_EQ(index.Find(data, 3, sizeof(Sorter), &wanted), 3) << "the next one with the key";

    records.push_back(wanted);
    data = reinterpret_cast<const uint8_t*>(records.data());
    index.Appended(data, 4, sizeof(Sorter));
    records[2].SOR_NORMNR = 9;
    before = records[2];
    before.SOR_NORMNR = 7;
    index.Replaced(&before, data, 3, sizeof(Sorter));
    EXPECT_EQ(index.Find(data, 4, sizeof(Sorter), &wanted), 4);
    wanted.SOR_NORMNR = 5;
    EXPECT_EQ(index.Find(data, 4, sizeof(Sorter), &wanted), 0);
}

} // namespace
} // namespace kv
