// The ten tables whose columns differ between schema generations 4 and 6: record sizes, the added
// columns of a new record, and rows that come back byte for byte from the generation's database
// and norm files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datalayer/bufferregistry/generation_expectations.h"
#include "datalayer/bufferregistry/norm_buffer_fixture.h"
#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/buffer_variables.h"
#include "datalayer/normbuffers/db_treat.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/propertybuffers/year_buffer.h"
#include "datalayer/odbc/odbc_errors.h"

namespace kv::test {
namespace {

// One table's expected sizes and column differences. The tests pick the side that belongs to
// FieldGeneration, so the same rows serve both builds.
struct TDifferingTable {
    ODBCTableNo Table;
    // Taken from the compiled struct, so it checks the generated header apart from the catalogue's
    // own record size.
    size_t Sizeof; // of this build's generated record
    int32_t Gen4Size;
    int32_t Gen6Size;
    std::vector<const char*> Gen6Only; // columns generation 4 lacks
    std::vector<const char*> Gen4Only;
};

// A size must agree with the columns beside it: M_AFSATGDN gains one double, AGD_NPRDEKORR, and
// goes from 92 to 100 bytes. M_MARK is the one table that shrinks, since it loses a column in
// generation 6.
const std::vector<TDifferingTable>& DifferingTables() {
    static const std::vector<TDifferingTable> tables{
        {M_AFSATGDN, sizeof(fr::TRec_M_AFSATGDN), 92, 100, {"AGD_NPRDEKORR"}, {}},
        {M_EJENDOMAAR, sizeof(fr::TRec_M_EJENDOMAAR), 80, 104,
         {"EAA_EFTERAFGRAREAL_KORR", "EAA_EFTERAFGRGRUNDLAG_KORR", "EAA_EFTERAFGRPCT_KORR"}, {}},
        {M_HUSDYRHOLD, sizeof(fr::TRec_M_HUSDYRHOLD), 424, 580,
         {"HDH_PRODPARAM12", "HDH_E_KONTROL_P", "HDH_PRODPARAM3_EXTRA", "HDH_BESAETNINGSNR", "HDH_E_KONTROL_STARTDATO",
          "HDH_E_KONTROL_SLUTDATO"},
         {}},
        {M_HUSDYRPRODPARAM, sizeof(fr::TRec_M_HUSDYRPRODPARAM), 492, 700,
         {"HPP_PARAM12DEF", "HPP_KONST4_P", "HPP_BESKRIVELSE9_EXTRA"}, {}},
        {M_HUSDYRTYPE, sizeof(fr::TRec_M_HUSDYRTYPE), 72, 76, {"HDT_EHUSDYRID"}, {}},
        {M_MARK, sizeof(fr::TRec_M_MARK), 56, 48, {}, {"MAR_OMLAEGDATO"}},
        {M_MARKAFGR, sizeof(fr::TRec_M_MARKAFGR), 488, 500,
         {"MAF_DIREKTORATARTNORMNR", "MAF_ANSOEGAFGR", "MAF_MAXN_FRADRAGFORFR"}, {}},
        {M_REGLER, sizeof(fr::TRec_M_REGLER), 256, 268, {"RGL_EFTERAFGRMINPCTHOJ", "RGL_EFTERAFGRKRAVDENIVEAU"}, {}},
        {M_SORTER, sizeof(fr::TRec_M_SORTER), 140, 148, {"SOR_ANMELDERNR", "SOR_GMO"}, {}},
        {M_STDAFGR, sizeof(fr::TRec_M_STDAFGR), 588, 592, {"SAF_DIREKTORATARTNORMNR"}, {}},
    };
    return tables;
}

// Returns null for a column the layout lacks; the tests use that as the answer to whether the
// generation has it.
const TColumnDesc* Column(const TTableLayout& layout, const std::string& name) {
    for (const TColumnDesc& c : layout.Columns)
        if (name == c.Name)
            return &c;
    return nullptr;
}

// Zeroes the whole field first, so a short text leaves no old bytes behind it. A long text is cut
// at Width, counted in bytes, so a letter such as Æ takes two of them in UTF-8.
void PutText(std::vector<uint8_t>& rec, const TColumnDesc& c, const std::string& text) {
    std::memset(rec.data() + c.Offset, 0, c.Size);
    std::memcpy(rec.data() + c.Offset, text.data(), std::min<size_t>(text.size(), c.Width));
}

// The caller must pass a value of exactly the column's C type: sizeof v bytes are written whatever
// the column's size is. An int given for a Double column would fill only half of it.
template <class T> void PutField(std::vector<uint8_t>& rec, const TColumnDesc& c, const T& v) {
    std::memcpy(rec.data() + c.Offset, &v, sizeof v);
}

// Every column a value of its own; the added columns with the values a user would enter.
std::vector<uint8_t> FilledRecord(const TTableLayout& layout) {
    // Starts as zeros, so that gaps between fields have a known value when whole records are
    // compared.
    std::vector<uint8_t> rec(static_cast<size_t>(layout.RecordSize), 0);
    for (size_t i = 0; i < layout.Columns.size(); ++i) {
        const TColumnDesc& c = layout.Columns[i];
        switch (c.Type) {
        case TColumnType::Integer:
            PutField(rec, c, 1000 + static_cast<int32_t>(i));
            break;
        case TColumnType::Double:
            PutField(rec, c, static_cast<double>(i) + 0.25);
            break;
        case TColumnType::Date:
            // The remainder keeps the day between 1 and 28, which is valid in any month; column 30
            // gets day 3.
            PutField(rec, c, TDateRec{2004, 8, static_cast<uint16_t>(1 + i % 28)});
            break;
        case TColumnType::Timestamp:
            PutField(rec, c, TTimeStampRec{2004, 8, 1, 12, 30, static_cast<uint16_t>(i % 60), 0});
            break;
        case TColumnType::Char:
        case TColumnType::Memo:
            // A column of width 1 gets J, as the running number would be cut off there and a lone
            // first byte of Æ is no valid text.
            PutText(rec, c, c.Width == 1 ? std::string("J") : "Æblehøj " + std::to_string(i));
            break;
        }
    }
    // The three columns below are looked up by name because a table or generation may lack them; a
    // null answer leaves the record as it is.
    if (const TColumnDesc* c = Column(layout, "MAF_ANSOEGAFGR"))
        PutText(rec, *c, "J");
    if (const TColumnDesc* c = Column(layout, "HDH_E_KONTROL_STARTDATO"))
        PutField(rec, *c, TDateRec{2004, 8, 1});
    if (const TColumnDesc* c = Column(layout, "AGD_NPRDEKORR"))
        PutField(rec, *c, 12.5);
    return rec;
}

// Copies the bytes out instead of casting the pointer, so the column's offset need not suit T's
// alignment.
template <class T> T FieldAt(const uint8_t* rec, const TColumnDesc& c) {
    T v;
    std::memcpy(&v, rec + c.Offset, sizeof v);
    return v;
}

bool IsMissing(const uint8_t* rec, const TColumnDesc& c) {
    switch (c.Type) {
    case TColumnType::Integer:
        return IsMissingInt(FieldAt<int32_t>(rec, c));
    case TColumnType::Double:
        return IsMissingFloat(FieldAt<double>(rec, c));
    case TColumnType::Date:
        return IsMissingDate(FieldAt<TDateRec>(rec, c));
    case TColumnType::Timestamp:
        return IsMissingTimestamp(FieldAt<TTimeStampRec>(rec, c));
    case TColumnType::Char:
    case TColumnType::Memo:
        // A text counts as missing when its first byte is zero; what follows it is not looked at.
        return rec[c.Offset] == 0;
    }
    // Reached only by a column type without a case above; the answer false then makes the test of
    // new records fail instead of passing unseen.
    return false;
}

// Three sources must agree on each size: the table above, the catalogue and the compiled struct.
// The column checks work both ways, so a column that stays in the wrong generation fails just like
// one that is absent.
TEST(GenerationColumns, RecordSizesAndColumnsAreTheGenerations) {
    const TCatalogueGeneration catalogue{FieldGeneration};
    for (const TDifferingTable& t : DifferingTables()) {
        SCOPED_TRACE(ODBCTableNames[t.Table]);
        const int32_t expected = FieldGeneration == TSchemaGeneration::Gen6 ? t.Gen6Size : t.Gen4Size;
        EXPECT_EQ(catalogue.RecordSize(t.Table), expected);
        EXPECT_EQ(t.Sizeof, static_cast<size_t>(expected));
        const TTableLayout& layout = *catalogue.Layout(t.Table);
        const bool six = FieldGeneration == TSchemaGeneration::Gen6;
        for (const char* name : t.Gen6Only)
            EXPECT_EQ(Column(layout, name) != nullptr, six) << name;
        for (const char* name : t.Gen4Only)
            EXPECT_EQ(Column(layout, name) != nullptr, !six) << name;
    }
}

TEST(GenerationColumns, ANewRecordHasItsGenerationsColumnsMissing) {
    const TCatalogueGeneration catalogue{FieldGeneration};
    for (const TDifferingTable& t : DifferingTables()) {
        const TTableLayout& layout = *catalogue.Layout(t.Table);
        // The record is filled before InitRecord, so a column it skips keeps its value and is
        // reported by name.
        std::vector<uint8_t> rec = FilledRecord(layout);
        InitRecord(catalogue, t.Table, rec.data());
        for (const TColumnDesc& c : layout.Columns)
            EXPECT_TRUE(IsMissing(rec.data(), c)) << ODBCTableNames[t.Table] << "." << c.Name;
    }
}

TEST_F(NormBufferTest, TheDifferingTablesRowsComeBackFromTheDatabaseByteForByte) {
    for (const TDifferingTable& t : DifferingTables()) {
        SCOPED_TRACE(ODBCTableNames[t.Table]);
        const TTableLayout& layout = *layer.Catalogue.Layout(t.Table);
        const std::vector<uint8_t> rec = FilledRecord(layout);
        // Property tables are in markdb and the others in m_norm, so each table needs the
        // connection of its own database.
        ODBCdbCl& db = IsPropertyTable(t.Table) ? *connections->MarkdbConn : *connections->MNormConn;
        {
            // The insert works on a copy, which keeps rec as the expected value whatever happens
            // to the bound buffer. The block ends the insert statement before the select begins.
            std::vector<uint8_t> work = rec;
            ODBCSTMT insert(db);
            insert.SQLInsert(t.Table, work.data());
            ASSERT_TRUE(insert.Succeeded());
        }
        // Filled with 0xEE, so any byte the select leaves untouched, a gap between fields
        // included, shows up as a difference from rec.
        std::vector<uint8_t> back(rec.size(), 0xEE);
        ODBCSTMT select(db);
        select.SQLSelect(t.Table, back.data(), "");
        ASSERT_TRUE(select.Succeeded());
        EXPECT_EQ(back, rec);
    }
}

// The table is remade with the other generation's columns under the same name, so only a
// comparison of the columns can tell that it does not fit.
TEST_F(NormBufferTest, TheOtherGenerationsTableIsRefusedAtTheFirstSelect) {
    const TSchemaGeneration other = ThisGeneration().Other;
    for (const TDifferingTable& t : DifferingTables()) {
        SCOPED_TRACE(ODBCTableNames[t.Table]);
        ODBCdbCl& db = IsPropertyTable(t.Table) ? *connections->MarkdbConn : *connections->MNormConn;
        {
            ODBCSTMT make(db);
            make.SQLExecDirect(std::string("drop table ") + ODBCTableNames[t.Table]);
            make.SQLExecDirect(CreateTableText(*FindTableLayout(other, t.Table), TSqlDialect::Other));
            ASSERT_TRUE(make.Succeeded());
        }
        // The 0xEE filling makes the last check count: zeros afterwards must have been written by
        // the refused select.
        std::vector<uint8_t> rec(static_cast<size_t>(layer.Catalogue.RecordSize(t.Table)), 0xEE);
        ODBCSTMT select(db);
        // Emptied for each table, so that the count of one below is this select's message alone.
        boxes.clear();
        // With raising switched off the refused select returns normally and can be asked whether
        // it succeeded.
        SetRaiseODBCErrors(false, layer);
        select.SQLSelect(t.Table, rec.data(), "");
        // Switched back before the assertions, because a failing ASSERT leaves the test at once.
        SetRaiseODBCErrors(true, layer);
        EXPECT_FALSE(select.Succeeded());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(std::string("Tabellen ") + ODBCTableNames[t.Table] +
                                " i databasen passer ikke til programmets tabelsæt; første afvigende kolonne: "),
                  std::string::npos)
            << boxes[0];
        EXPECT_EQ(rec, std::vector<uint8_t>(rec.size(), 0)) << "no field is filled";
    }
}

TEST_F(NormBufferTest, TheOtherGenerationsFieldDatabaseIsRefusedAndNoRowLoaded) {
    if (Postgres())
        GTEST_SKIP() << "a field database file of the other generation is a SQLite matter";
    // The connection must be closed before its file is removed and opened again on the new file,
    // and the buffers are created only after that, since they take their connection at creation.
    connections->CloseMarkdb();
    std::filesystem::remove(folder / "markdb.mdb");
    std::string error;
    ASSERT_TRUE(CreateSchemaDatabase(*FindDatabaseKind("markdb"), ThisGeneration().Other, folder / "markdb.mdb", error))
        << error;
    connections->OpenMarkdb();
    {
        // The table gets a row for the property and year asked for below, so a year count of zero
        // comes from the refusal and not from an empty table.
        ODBCSTMT row(*connections->MarkdbConn);
        row.SQLExecDirect("insert into M_MARKAFGR (MAF_ID, MAF_EJENDOM_ID, MAF_HOSTAAR) values (1, '1234', 2004)");
        ASSERT_TRUE(row.Succeeded());
    }
    NormEnv().UserLevel = 'E';
    SetKilde("QV", "ABC03", "1234");
    Create('E');
    boxes.clear();
    auto* crops = BufferOf<TDBBYear>(SlotOfTable(M_MARKAFGR));
    // Raising is left on here, so the refused load leaves YearBuffer as an exception as well as
    // showing a message.
    EXPECT_ANY_THROW(crops->YearBuffer(2004));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("Tabellen M_MARKAFGR i databasen passer ikke til programmets tabelsæt; første afvigende "
                            "kolonne: "),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(crops->YearCount(), 0) << "no year is kept from a refused table";
}

// Writes one filled record per norm table to a file of its own and reads it back through the
// registry's buffer, which tests the file's record layout without any database row.
TEST_F(NormBufferTest, TheDifferingNormTablesRowsComeBackFromTheNormFilesByteForByte) {
    Create('L');
    for (const TDifferingTable& t : DifferingTables()) {
        if (IsPropertyTable(t.Table))
            continue;
        SCOPED_TRACE(ODBCTableNames[t.Table]);
        const std::vector<uint8_t> rec = FilledRecord(*layer.Catalogue.Layout(t.Table));
        const std::string file = (folder / "mark" / "data" / "one.bin").string();
        {
            // This table exists only to write the file and is gone before the read, so the record
            // can come back from the file alone.
            TRAMTable table(static_cast<int32_t>(rec.size()), RAMTableModeDatabase, ODBCTablePrefixes[t.Table], 1);
            table.AddRec(rec.data());
            TBinFile out(file);
            out.OpenWrite();
            table.SaveToBinFile(out);
            out.CloseWrite();
        }
        TExDbBuffer& buffer = *TableToDBB(t.Table);
        // Emptied first, so that the single record counted below is the one from the file. Record
        // numbers start at 1.
        buffer.Clear();
        TTableBinReader().Read(TTableSet{t.Table}, 'L', file);
        ASSERT_EQ(buffer.RecCount(), 1);
        EXPECT_EQ(std::memcmp(buffer.GetRecPtr(1), rec.data(), rec.size()), 0);
    }
}

} // namespace
} // namespace kv::test
