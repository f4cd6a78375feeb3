// Clearing and empty tests by column type, the row life, and the units table.
#include "datalayer/gridbuffers/grid_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "datalayer/bufferregistry/norm_buffer_fixture.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/gridbuffers/units_buffer.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/norm_classes_fixed.h"

namespace kv::test {
namespace {

// Checks the grid buffer against a column list and a grid held in memory, using a row struct whose
// offsets the column definitions repeat by hand. The fixture joins buffer, columns and grid by
// plain pointers and collects error texts; its cases then look at row bytes, the grid's position
// or those texts. A subclass that counts and can refuse stores covers the storing path, and the
// last case builds the units table from registry records. Message hooks, trace and units table are
// shared by the whole process, so the tests that set them also reset them.
class Columns : public IKvGridColumns {
public:
    int Count() const override { return static_cast<int>(defs.size()); }
    const TGridColumnDef& Column(int no) const override { return defs.at(static_cast<size_t>(no - 1)); }
    std::vector<TGridColumnDef> defs;
};

class Grid : public IKvBoundGrid {
public:
    int32_t CurrentRow() const override { return row; }
    int32_t CurrentColumnId() const override { return column; }
    // Asks the buffer itself, so Reload sees the row count as it is after the fill.
    int32_t RowCount() const override { return buffer->RecCount(); }
    void SetCurrentRow(int32_t r) override { row = r; }
    void SetCurrentColumn(int32_t c) override { column = c; }
    bool Started() const override { return started; }
    void Start() override { started = true; }
    // Only notes the number; removing the record is left to the buffer.
    void RecordDeleted(int32_t r) override { deleted.push_back(r); }
    bool ShowNormSymbols() const override { return false; }
    TKvGridBuffer* buffer = nullptr;
    int32_t row = 1, column = 1;
    bool started = false;
    std::vector<int32_t> deleted;
};

struct Row {
    int32_t list;   // 0
    char text[12];  // 4
    double real;    // 16
    char text2[8];  // 24
};
// 4 + 12 + 8 + 8 bytes without padding; a changed field would break the offsets written into the
// column definitions.
static_assert(sizeof(Row) == 32);

class GridBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook captures the fixture, so TearDown has to remove it before the fixture is gone.
        MessageHooks().error = [this](const std::string& text) { errors.push_back(text); };
        buffer.CurCGA = &columns;
        buffer.BoundGrid = &grid;
        grid.buffer = &buffer;
    }
    void TearDown() override { ResetMessageHooks(); }

    TKvGridBuffer buffer{sizeof(Row), "GridBufferTest", 1};
    Columns columns;
    Grid grid;
    std::vector<std::string> errors;
};

TEST_F(GridBufferTest, ClearsAndTestsEachValueByItsLetters) {
    // One column shares a single value, one has a read-only edit value, and one keeps a number at
    // 16 apart from its text at 24.
    columns.defs = {{"liste", 'L', 0, 'L', 0}, {"tekst", ' ', 4, 'C', 4}, {"tal", 'R', 16, 'C', 24}};
    Row r;
    // A nonzero fill proves that the cleared values come from ClearRec and not from memory that
    // was already zero.
    std::memset(&r, 0x55, sizeof r);
    buffer.ClearRec(&r);
    EXPECT_EQ(r.list, MissingInt);
    EXPECT_EQ(r.text[0], 0);
    EXPECT_EQ(r.real, MissingFloat);
    EXPECT_EQ(r.text2[0], 0);
    EXPECT_TRUE(buffer.IsEmpty(&r));
    r.list = -1;
    EXPECT_TRUE(buffer.IsEmpty(&r, 1)) << "-1 is no choice";
    r.list = 2;
    EXPECT_FALSE(buffer.IsEmpty(&r, 1));
    buffer.ClearRec(&r);
    std::strcpy(r.text, "x");
    EXPECT_FALSE(buffer.IsEmpty(&r, 2)) << "a read-only edit value, the text decides";
    buffer.ClearRec(&r);
    std::strcpy(r.text2, "7");
    EXPECT_FALSE(buffer.IsEmpty(&r, 3)) << "either value counts";
    EXPECT_TRUE(errors.empty());
    // No kind of value belongs to M; as both sides are equal, the column is reported once per
    // clearing.
    columns.defs = {{"memo", 'M', 0, 'M', 0}};
    buffer.ClearRec(&r);
    EXPECT_EQ(errors.at(0), "TKvGridBuffer.ClearRec: Ukendt søjletype \"M\" i søjle nr. 1");
}

TEST_F(GridBufferTest, AnEmptyNewLastRowIsDroppedAndAccepted) {
    columns.defs = {{"tekst", 'C', 4, 'C', 4}};
    buffer.Fill(2004);
    buffer.AddEmptyRec(1);
    // AddEmptyRec leaves LastRowSaved alone, and Fill has set it, so the row is marked as new by
    // hand.
    buffer.LastRowSaved = false;
    EXPECT_FALSE(buffer.IsSaved(1));
    // The zeroed text makes this row empty for its only column.
    Row empty{};
    bool accept = false;
    buffer.EntityValue(&empty, &empty, 1, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(buffer.RecCount(), 0);
    EXPECT_EQ(grid.deleted, (std::vector<int32_t>{1}));

    buffer.AddEmptyRec(1);
    buffer.LastRowSaved = false;
    Row full{};
    std::strcpy(full.text, "Byg");
    buffer.EntityValue(&full, &empty, 1, accept);
    EXPECT_TRUE(accept);
    EXPECT_TRUE(buffer.IsSaved(1));
    buffer.AddEmptyRec(5);
    EXPECT_EQ(buffer.RecCount(), 1) << "beyond count + 1 adds nothing";
}

class StoringBuffer : public TKvGridBuffer {
public:
    StoringBuffer() : TKvGridBuffer(sizeof(Row), "Lagring", 1) {}
    bool StoreRow(const void*) override {
        ++stored;
        return accept;
    }
    int stored = 0;
    bool accept = true;
};

TEST(GridBufferRows, AStoredEmptyRowIsStoredAndARefusedRowIsNotAccepted) {
    Columns columns;
    columns.defs = {{"tekst", 'C', 4, 'C', 4}};
    StoringBuffer buffer;
    buffer.CurCGA = &columns;
    std::vector<std::string> trace;
    GridTrace() = [&](const std::string& line) { trace.push_back(line); };
    buffer.AddEmptyRec(1);
    // The data is as empty as in the dropping case, but a saved last row takes the StoreRow path.
    buffer.LastRowSaved = true;
    Row empty{};
    bool accept = false;
    buffer.EntityValue(&empty, &empty, 1, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(buffer.stored, 1);
    EXPECT_EQ(buffer.RecCount(), 1);
    buffer.accept = false;
    buffer.EntityValue(&empty, &empty, 1, accept);
    EXPECT_FALSE(accept);
    EXPECT_EQ(trace.back(), "TKvGridBuffer.EntityValue (False)");
    trace.clear();
    // The refusal has not reset LastRowSaved, so row 1 of 1 still counts as saved.
    buffer.IsSaved(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"TKvGridBuffer.IsSaved i: 1", "TKvGridBuffer.IsSaved (True)"}));
    // The trace function refers to a local vector and must be gone before that vector is.
    GridTrace() = nullptr;
}

TEST_F(GridBufferTest, ReloadKeepsTheRowWhileItExists) {
    columns.defs = {{"tekst", 'C', 4, 'C', 4}};
    for (int i = 0; i < 3; ++i)
        buffer.AddEmptyRec(buffer.RecCount() + 1);
    grid.row = 2;
    // 0 is no usable column, so Reload has to choose column 1.
    grid.column = 0;
    buffer.ReloadPending = true;
    buffer.Reload();
    EXPECT_TRUE(grid.started);
    EXPECT_EQ(grid.row, 2);
    EXPECT_EQ(grid.column, 1);
    EXPECT_FALSE(buffer.ReloadPending);
    EXPECT_EQ(buffer.ReloadMark, -1);
    // Fill in the base class keeps the 3 rows, so row 7 lies past the end.
    grid.row = 7;
    buffer.Reload();
    EXPECT_EQ(grid.row, 3) << "the new last row";
    buffer.Clear();
    buffer.Reload();
    EXPECT_EQ(grid.row, 1) << "no rows";
}

TEST_F(NormBufferTest, TheUnitsTableHasARowPerIdUpToTheHighest) {
    Create('L');
    auto* units = BufferOf<TDBBEnheder>(SlotOfTable(M_ENHEDER));
    units->ReleaseStatement();
    // The highest id, 5, gives 5 + 1 = 6 rows; ids 1, 3 and 4 are gaps, and -1 adds no row.
    for (int32_t id : {0, 2, 5, -1}) {
        auto u = NullRec<fr::TRec_M_ENHEDER>(M_ENHEDER);
        u.ENH_ID = id;
        PutFieldText(u.ENH_BETEGNELSE, "enhed " + std::to_string(id));
        units->AddRec(&u);
    }
    TKvEnhBuffer& table = GetEnhBuffer();
    EXPECT_EQ(table.RecCount(), 6);
    EXPECT_STREQ(table.Name(0), "enhed 0");
    EXPECT_STREQ(table.Name(2), "enhed 2");
    for (int32_t id : {1, 3, 4})
        EXPECT_STREQ(table.Name(id), "");
    EXPECT_EQ(&GetEnhBuffer(), &table) << "built once";
    // Without this a later GetEnhBuffer would return the table built from these units.
    FreeEnhBuffer();
}

} // namespace
} // namespace kv::test
