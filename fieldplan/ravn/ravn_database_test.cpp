// The link look-ups and the rerun clean-up on the RAVN target.
#include <cstring>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/record_field.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "fieldplan/ravn/link_buffers.h"
#include "fieldplan/ravn/ravn_fixture.h"
#include "fieldplan/ravn/ravn_values.h"

namespace kv::test {
namespace {

// Seeds rows straight into the target, then checks two things: the ids the conversion's link
// look-ups hand out, and the rows DeletePriorConversion removes. Tests build raw records with
// LinkRow, insert them with PutRow, call the conversion and count what is left in the tables. They
// share the conversion context set in SetUp, catchment 12, year 2003 and member M, and change it
// where a case needs other values. The expected ids are decimal compositions, so catchment 12,
// year 2003 and number 5 give 120305.
class RavnLinks : public RavnBufferTest {
protected:
    void SetUp() override {
        RavnBufferTest::SetUp();
        // A skip raised in the base SetUp returns from that method alone, so this one has to stop
        // by itself before it touches conversion.
        if (IsSkipped())
            return;
        conversion->Context.OplandNr = 12;
        conversion->Context.HostAar = 2003;
        conversion->Context.EjendomId = "M";
    }

    // A link row whose columns are catchment, year, member, the given integers in table order.
    std::vector<uint8_t> LinkRow(ODBCTableNo table, int32_t opland, int32_t year, const char* member,
                                 std::initializer_list<int32_t> ints) {
        const TTableLayout& l = *FindTableLayout(FieldGeneration, table);
        std::vector<uint8_t> rec(static_cast<size_t>(l.RecordSize));
        // Has to run before the columns are written. Columns the caller leaves out, such as number
        // and id in a search key, keep what it puts there.
        InitRecord(TCatalogueGeneration{FieldGeneration}, table, rec.data());
        WriteRecordField(rec.data() + l.Columns[0].Offset, opland);
        WriteRecordField(rec.data() + l.Columns[1].Offset, year);
        PutFieldText(reinterpret_cast<char*>(rec.data() + l.Columns[2].Offset), l.Columns[2].Size, member);
        // Columns 0 to 2 are filled above, so the integers start at index 3. The list must not be
        // longer than the table's remaining columns, and these must be integers.
        size_t column = 3;
        for (int32_t v : ints)
            WriteRecordField(rec.data() + l.Columns[column++].Offset, v);
        return rec;
    }

    void PutRow(ODBCTableNo table, std::vector<uint8_t> rec) {
        ODBCSTMT stmt(Target());
        stmt.SQLInsert(table, rec.data());
        // ASSERT_TRUE needs a function returning void, which is why the helper hands nothing back.
        ASSERT_TRUE(stmt.Succeeded()) << ODBCTableNames[table];
    }
};

// A group is one catchment and year. The highest number in 2003 is 5, so NEW gets 6 and NEXT 7,
// while C continues after 9 in 2004 and gets 120410.
TEST_F(RavnLinks, PropertyIdsContinueAfterTheHighestNumberOfTheirGroup) {
    PutRow(LK_EJENDOM, LinkRow(LK_EJENDOM, 12, 2003, "A", {5, 120305}));
    PutRow(LK_EJENDOM, LinkRow(LK_EJENDOM, 12, 2004, "B", {9, 120409}));
    EXPECT_EQ(conversion->LkEjendom(2003, "NEW"), 120306);
    EXPECT_EQ(conversion->LkEjendom(2003, "NEXT"), 120307);
    EXPECT_EQ(conversion->LkEjendom(2003, "A"), 120305);
    EXPECT_EQ(conversion->LkEjendom(2004, "C"), 120410);
    // Two seeded rows plus NEW, NEXT and C; looking up A found its row and added none.
    EXPECT_EQ(Rows(Target(), LK_EJENDOM), 5);
    EXPECT_EQ(Int(Target(), "select L2EJD_EJD_LBNR from LK_EJENDOM where L2EJD_EJENDOM_ID = 'NEXT'"), 7);

    // Without creation an unknown key gives 0 and no row.
    auto rec = LinkRow(LK_EJENDOM, 12, 2003, "UNKNOWN", {});
    EXPECT_EQ(conversion->Buffers.Of<TDBBKonvTabEjendom>(LK_EJENDOM).GetId(rec.data(), 0, false), 0);
    EXPECT_EQ(Rows(Target(), LK_EJENDOM), 5);
}

TEST_F(RavnLinks, FieldLevelIdsCarryThePropertyAndTheirOwnNumber) {
    EXPECT_EQ(conversion->LkEjendom(2003, "M"), 120301);
    // The field id is the property id times 100 plus the field's number: 120301 * 100 + 1 =
    // 12030101.
    EXPECT_EQ(conversion->LkMark(2003, "M", 501), 12030101);
    EXPECT_EQ(conversion->LkMark(2003, "M", 502), 12030102);
    EXPECT_EQ(conversion->LkMark(2003, "M", 501), 12030101);
    // Each link table counts for itself, so this id may equal the one of a field.
    EXPECT_EQ(conversion->LkGdnLager(2003, "M", 7), 12030101);
    // The year 2004 has a group of its own, so the property part becomes 120401.
    EXPECT_EQ(conversion->LkHusdyrhold(2004, "M", 3), 12040101);
    // Sequence numbers within a field; the row carries the field's id.
    EXPECT_EQ(conversion->LkUdbytte(2003, "M", 502, 1), 1);
    EXPECT_EQ(conversion->LkUdbytte(2003, "M", 502, 2), 2);
    // The numbering starts again at 1 for field 501, although the same type got 2 in field 502.
    EXPECT_EQ(conversion->LkUdbytte(2003, "M", 501, 2), 1);
    EXPECT_EQ(
        Int(Target(),
            "select L2UDB_MRKID from LK_UDBYTTE where L2UDB_DELMARK_ID = 502 and L2UDB_UDBYTTE_TYPE = 2"),
        12030102);
    EXPECT_EQ(Int(Target(), "select L2UDB_MARKAFGR_ID from LK_UDBYTTE where L2UDB_DELMARK_ID = 501"), 0);
    // The soil sample look-up takes field, sub-field number and field id from the context instead
    // of its arguments, so they must be set first.
    conversion->Context.CurrentSubField.Mark.MAR_ID = 40;
    conversion->Context.CurrentSubField.Delmark.DMK_DELMARKNR = 2;
    conversion->Context.CurrentSubField.MrkID = 12030102;
    // Property 120301, sub-field 02 and sample 1 are put together as 120301021; the next date gets
    // 2 as its last digit.
    EXPECT_EQ(conversion->LkJordbundsproeve(2003, "M", 20030801), 120301021);
    EXPECT_EQ(conversion->LkJordbundsproeve(2003, "M", 20030901), 120301022);

    // The guards write nothing.
    EXPECT_EQ(conversion->LkMark(2003, "M", MissingInt), -99);
    EXPECT_EQ(conversion->LkEjendom(2003, ""), -99);
    EXPECT_EQ(conversion->LkBehandling(2003, "", 501, 1), -99);
    EXPECT_EQ(Rows(Target(), LK_MARK), 2);
}

// The limits follow from the digits set aside for the number. A hundredth property would give
// 120300 + 100 = 120400, which lies in the 2004 group, and a tenth sample 120301020 + 10 =
// 120301030, which belongs to sub-field 3.
TEST_F(RavnLinks, AFullGroupGivesMinusTwoAndNoRow) {
    struct Case {
        ODBCTableNo table;
        int limit;
    } cases[] = {{LK_EJENDOM, 99},    {LK_MARK, 99},      {LK_GDNLAGER, 99},
                 {LK_HUSDYRHOLD, 99}, {LK_GDNAFTALE, 99}, {LK_JORDBUNDSPROEVE, 9}};
    for (const Case& c : cases) {
        auto& buffer = static_cast<TDBBLinkTable&>(*conversion->Buffers.Buffer(c.table));
        const bool property = c.table == LK_EJENDOM;
        const bool sample = c.table == LK_JORDBUNDSPROEVE;
        TODBCTransaction fill(Target());
        for (int32_t n = 1; n <= c.limit; ++n) {
            std::vector<uint8_t> rec =
                property ? LinkRow(c.table, 12, 2003, ("P" + std::to_string(n)).c_str(), {n, 120300 + n})
                : sample ? LinkRow(c.table, 12, 2003, "M", {40, 2, 20030800 + n, n, 120301020 + n})
                         : LinkRow(c.table, 12, 2003, "M", {1000 + n, n, 12030100 + n});
            PutRow(c.table, rec);
        }
        ASSERT_TRUE(fill.Commit());
        // The key must differ from each filled row, otherwise GetId would find an existing link
        // and the limit would not be reached.
        std::vector<uint8_t> next = property ? LinkRow(c.table, 12, 2003, "P100", {})
                                    : sample ? LinkRow(c.table, 12, 2003, "M", {40, 2, 20031231})
                                             : LinkRow(c.table, 12, 2003, "M", {5000});
        EXPECT_EQ(buffer.GetId(next.data(), 1, true, 2), -2) << ODBCTableNames[c.table];
        EXPECT_EQ(Rows(Target(), c.table), c.limit) << ODBCTableNames[c.table];
    }
}

// The property id 21480301 still fits, but 21480301 * 100 + 1 = 2148030101 exceeds 2147483647.
// With catchment 2147 the result 2147030101 is just within the range.
TEST_F(RavnLinks, AnIdBeyondThirtyTwoBitsIsRefusedWithoutARow) {
    // Mended: the products overflowed 32 bits and ended the run.
    conversion->Context.OplandNr = 2148;
    EXPECT_EQ(conversion->LkEjendom(2003, "M"), 21480301);
    EXPECT_EQ(conversion->LkMark(2003, "M", 501), RavnIdOverflow);
    EXPECT_EQ(Rows(Target(), LK_MARK), 0);
    conversion->Context.OplandNr = 2147;
    EXPECT_EQ(conversion->LkEjendom(2003, "M"), 21470301);
    EXPECT_EQ(conversion->LkMark(2003, "M", 501), 2147030101);
}

// Member M has two numbers in 2003, and both must be cleaned up. The other three rows each differ
// in one part of the key: member, year or catchment.
TEST_F(RavnLinks, APriorConversionLosesExactlyTheMembersRowsOfThatYear) {
    PutRow(LK_EJENDOM, LinkRow(LK_EJENDOM, 12, 2003, "M", {7, 120307}));
    PutRow(LK_EJENDOM, LinkRow(LK_EJENDOM, 12, 2003, "M", {8, 120308}));
    PutRow(LK_EJENDOM, LinkRow(LK_EJENDOM, 12, 2003, "OTHER", {9, 120309}));
    PutRow(LK_EJENDOM, LinkRow(LK_EJENDOM, 12, 2004, "M", {7, 120407}));
    PutRow(LK_EJENDOM, LinkRow(LK_EJENDOM, 13, 2003, "M", {7, 130307}));
    // Property-level and field-level ids of the two numbers to go and of the three to stay.
    const int32_t gone[] = {120307, 120308};
    const int32_t kept[] = {120309, 120407, 130307};
    TODBCTransaction fill(Target());
    for (ODBCTableNo table : PriorConversionTables()) {
        const TTableLayout& l = *FindTableLayout(FieldGeneration, table);
        // Tables whose first column is named after EJDID hold property ids; the others hold field
        // ids, which carry the property id in front, as 12030701 does for 120307.
        const bool sub = std::string(l.Columns[0].Name).find("EJDID") == std::string::npos;
        auto put = [&](int32_t id) {
            std::vector<uint8_t> rec(static_cast<size_t>(l.RecordSize));
            InitRecord(TCatalogueGeneration{FieldGeneration}, table, rec.data());
            // Every integer column differs between the rows, so that each row has a key of its own.
            for (const TColumnDesc& c : l.Columns)
                if (c.Type == TColumnType::Integer)
                    WriteRecordField(rec.data() + c.Offset, id);
            // Comes after the loop because that loop has put the plain id into the integer
            // columns, the key at the start of the record included.
            WriteRecordField(rec.data(), sub ? id * 100 + 1 : id);
            PutRow(table, rec);
        };
        for (int32_t id : gone)
            put(id);
        for (int32_t id : kept)
            put(id);
    }
    ASSERT_TRUE(fill.Commit());
    conversion->DeletePriorConversion("M", 12, 2003);
    for (ODBCTableNo table : PriorConversionTables()) {
        EXPECT_EQ(Rows(Target(), table), 3) << ODBCTableNames[table];
        // The in-memory buffer must lose the same rows as the database table, so both are counted.
        EXPECT_EQ(conversion->Buffers.Buffer(table)->RecCount(), 3) << ODBCTableNames[table];
    }
    EXPECT_EQ(Rows(Target(), LK_EJENDOM), 5);
    // The links stay, so the rerun of the year hands out the same ids again.
    EXPECT_EQ(conversion->LkEjendom(2003, "M"), 120307);
    EXPECT_EQ(Rows(Target(), LK_EJENDOM), 5);
    // A second clean-up finds nothing more to delete.
    conversion->DeletePriorConversion("M", 12, 2003);
    EXPECT_EQ(Rows(Target(), AAD_EJENDOM), 3);
}

} // namespace
} // namespace kv::test
