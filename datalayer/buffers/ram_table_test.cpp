// Tests of the in-memory table: numbering, growth, moves, loads and the registry.
#include "datalayer/buffers/ram_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "datalayer/buffers/buffer_backend_fixture.h"
#include "datalayer/buffers/ram_table_reg.h"
#include "datalayer/general/kv_exceptions.h"
#include "platform/platform_errors.h"

namespace kv {
namespace {

// Checks TRAMTable with small records whose ids show which record ended up where. A typical test
// fills a table through AddIds, performs one operation, then compares the ids read back by Ids,
// the capacity and the zeroed bytes behind the last record. SpyTable also logs the sizes asked
// for, which makes the growth steps of a load visible. The load tests feed rows from a callable,
// or from a select on the fixture's database, and the registry tests follow a table's listing
// through creation, removal and destruction.
struct Rec {
    int32_t Id;
    char Text[8];
};
// Four bytes of id and eight of text make 12 with no padding, so whole records can be compared
// byte by byte.
constexpr int32_t RS = sizeof(Rec);

Rec R(int32_t id) {
    Rec r{};
    r.Id = id;
    // The remainder keeps the number to six digits for ids of zero or more, so "r999999" and its
    // terminator just fill the eight bytes of Text.
    const std::string text = "r" + std::to_string(id % 1000000);
    std::memcpy(r.Text, text.c_str(), text.size() + 1);
    return r;
}

// Reads by position from 1 to RecCount, so the result shows both the order of the records and how
// many there are.
std::vector<int32_t> Ids(TRAMTable& t) {
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= t.RecCount(); ++i)
        ids.push_back(static_cast<Rec*>(t.GetRecPtr(i))->Id);
    return ids;
}

// Adds the records one at a time, so capacity passes through each growth step. A range with to
// below from adds nothing, which the cases with no held records use.
void AddIds(TRAMTable& t, int32_t from, int32_t to) {
    for (int32_t i = from; i <= to; ++i) {
        const Rec r = R(i);
        t.AddRec(&r);
    }
}

// The division drops a part record at the end: an allocation of 27 bytes counts as 2 places of 12.
int32_t Capacity(const TRAMTable& t) {
    return t.GetAllocBytes() / RS;
}

// The bytes of the allocation behind the records held.
bool TailIsZero(TRAMTable& t) {
    const auto* p = static_cast<const uint8_t*>(t.Data());
    // Starts at the first byte after the last record. An empty table without memory has zero
    // allocated bytes, so the loop never reads through its null pointer.
    for (int32_t b = t.RecCount() * RS; b < t.GetAllocBytes(); ++b) {
        if (p[b] != 0)
            return false;
    }
    return true;
}

// Sees every change of capacity, as descendants do.
class SpyTable : public TRAMTable {
public:
    explicit SpyTable(int32_t recSize = RS) : TRAMTable(recSize, RAMTableModePlain, "Spy", 1) {}
    void Resize(int32_t bytes) override {
        // Logged before the base class acts, so sizes holds the requests in the order they were
        // made.
        sizes.push_back(bytes);
        TRAMTable::Resize(bytes);
    }
    void Allocate(int32_t bytes) override {
        sizes.push_back(-bytes); // negative marks the first allocation
        // The qualified call bypasses the override above. A plain Resize would log the first
        // allocation a second time, as a positive size.
        TRAMTable::Resize(bytes);
    }
    std::vector<int32_t> sizes;
};

TEST(RAMTable, RecordsAreNumberedFromOneAndLieBackToBack) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    EXPECT_EQ(t.Data(), nullptr);
    EXPECT_EQ(t.First(), nullptr);
    AddIds(t, 1, 3);
    auto* base = static_cast<uint8_t*>(t.Data());
    EXPECT_EQ(t.GetRecPtr(1), base);
    // Record i starts (i - 1) * RS bytes into the block, so record 3 lies 24 bytes in.
    EXPECT_EQ(t.GetRecPtr(3), base + 2 * RS);
    EXPECT_EQ(t.GetCursor(), 3);
    // Positions just outside 1..3 give null and leave the cursor where it was.
    EXPECT_EQ(t.GetRecPtr(0), nullptr);
    EXPECT_EQ(t.GetRecPtr(4), nullptr);
    EXPECT_EQ(t.GetCursor(), 3);

    std::vector<int32_t> walked;
    for (void* p = t.First(); p != nullptr; p = t.Next())
        walked.push_back(static_cast<Rec*>(p)->Id);
    EXPECT_EQ(walked, (std::vector<int32_t>{1, 2, 3}));
    // The walk ended when Next stepped to 4 and found no record. One more call still moves the
    // cursor, to 5, so it does not stop just behind the last record.
    EXPECT_EQ(t.Next(), nullptr);
    EXPECT_EQ(t.GetCursor(), 5);
}

TEST(RAMTable, AddRecGrowsByATenthPlusOne) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    std::vector<int32_t> capacities;
    for (int32_t i = 1; i <= 11; ++i) {
        AddIds(t, i, i);
        capacities.push_back(Capacity(t));
    }
    // An add that finds no room for record n makes n + n / 10 + 1 places, in whole numbers. Record
    // 9 leads to 9 + 0 + 1 = 10 and record 11 to 11 + 1 + 1 = 13; the adds in between use the
    // spare place.
    EXPECT_EQ(capacities, (std::vector<int32_t>{2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 13}));
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(RAMTable, InsertRecAtAPosition) {
    struct Case {
        const char* what;
        int32_t held; // records 1..held, added one by one
        int32_t index;
        std::vector<int32_t> ids;
        int32_t capacity;
    };
    // Valid positions run from 1 to one past the last record; 0 and two past the end change
    // nothing. For the ninth record InsertRec makes 11 places where AddRec makes 10, so the two do
    // not share one growth sum.
    const Case cases[] = {
        {"append to empty", 0, 1, {99}, 2},
        {"front of a full 8", 8, 1, {99, 1, 2, 3, 4, 5, 6, 7, 8}, 11},
        {"middle, room left", 3, 2, {1, 99, 2, 3}, 4},
        {"after the end", 3, 4, {1, 2, 3, 99}, 4},
        {"two past the end", 3, 5, {1, 2, 3}, 4},
        {"zero", 3, 0, {1, 2, 3}, 4},
    };
    for (const Case& c : cases) {
        TRAMTable t(RS, RAMTableModePlain, "T", 1);
        AddIds(t, 1, c.held);
        const Rec r = R(99);
        t.InsertRec(&r, c.index);
        EXPECT_EQ(Ids(t), c.ids) << c.what;
        EXPECT_EQ(Capacity(t), c.capacity) << c.what;
        EXPECT_TRUE(TailIsZero(t)) << c.what;
    }
}

// The source address lies in the block that the call itself moves or shifts. When the third record
// goes in at the front, the shift puts id 2 at the address that held id 3, so the record has to be
// secured before anything moves.
TEST(RAMTable, ARecordTakenFromTheTablesOwnMemoryIsCopiedWhole) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    AddIds(t, 1, 8); // full: the next add must grow
    t.AddRec(t.GetRecPtr(2));
    t.InsertRec(t.GetRecPtr(3), 1);
    // Position 5 holds id 4 by now and receives the id 3 that was just placed in front.
    t.PutRec(t.GetRecPtr(1), 5);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{3, 1, 2, 3, 3, 5, 6, 7, 8, 2}));
    EXPECT_STREQ(static_cast<Rec*>(t.GetRecPtr(10))->Text, "r2");

    // Here the source belongs to the contents being replaced, so it must be copied before they are
    // given up.
    t.InitWithRec(t.GetRecPtr(6), 3);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{5}));
    EXPECT_STREQ(static_cast<Rec*>(t.GetRecPtr(1))->Text, "r5");
}

// The new record replaces all four held ones, and the capacity asked for counts only above ten: 3
// and 0 give 10 places, 25 gives 25.
TEST(RAMTable, InitWithRecTakesAtLeastTenPlaces) {
    for (auto [capacity, expected] : {std::pair{3, 10}, std::pair{0, 10}, std::pair{25, 25}}) {
        TRAMTable t(RS, RAMTableModePlain, "T", 1);
        AddIds(t, 1, 4);
        const Rec r = R(7);
        t.InitWithRec(&r, capacity);
        EXPECT_EQ(Ids(t), (std::vector<int32_t>{7})) << capacity;
        EXPECT_EQ(Capacity(t), expected) << capacity;
        EXPECT_TRUE(TailIsZero(t)) << capacity;
    }
}

// INT32_MAX places of 12 bytes exceed a 32-bit byte count. The error has to come before the old
// records are dropped, or the table would be left empty.
TEST(RAMTable, InitWithRecBeyondTheIntegerRangeRaisesAndKeepsTheTable) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    AddIds(t, 1, 2);
    const Rec r = R(7);
    EXPECT_THROW(t.InitWithRec(&r, INT32_MAX), EIntOverflow);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 2}));
}

TEST(RAMTable, DeleteRecAtMovesTheRestDownAndKeepsTheCapacity) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    AddIds(t, 1, 5);
    const int32_t alloc = t.GetAllocBytes();
    t.DeleteRecAt(t.GetRecPtr(2));
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 3, 4, 5}));
    // Position 4 is now the last record, id 5, so there is nothing behind it to move down.
    t.DeleteRecAt(t.GetRecPtr(4));
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(t.GetAllocBytes(), alloc);
    EXPECT_TRUE(TailIsZero(t));
}

// Mark i, counted from 0, stands for record i + 1: marks 0, 2 and 4 take out ids 1, 3 and 5. The
// list may be shorter or longer than the table; records without a mark stay.
TEST(RAMTable, DeleteRecsTakesTheMarkedRecordsOutInOnePass) {
    const struct {
        const char* what;
        std::vector<bool> marks;
        std::vector<int32_t> left;
    } cases[] = {
        {"none marked", {}, {1, 2, 3, 4, 5}},
        {"the first, the third and the last", {true, false, true, false, true}, {2, 4}},
        {"all", {true, true, true, true, true}, {}},
        {"marks past the records count for none",
         {false, true, false, false, false, true, true},
         {1, 3, 4, 5}},
        {"fewer marks than records", {true}, {2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRAMTable t(RS, RAMTableModePlain, "T", 1);
        AddIds(t, 1, 5);
        const int32_t alloc = t.GetAllocBytes();
        // The result is the number of records removed, not of marks set: three marks with two of
        // them past the end give 1.
        EXPECT_EQ(t.DeleteRecs(c.marks), static_cast<int32_t>(5 - c.left.size()));
        EXPECT_EQ(Ids(t), c.left);
        EXPECT_EQ(t.GetAllocBytes(), alloc);
        EXPECT_TRUE(TailIsZero(t));
        // Their records are still whole: the text moved with its id.
        for (int32_t i = 1; i <= t.RecCount(); ++i)
            EXPECT_STREQ(static_cast<Rec*>(t.GetRecPtr(i))->Text, R(c.left[static_cast<size_t>(i - 1)]).Text);
    }
}

TEST(RAMTable, DeleteRecAtIgnoresAddressesThatAreNotARecordOfTheTable) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    AddIds(t, 1, 3);
    Rec outside = R(9);
    auto* base = static_cast<uint8_t*>(t.Data());
    // The four addresses are a record elsewhere, the middle of a record, the free place behind the
    // last record and null. The third lies inside the allocation, which has room for 4, so a check
    // against the block's bounds alone would let it through.
    for (void* p : {static_cast<void*>(&outside), static_cast<void*>(base + 1),
                    static_cast<void*>(base + 3 * RS), static_cast<void*>(nullptr)})
        t.DeleteRecAt(p);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 2, 3}));
}

TEST(RAMTable, GetRecAndPutRecOutsideTheRecordsDoNothing) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    AddIds(t, 1, 2);
    Rec out;
    // A fill pattern no record here has makes even a partial copy into out show up in the
    // comparison below.
    std::memset(&out, 0xAA, sizeof out);
    const Rec untouched = out;
    const Rec r = R(50);
    for (int32_t index : {0, 3, -1}) {
        t.GetRec(&out, index);
        t.PutRec(&r, index);
    }
    EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 2}));
    t.GetRec(&out, 2);
    EXPECT_EQ(out.Id, 2);
    t.PutRec(&r, 1);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{50, 2}));
}

TEST(RAMTable, TrimCapacityFitsTheRecordsExactly) {
    SpyTable t;
    AddIds(t, 1, 5); // capacity 6
    // Drops the sizes logged while filling, so only what the trims ask for is left.
    t.sizes.clear();
    t.TrimCapacity();
    EXPECT_EQ(t.GetAllocBytes(), 5 * RS);
    // The table already fits exactly, so this second trim must not resize; the log then holds a
    // single entry.
    t.TrimCapacity();
    EXPECT_EQ(t.sizes, (std::vector<int32_t>{5 * RS}));
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 2, 3, 4, 5}));
}

TEST(RAMTable, ResizeBelowTheRecordsHeldDropsThoseThatNoLongerFit) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    AddIds(t, 1, 5);
    // 29 bytes hold two whole records and five spare bytes. The count falls to 2, and the spare
    // bytes, once part of record 3, must be zero.
    t.Resize(2 * RS + 5);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(TailIsZero(t));
    AddIds(t, 3, 3);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 2, 3}));
    t.Resize(0);
    EXPECT_EQ(t.RecCount(), 0);
    EXPECT_EQ(t.Data(), nullptr);
}

TEST(RAMTable, ClearFreesEverything) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    AddIds(t, 1, 3);
    t.Clear();
    EXPECT_EQ(t.RecCount(), 0);
    EXPECT_EQ(t.GetAllocBytes(), 0);
    EXPECT_EQ(t.Data(), nullptr);
}

// The limit counts characters, not bytes. In UTF-8 the eleven Danish letters take 22 bytes, and a
// cut after ten bytes would leave only five of them.
TEST(RAMTable, NameIsCutToTenCharacters) {
    EXPECT_EQ(TRAMTable(RS, 1, "ABCDEFGHIJKL", 1).GetName(), "ABCDEFGHIJ");
    EXPECT_EQ(TRAMTable(RS, 1, "Gødning", 1).GetName(), "Gødning");
    EXPECT_EQ(TRAMTable(RS, 1, "æøåÆØÅæøåÆØ", 1).GetName(), "æøåÆØÅæøåÆ");
    EXPECT_EQ(TRAMTable(RS, 1, "", 1).GetName(), "");
}

TEST(RAMTable, CreationKeepsModeAndBlockSizeAndRefusesARecordSizeBelowOne) {
    const TRAMTable t(RS, RAMTableModeDatabase, "T", 7);
    EXPECT_EQ(t.GetMode(), RAMTableModeDatabase);
    EXPECT_EQ(t.GetBlockSize(), 7);
    EXPECT_EQ(t.GetRecSize(), RS);
    EXPECT_THROW(TRAMTable(0, 1, "T", 1), ERangeError);
    EXPECT_THROW(TRAMTable(-4, 1, "T", 1), ERangeError);
}

TEST(RAMTableReg, ListsTablesFromCreationToDestruction) {
    TRAMTableReg reg;
    auto a = std::make_unique<TRAMTable>(RS, 1, "A", 1, &reg);
    {
        TRAMTable b(RS, 1, "B", 1, &reg);
        EXPECT_EQ(reg.Count(), 2);
        EXPECT_TRUE(reg.Contains(&b));
    }
    // Table b left the list through its own destructor at the end of the block.
    EXPECT_EQ(reg.Count(), 1);
    EXPECT_TRUE(reg.Contains(a.get()));
    TRAMTable unlisted(RS, 1, "C", 1);
    EXPECT_EQ(unlisted.Registry(), nullptr);
    reg.Remove(a.get());
    EXPECT_EQ(a->Registry(), nullptr);
    EXPECT_EQ(reg.Count(), 0);
}

TEST(RAMTableReg, ATableMayOutliveItsRegistry) {
    auto reg = std::make_unique<TRAMTableReg>();
    auto t = std::make_unique<TRAMTable>(RS, 1, "A", 1, reg.get());
    // The registry's destructor clears the back pointer of the tables still listed.
    reg.reset();
    EXPECT_EQ(t->Registry(), nullptr);
    t.reset(); // must not touch the freed registry
}

// A row source for LoadRows: ids from..to, then no more rows.
TRAMTable::TRowFetch Rows(int32_t from, int32_t to) {
    // Copies of the returned callable share this counter through the pointer, and the lambda can
    // advance it without being mutable.
    auto next = std::make_shared<int32_t>(from);
    return [=](void* rec) {
        if (*next > to)
            return false;
        const Rec r = R((*next)++);
        std::memcpy(rec, &r, sizeof r);
        return true;
    };
}

TEST(RAMTable, LoadRowsAppendsAndEndsWithAnExactFit) {
    struct Case {
        int32_t rows;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {{3, {1, 2, 3, 4, 5, 11, 12, 13}}, {0, {1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        TRAMTable t(RS, RAMTableModePlain, "T", 1);
        AddIds(t, 1, 5); // capacity 6
        // With no rows the source is Rows(11, 10), which ends at its first call. The load still
        // trims the spare place, from 6 to 5.
        t.LoadRows(1000, Rows(11, 10 + c.rows));
        EXPECT_EQ(Ids(t), c.ids) << c.rows;
        EXPECT_EQ(t.GetAllocBytes(), static_cast<int32_t>(c.ids.size()) * RS) << c.rows;
    }
}

TEST(RAMTable, LoadRowsStartsFromDeltaAndGrowsByATenthPlusOne) {
    struct Case {
        int32_t recSize;
        int32_t delta;
        int32_t rows;
        std::vector<int32_t> sizes; // in records; negative is the first allocation
    };
    // Delta is the number of places taken first, with values below 1 counting as 1; each later
    // step adds a tenth plus one, and the last entry is the final fit. Delta 2 with five rows
    // gives 2, 3, 4, 5 and then 5 again. Records of 50000 bytes start with 2 places despite a
    // delta of 1000, so size limits the first step too. Without rows the only request is for zero
    // bytes.
    const Case cases[] = {
        {RS, 2, 5, {-2, 3, 4, 5, 5}}, {RS, 0, 2, {-1, 2, 2}}, {RS, -3, 1, {-1, 1}},
        {50000, 1000, 1, {-2, 1}},    {RS, 1000, 0, {0}},
    };
    for (const Case& c : cases) {
        SpyTable t(c.recSize);
        t.LoadRows(c.delta, Rows(1, c.rows));
        std::vector<int32_t> records;
        for (int32_t bytes : t.sizes)
            records.push_back(bytes / c.recSize);
        EXPECT_EQ(records, c.sizes) << c.recSize << " " << c.delta;
        EXPECT_EQ(t.RecCount(), c.rows);
    }
}

TEST(RAMTable, LoadRowsNeverWritesPastAnAllocationThatIsNotWholeRecords) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    AddIds(t, 1, 2);
    // 27 bytes leave three behind the second record. A load that took any free byte for room would
    // write a 12-byte row across the end of the block.
    t.Resize(2 * RS + 3);
    t.LoadRows(1, Rows(3, 6));
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(t.GetAllocBytes(), 6 * RS);
}

TEST(RAMTable, AFailingFetchKeepsTheRowsLoadedSoFar) {
    TRAMTable t(RS, RAMTableModePlain, "T", 1);
    int32_t calls = 0;
    auto fetch = [&](void* rec) {
        // Fails on the third call, after two rows have been delivered. The error must reach the
        // caller, and those two rows stay.
        if (++calls == 3)
            throw EInOutError("fetch failed");
        const Rec r = R(calls);
        std::memcpy(rec, &r, sizeof r);
        return true;
    };
    {
        // Memory handed out again holds what it held: the load's room for ten rows is this block.
        const std::vector<char> used(10 * RS, '\xFF');
    }
    EXPECT_THROW(t.LoadRows(10, fetch), EInOutError);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(TailIsZero(t)) << "the room no row came to";
}

// A plain in-memory table filled from a select: appended to what it holds, trimmed to an exact fit.
class RamTableLoadOdbcTest : public test::BufferBackendTest {};

TEST_F(RamTableLoadOdbcTest, AppendsTheSelectedRowsAndEndsWithAnExactFit) {
    for (int32_t id : {1, 2, 3, 4})
        InsertRow(M_ENHEDER, test::MakeEnhed(id, id % 2 ? "Kg" : "Liter"));
    // The catalogue's size decides how many bytes AddRec copies, so test::Enhed has to match the
    // catalogue's layout for the casts below to work.
    const int32_t size = layer.Catalogue.RecordSize(M_ENHEDER);
    const struct {
        const char* where;
        int32_t delta;
        std::vector<int32_t> appended;
    } cases[] = {
        {"where ENH_ID <> 2 order by ENH_ID", 0, {1, 3, 4}}, // a delta of 0 counts as 1
        {"where ENH_ID > 100", 1000, {}},
        {"order by ENH_ID desc", 2, {4, 3, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TRAMTable t(size, RAMTableModePlain, "ENH", 1);
        for (int32_t id = 11; id <= 15; ++id) {
            const test::Enhed held = test::MakeEnhed(id, "Held");
            t.AddRec(&held);
        }
        // Leaves no free place, so the first selected row already needs more room.
        t.TrimCapacity();
        t.LoadODBC(&db, M_ENHEDER, c.where, c.delta);
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= t.RecCount(); ++i)
            ids.push_back(static_cast<test::Enhed*>(t.GetRecPtr(i))->ENH_ID);
        // The held records come first, then the selected rows in the order of the select.
        std::vector<int32_t> expected = {11, 12, 13, 14, 15};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(ids, expected);
        EXPECT_EQ(t.GetAllocBytes(), t.RecCount() * size);
    }
    TRAMTable t(size, RAMTableModePlain, "ENH", 1);
    t.LoadODBC(&db, M_ENHEDER, "where ENH_ID = 3", 10);
    ASSERT_EQ(t.RecCount(), 1);
    // Reading a text and a number back shows that the columns landed in their own fields.
    EXPECT_STREQ(static_cast<test::Enhed*>(t.GetRecPtr(1))->ENH_BETEGNELSE, "Kg");
    EXPECT_EQ(static_cast<test::Enhed*>(t.GetRecPtr(1))->ENH_FAKTOR, 1.5);
}

TEST_F(RamTableLoadOdbcTest, RefusesBeforeAnySqlWhatCannotHoldTheRows) {
    // With a row in the table, a load that wrongly went ahead would show in RecCount.
    InsertRow(M_ENHEDER, test::MakeEnhed(1, "Kg"));
    const int32_t size = layer.Catalogue.RecordSize(M_ENHEDER);
    // A connection variable that exists but holds no connection, as distinct from a null variable.
    std::unique_ptr<ODBCdbCl> none;
    const struct {
        const char* what;
        int32_t recSize;
        TConnVar connVar;
        std::string message;
    } cases[] = {
        {"records too small", size - 1, &db,
         "TRAMTable.LoadODBC: table " + std::to_string(uint16_t(M_ENHEDER)) + " has records of " +
             std::to_string(size) + " bytes in the connection's generation, ENH of " +
             std::to_string(size - 1)},
        {"no connection variable", size, nullptr,
         "TRAMTable.LoadODBC: The following table does not have an ODBC-connection: ENH"},
        {"no connection", size, &none,
         "TRAMTable.LoadODBC: The following table does not have an ODBC-connection: ENH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRAMTable t(c.recSize, RAMTableModePlain, "ENH", 1);
        try {
            t.LoadODBC(c.connVar, M_ENHEDER, "", 10);
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "no EKvFatalErr";
        } catch (const EKvFatalErr& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(t.RecCount(), 0);
        EXPECT_EQ(t.GetAllocBytes(), 0);
    }
}

} // namespace
} // namespace kv
