// The table operations against a real database through unixODBC: SQLite here, PostgreSQL in the
// build of this file labelled "postgres". Each test runs on a fresh database.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <langinfo.h>
#include <locale.h>
#include <span>
#include <stdexcept>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_backend_fixture.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "datalayer/odbc/record_preparation.h"
#include "datalayer/odbc/single_statement_test_support.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/code_page.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

using Record = std::vector<char>;

// Windows-1252 text with æ, ø, å, Æ and a quote, as record fields hold it.
constexpr const char* Danish = "\xC6"
                               "bl\xF8"
                               "d \xE5"
                               "'s \xE6"
                               "ble";

// Builds, fills and compares raw records through the column layouts, so one test body serves
// tables with quite different structures. Offsets, widths and types come from layer.Catalogue, so
// a test that switches the catalogue's generation also changes what these helpers do from then on.
class TableOperations : public test::ConnectedBackendTest {
protected:
    // The catalogue answers nullptr for a table outside the current generation, so this may only
    // be asked for tables that generation has.
    const TTableLayout& Layout(ODBCTableNo table) const { return *layer.Catalogue.Layout(table); }
    Record NewRecord(ODBCTableNo table) const {
        // Records are 4-byte aligned structures; the vector's storage is aligned for any of them.
        return Record(static_cast<size_t>(Layout(table).RecordSize), 0);
    }

    // Answers nullptr for a table without a real column; the callers assert on it before they use
    // the offset.
    const TColumnDesc* FirstReal(ODBCTableNo table) const {
        for (const TColumnDesc& c : Layout(table).Columns)
            if (c.Type == TColumnType::Double)
                return &c;
        return nullptr;
    }

    // A failed ASSERT leaves only this helper, not the calling test, which then runs on without
    // the table.
    void Create(ODBCTableNo table) {
        ODBCSTMT stmt(*db);
        ASSERT_EQ(stmt.SQLCreateTable(table), 0) << ODBCTableNames[table];
    }

    // The record is taken by reference because the insert prepares it in place. Afterwards it
    // holds what was sent, and the tests compare against that state rather than the one they
    // filled in.
    void Insert(ODBCTableNo table, Record& rec) {
        ODBCSTMT stmt(*db);
        ASSERT_EQ(stmt.SQLInsert(table, rec.data()), 0) << ODBCTableNames[table];
    }

    // Stores a copy per row, since the same record is overwritten by each fetch. The two checks
    // behind the loop show that it ended at the end of the data and not on an error, and that the
    // last fetch left no trace of the row before it.
    std::vector<Record> SelectAll(ODBCTableNo table, const std::string& where = "") {
        std::vector<Record> rows;
        Record rec = NewRecord(table);
        ODBCSTMT stmt(*db);
        for (stmt.SQLSelect(table, rec.data(), where); stmt.Succeeded(); stmt.SQLFetch())
            rows.push_back(rec);
        EXPECT_EQ(stmt.LastReturnCode(), ODBCNoDataFound);
        EXPECT_EQ(rec, NewRecord(table)) << "the end of the data leaves zero bytes";
        return rows;
    }

    // Distinct values of every column type; texts with Danish letters, some filled to their width.
    void Fill(ODBCTableNo table, Record& rec, int seed) const {
        const TTableLayout& layout = Layout(table);
        for (size_t i = 0; i < layout.Columns.size(); ++i) {
            const TColumnDesc& c = layout.Columns[i];
            char* field = rec.data() + c.Offset;
            // Seed 2 and column 3 give 203, so the values differ between columns and, in a table
            // of fewer than 100 columns, between seeds.
            const int n = seed * 100 + static_cast<int>(i);
            switch (c.Type) {
            case TColumnType::Integer:
                Put(field, int32_t(n));
                break;
            case TColumnType::Double:
                Put(field, n / 7.0 + 0.1); // needs 17 digits
                break;
            case TColumnType::Date:
                // Month and day stay within 1 to 12 and 1 to 28, so the date exists in any year:
                // seed 1 and column 13 give 14 February 1991. An impossible date would be refused
                // by the write.
                Put(field, TDateRec{int16_t(1990 + seed), uint16_t(1 + i % 12), uint16_t(1 + i % 28)});
                break;
            case TColumnType::Timestamp:
                // Hour and second are kept in range by the remainders, and the fraction is 0
                // because time stamps are stored in whole seconds.
                Put(field, TTimeStampRec{2004, 5, 7, uint16_t(seed % 24), 34, uint16_t(1 + i % 59), 0});
                break;
            case TColumnType::Char:
            case TColumnType::Memo: {
                if (c.Trim == TTrimKind::Kept) {
                    // Such a column holds a single character: seed 1 gives N and seed 2 gives J.
                    field[0] = "JN"[seed % 2];
                    break;
                }
                std::string text = std::to_string(n) + Danish;
                while (text.size() < c.Width)
                    text += Danish;
                // The text was grown to at least the column's width above and is now cut to the
                // full width or to half of it, alternating with seed and column. The max keeps a
                // column of width 1 from becoming empty.
                text.resize((seed + i) % 2 == 0 ? c.Width : std::max<size_t>(1, c.Width / 2));
                // The write trims trailing blanks, so a text that happened to be cut at a blank
                // would come back shorter than it was filled in.
                if (text.back() == ' ')
                    text.back() = 'x';
                // No terminator is copied: the zero bytes of NewRecord behind the text provide it.
                std::memcpy(field, text.data(), text.size());
                break;
            }
            }
        }
    }

    // Every column a missing-value marker.
    void FillMissing(ODBCTableNo table, Record& rec) const {
        for (const TColumnDesc& c : Layout(table).Columns) {
            char* field = rec.data() + c.Offset;
            switch (c.Type) {
            case TColumnType::Integer:
                Put(field, MissingInt);
                break;
            case TColumnType::Double:
                Put(field, MissingFloat);
                break;
            case TColumnType::Date:
                Put(field, MissingDate);
                break;
            case TColumnType::Timestamp:
                Put(field, MissingTimestamp);
                break;
            case TColumnType::Char:
            case TColumnType::Memo:
                // The marker of a text is the empty text, so clearing the first byte is enough;
                // the bytes behind it keep what they held.
                field[0] = 0;
                break;
            }
        }
    }

    // A record of the table with every column at its missing-value marker, as the table buffers
    // make new records.
    template <class R> R Blank(ODBCTableNo table) const {
        // R has to be the structure of the catalogue's current generation. The size check reports
        // a mismatch, and the static_assert holds R to types that may be filled byte by byte.
        Record rec = NewRecord(table);
        FillMissing(table, rec);
        R typed;
        static_assert(std::is_trivially_copyable_v<R>);
        EXPECT_EQ(sizeof typed, rec.size());
        std::memcpy(&typed, rec.data(), sizeof typed);
        return typed;
    }

    // The first column in which read differs from what written (prepared for writing) sends;
    // empty when none does.
    std::string Difference(ODBCTableNo table, const Record& written, const Record& read) const {
        for (const TColumnDesc& c : Layout(table).Columns) {
            const char* w = written.data() + c.Offset;
            const char* r = read.data() + c.Offset;
            bool same = true;
            if (c.Type == TColumnType::Char || c.Type == TColumnType::Memo) {
                // Texts are compared up to their first zero byte, within the field. What lies
                // behind it is ignored, because the write pads the field with blanks while a fetch
                // leaves zero bytes. The text that was read must also end in a zero byte.
                const std::string expected(w, strnlen(w, c.Size));
                same = expected == std::string(r, strnlen(r, c.Size)) && r[strnlen(r, c.Size)] == 0;
            } else if (c.Type == TColumnType::Double) {
                // A driver may deliver fewer digits than a double holds, so the written value is
                // rounded to the connection's number of digits before the two are compared
                // exactly.
                same = Get<double>(r) == RoundToSignificantDigits(Get<double>(w), db->RealDigits());
            } else {
                same = std::memcmp(w, r, c.Size) == 0;
            }
            if (!same)
                return c.Name;
        }
        return {};
    }

    // Goes through memcpy because the field lies in a char buffer, where access through a cast
    // pointer would break the language's aliasing rules.
    template <class T> static void Put(char* field, const T& value) {
        std::memcpy(field, &value, sizeof value);
    }
    template <class T> static T Get(const char* field) {
        T value;
        std::memcpy(&value, field, sizeof value);
        return value;
    }
    // Throws on an unknown name, so a misspelled column ends the test instead of writing somewhere
    // else in the record.
    char* Field(ODBCTableNo table, Record& rec, const char* column) const {
        for (const TColumnDesc& c : Layout(table).Columns)
            if (std::strcmp(c.Name, column) == 0)
                return rec.data() + c.Offset;
        throw std::runtime_error(column);
    }

    // Serves the failure messages, which are also built when no box was shown; front() on an empty
    // vector is not allowed.
    std::string FirstBox() const { return boxes.empty() ? "" : boxes.front(); }
};

// ObjectText holds the last text executed, which is how the test sees whether an index statement
// followed the create: it does for a table with a key, and does not for M_STRUKVERS, which has
// none.
TEST_F(TableOperations, CreateAndDropWithAndWithoutIndex) {
    ODBCSTMT stmt(*db);
    EXPECT_EQ(stmt.SQLCreateTable(M_STDBEHANDLING), 0);
    EXPECT_EQ(stmt.ObjectText(),
              "create index M_STDBEHANDLING_I1 on M_STDBEHANDLING (SBH_STDPLANREF,SBH_ID)");
    EXPECT_EQ(stmt.SQLCreateTable(M_STRUKVERS), 0);
    EXPECT_EQ(stmt.ObjectText(), "create table M_STRUKVERS (STV_STRUKVERS integer)") << "no index text";
    EXPECT_EQ(Rows(M_STDBEHANDLING), 0);

    // With raising switched off the failures below come back as codes. The second create fails
    // because the table exists, and the text left behind is still the create's.
    SetRaiseODBCErrors(false, layer);
    EXPECT_EQ(stmt.SQLCreateTable(M_STDBEHANDLING), ODBCError);
    EXPECT_EQ(stmt.ObjectText().rfind("create table", 0), 0u) << "a failed create tries no index";
    EXPECT_EQ(stmt.SQLDropTable(M_STDBEHANDLING), 0);
    EXPECT_EQ(stmt.SQLDropTable(M_STRUKVERS), 0);

    // How every caller drops before it creates: both switches off, a missing table is silent.
    boxes.clear();
    SetShowODBCErrors(false, layer);
    EXPECT_EQ(stmt.SQLDropTable(M_STRUKVERS), ODBCError);
    EXPECT_TRUE(boxes.empty());
    SetShowODBCErrors(true, layer);
    SetRaiseODBCErrors(true, layer);

    // Outside the generation's table set: -1 and no ODBC call at all.
    stmt.SetObjectText("before");
    // M_MIDDEL has a name but no layout in this generation, and the two numbers have neither. The
    // text "before" would be replaced if a statement were sent.
    for (ODBCTableNo outside : {M_MIDDEL, ODBCTableNo(432), ODBCTableNo(65535)}) {
        EXPECT_EQ(stmt.SQLCreateTable(outside), ODBCError);
        EXPECT_EQ(stmt.SQLDropTable(outside), ODBCError);
    }
    EXPECT_EQ(stmt.ObjectText(), "before");
    EXPECT_TRUE(boxes.empty());
}

// Two rows of distinct values and one of missing-value markers go through each table, so every
// column is tried both with a real value and with its marker.
TEST_F(TableOperations, WideRecordsOfEveryColumnTypeRoundTrip) {
    for (ODBCTableNo table : {M_STDAFGR, M_BIMAAL, M_FOLGESKRIVELSER, OPSDB_OPSAET, M_MARKAFGR}) {
        SCOPED_TRACE(ODBCTableNames[table]);
        Create(table);
        std::vector<Record> written;
        for (int seed = 1; seed <= 3; ++seed) {
            Record rec = NewRecord(table);
            if (seed == 3)
                FillMissing(table, rec);
            else
                Fill(table, rec, seed);
            // The record is kept after the insert, as the write prepared it, since that is what
            // the rows read are compared with.
            Insert(table, rec);
            // PostgreSQL's char(1) pads an empty single character to a blank, and a blank is kept.
            if (Postgres())
                for (const TColumnDesc& c : Layout(table).Columns)
                    if (c.Trim == TTrimKind::Kept && rec[c.Offset] == 0)
                        rec[c.Offset] = ' ';
            written.push_back(rec);
        }
        // The order only makes a failure easier to read; the comparison below accepts the rows in
        // any order.
        const std::vector<Record> read =
            SelectAll(table, "order by " + std::string(Layout(table).Columns[0].Name));
        ASSERT_EQ(read.size(), 3u);
        // The markers sort first or last depending on the column's type.
        for (const Record& w : written) {
            // It is enough that some row read equals the written one. The three records have
            // distinct values, so one row cannot stand in for two of them.
            bool found = false;
            for (const Record& r : read)
                found = found || Difference(table, w, r).empty();
            EXPECT_TRUE(found) << "nearest difference in " << Difference(table, w, read[0]) << " / "
                               << Difference(table, w, read[1]) << " / " << Difference(table, w, read[2]);
        }
    }
    EXPECT_TRUE(boxes.empty()) << FirstBox();
}

TEST_F(TableOperations, DanishTextIsStoredAsUtf8) {
    Create(M_BMKUNDER);
    auto kunde = Blank<gen6::TRec_M_BMKUNDER>(M_BMKUNDER);
    kunde.BMK_ID = 1;
    std::strcpy(kunde.BMK_FORNAVN, "S\xF8ren \xC5gaard"); // Windows-1252 in the record
    Record rec(reinterpret_cast<char*>(&kunde), reinterpret_cast<char*>(&kunde + 1));
    Insert(M_BMKUNDER, rec);
    // The literal here is UTF-8 while the record held Windows-1252, so the row is found only if
    // the write converted the text.
    EXPECT_EQ(Rows(M_BMKUNDER, "where BMK_FORNAVN = " + SQLQuote("Søren Ågaard")), 1);
    // Five letters, a blank and six letters make 12 characters. In UTF-8 they are 14 bytes, so a
    // text stored as single bytes read one by one would give another length.
    EXPECT_EQ(Rows(M_BMKUNDER, "where length(BMK_FORNAVN) = 12"), 1) << "ø and Å are one character each";
}

TEST_F(TableOperations, NullsReadAsMissingValueMarkers) {
    // A row written by another program, naming one column only.
    Create(M_STDAFGR);
    // The columns left out are NULL in the database and have to come back as the markers that
    // FillMissing writes.
    Exec("insert into M_STDAFGR (SAF_NORMNR) values (5)");
    std::vector<Record> rows = SelectAll(M_STDAFGR);
    ASSERT_EQ(rows.size(), 1u);
    Record expected = NewRecord(M_STDAFGR);
    FillMissing(M_STDAFGR, expected);
    Put(expected.data(), int32_t(5));
    EXPECT_EQ(Difference(M_STDAFGR, expected, rows[0]), "");

    // A database of generation 2 whose table got generation 6's last column by ALTER TABLE.
    Exec("drop table M_STDAFGR");
    // The table is created and filled in the older generation, whose layout lacks the last column.
    layer.Catalogue = TCatalogueGeneration(TSchemaGeneration::Gen2);
    Create(M_STDAFGR);
    Record old = NewRecord(M_STDAFGR);
    Fill(M_STDAFGR, old, 1);
    Insert(M_STDAFGR, old);
    Exec("alter table M_STDAFGR add SAF_DIREKTORATARTNORMNR integer");
    // From here the same table is read with the newer layout; the added column is NULL in the row
    // already stored.
    layer.Catalogue = TCatalogueGeneration(TSchemaGeneration::Gen6);
    rows = SelectAll(M_STDAFGR);
    ASSERT_EQ(rows.size(), 1u);
    expected = old;
    // The newer record is longer by its last column. The older bytes stay where they are, the new
    // ones start as zeros, and the marker is then put at that column's offset.
    expected.resize(rows[0].size());
    Put(expected.data() + Layout(M_STDAFGR).Columns.back().Offset, MissingInt);
    EXPECT_EQ(Difference(M_STDAFGR, expected, rows[0]), "");

    // A text column added the same way.
    Create(M_BMKUNDER);
    Exec("insert into M_BMKUNDER (BMK_ID, BMK_FORNAVN) values (1, 'Ib')");
    // Dropped and added again, the column now stands last in the table. The select succeeds only
    // if its result still has the columns in the layout's order.
    Exec("alter table M_BMKUNDER drop column BMK_EFTERNAVN");
    Exec("alter table M_BMKUNDER add BMK_EFTERNAVN char(30)");
    gen6::TRec_M_BMKUNDER kunde{};
    // Filled with x first, so a field the select did not write would show up as x instead of
    // passing for empty.
    std::memset(&kunde, 'x', sizeof kunde);
    ODBCSTMT stmt(*db);
    ASSERT_EQ(stmt.SQLSelect(M_BMKUNDER, &kunde, ""), 0);
    EXPECT_STREQ(kunde.BMK_FORNAVN, "Ib");
    EXPECT_STREQ(kunde.BMK_EFTERNAVN, "");
    EXPECT_EQ(kunde.BMK_OPTID, MissingTimestamp);
    EXPECT_TRUE(boxes.empty()) << FirstBox();
}

// Leading blanks belong to the text and stay; trailing ones go, so a text of nothing but blanks
// reads as empty.
TEST_F(TableOperations, TextsReadBackWithoutTrailingBlanksAndCutToTheirField) {
    Create(M_BMKUNDER);
    Exec("insert into M_BMKUNDER (BMK_ID, BMK_FORNAVN, BMK_EFTERNAVN) values (1, '  Ib  ', '   ')");
    if (!Postgres()) { // SQLite keeps what another program wrote into char(3), however long
        // Six characters stand in a field for three: the first three are read, and the check of
        // BMK_ID shows that the cut did not spill into a neighbouring field.
        Exec("insert into M_BMKUNDER (BMK_ID, BMK_REDIGERETAF) values (2, 'ÆØÅæøå')");
        // and a zero byte inside a text, which ends it, in a short text and a longer one
        Exec("insert into M_BMKUNDER (BMK_ID, BMK_FORNAVN) values (3, cast(x'4962006200' as text))");
        Exec(
            "insert into M_BMKUNDER (BMK_ID, BMK_FORNAVN) values (4, cast(x'4962204b6e7564006200' as text))");
    }
    const std::vector<Record> rows = SelectAll(M_BMKUNDER, "WHERE BMK_ID > 0 ORDER BY BMK_ID");
    ASSERT_EQ(rows.size(), Postgres() ? 1u : 4u);
    const auto& first = *reinterpret_cast<const gen6::TRec_M_BMKUNDER*>(rows[0].data());
    EXPECT_STREQ(first.BMK_FORNAVN, "  Ib");
    EXPECT_STREQ(first.BMK_EFTERNAVN, "");
    if (!Postgres()) {
        const auto& second = *reinterpret_cast<const gen6::TRec_M_BMKUNDER*>(rows[1].data());
        EXPECT_STREQ(second.BMK_REDIGERETAF, "\xC6\xD8\xC5");
        EXPECT_EQ(second.BMK_ID, 2) << "the columns after it are intact";
        const auto& third = *reinterpret_cast<const gen6::TRec_M_BMKUNDER*>(rows[2].data());
        // The expected field is built in its full size with zeros behind the text. Comparing all
        // of it shows that nothing from behind the embedded zero byte reached the record, which a
        // comparison up to the terminator would miss.
        std::string ib(sizeof third.BMK_FORNAVN, '\0');
        ib.replace(0, 2, "Ib");
        EXPECT_EQ(std::string(third.BMK_FORNAVN, sizeof third.BMK_FORNAVN), ib);
        const auto& fourth = *reinterpret_cast<const gen6::TRec_M_BMKUNDER*>(rows[3].data());
        ib.replace(0, 7, "Ib Knud");
        EXPECT_EQ(std::string(fourth.BMK_FORNAVN, sizeof fourth.BMK_FORNAVN), ib);
    }
}

// Three rows that differ in one key column; the update and the delete by the middle row's key,
// taken from the record as written or as read back, hit that row alone.
TEST_F(TableOperations, KeyedUpdateAndDeleteHitExactlyTheRowOfTheirKey) {
    struct Case {
        ODBCTableNo table;
        const char* key;     // the key column whose values differ
        const char* payload; // an integer column outside the key, which the update changes
        std::function<void(char* field, int which)> set;
    };
    // The second value of each case is the key that is updated and deleted by. It stands beside
    // near misses: O beside two texts with quotes, the missing markers beside ordinary numbers and
    // dates, and 0.1 + 0.2 beside two other reals with long fractions.
    const Case cases[] = {
        {M_STDBEHANDLING, "SBH_STDPLANREF", "SBH_AREAL",
         [](char* f, int w) {
             std::strcpy(f, std::vector<const char*>{"O'Brien", "O", "O''Brien"}[w]);
         }},
        {M_STDBEHANDLING, "SBH_ID", "SBH_AREAL",
         [](char* f, int w) {
             Put(f, std::vector<int32_t>{7, MissingInt, 8}[w]);
         }},
        {M_KLIMA, "KLI_NORMTID", "KLI_NEDBOR",
         [](char* f, int w) {
             Put(f, std::vector<TDateRec>{{2004, 5, 7}, MissingDate, {2004, 5, 8}}[w]);
         }},
        {M_KLIMA, "KLI_KLIMANORMAL", "KLI_NEDBOR", [](char* f, int w) { f[0] = "JNX"[w]; }},
        {AAD_MARKKRON, "DAMKR_TIDL_MARKNR", "DAMKR_TIDL_EJDID", // a real that needs 17 digits
         [](char* f, int w) {
             Put(f, std::vector<double>{0.31, 0.1 + 0.2, 1.0 / 3.0}[w]);
         }},
    };
    for (const Case& c : cases) {
        // The key is tried from the record as written and from the record as fetched. A real read
        // back may have fewer digits than the one written and must still name its row.
        for (bool readBack : {false, true}) {
            SCOPED_TRACE(std::string(c.key) + (readBack ? ", key read back" : ", key as written"));
            Create(c.table);
            std::vector<Record> rows;
            for (int which = 0; which < 3; ++which) {
                // The rows are equal but for the key column under test, so a condition that left
                // that column out would hit all three.
                Record rec = NewRecord(c.table);
                Fill(c.table, rec, 1);
                c.set(Field(c.table, rec, c.key), which);
                Insert(c.table, rec);
                rows.push_back(rec);
            }
            Record middle = rows[1];
            if (readBack) {
                const std::vector<Record> read = SelectAll(c.table);
                const auto it = std::find_if(read.begin(), read.end(), [&](const Record& r) {
                    return Difference(c.table, rows[1], r).empty();
                });
                ASSERT_NE(it, read.end());
                middle = *it;
            }
            const std::string changed = std::string("where ") + c.payload + " = 4711";
            ODBCSTMT stmt(*db);
            // Fill with seed 1 gives integers from 100 upwards by column number, so 4711 marks the
            // updated row alone.
            Put(Field(c.table, middle, c.payload), int32_t(4711));
            ASSERT_EQ(stmt.SQLUpdate(c.table, middle.data()), 0) << FirstBox();
            EXPECT_EQ(stmt.RowsChanged(), 1);
            EXPECT_EQ(Rows(c.table, changed), 1);
            stmt.SQLCancel();
            ASSERT_EQ(stmt.SQLDelete(c.table, middle.data()), 0) << FirstBox();
            EXPECT_EQ(stmt.RowsChanged(), 1);
            EXPECT_EQ(Rows(c.table), 2);
            EXPECT_EQ(Rows(c.table, changed), 0);
            // The row is gone: a delete that matches nothing is a success with zero rows changed.
            EXPECT_EQ(stmt.SQLDelete(c.table, middle.data()), 0);
            EXPECT_EQ(stmt.RowsChanged(), 0) << "no row matches any more: no error, nothing changed";
            stmt.SQLDropTable(c.table);
        }
    }
    EXPECT_TRUE(boxes.empty()) << FirstBox();
}

// Each insert, update and delete counts as a write of its own table only; a text executed as it
// stands counts for every table unless it only reads.
TEST_F(TableOperations, EveryWriteIsCountedForItsTable) {
    const ODBCTableNo table = M_STDBEHANDLING, other = M_KLIMA;
    Create(table);
    Create(other);
    // Takes the counts of the written table and of an untouched one together, so each step can
    // show that the first moved and the second did not.
    auto writes = [&] { return std::make_pair(layer.TableWrites.Of(table), layer.TableWrites.Of(other)); };
    Record rec = NewRecord(table);
    Fill(table, rec, 1);
    // The steps depend on their order. The insert binds rec, the execute sends it again with
    // SBH_ID 9, and the update and delete use that second key, so the first row is still there
    // afterwards.
    const std::pair<const char*, std::function<void(ODBCSTMT&)>> steps[] = {
        {"insert", [&](ODBCSTMT& s) { ASSERT_EQ(s.SQLInsert(table, rec.data()), 0); }},
        {"insert again",
         [&](ODBCSTMT& s) {
             Put(Field(table, rec, "SBH_ID"), int32_t(9));
             ASSERT_EQ(s.SQLExecute(), 0);
         }},
        {"update", [&](ODBCSTMT& s) { ASSERT_EQ(s.SQLUpdate(table, rec.data()), 0); }},
        {"delete", [&](ODBCSTMT& s) { ASSERT_EQ(s.SQLDelete(table, rec.data()), 0); }},
    };
    ODBCSTMT stmt(*db);
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        const auto before = writes();
        step(stmt);
        // Only growth is asked for, not a step of one, as the exact amount per operation is no
        // part of the rule.
        EXPECT_GT(writes().first, before.first);
        EXPECT_EQ(writes().second, before.second) << "another table is not written";
    }
    const auto beforeReads = writes();
    EXPECT_EQ(SelectAll(table).size(), 1u);
    // The leading blanks and the capitals are there on purpose: the text must still be recognised
    // as one that only reads.
    ASSERT_EQ(stmt.SQLExecDirect("  SELECT count(*) FROM " + std::string(Layout(table).Name)), 0);
    stmt.SQLCancel();
    EXPECT_EQ(writes(), beforeReads) << "reading writes nothing";
    ASSERT_EQ(stmt.SQLExecDirect("delete from " + std::string(Layout(other).Name)), 0);
    EXPECT_GT(writes().first, beforeReads.first) << "the text's table is not known to the layer";
    EXPECT_GT(writes().second, beforeReads.second);
    EXPECT_TRUE(boxes.empty()) << FirstBox();
}

// Two rows that differ in one column where a table's key and its key condition differ: a delete
// by the first row removes both when the column is outside the condition, else the first alone.
TEST_F(TableOperations, TheSixTablesDeleteByTheirOwnConditions) {
    for (ODBCTableNo table :
         {M_STDGDNPRODUKTION, M_FROAVLSDATA, M_HUSDYRGDN_REGNSKAB, M_BMVAERDI, M_BMKUNDER, OPSDB_OPSAET}) {
        const TTableLayout& layout = Layout(table);
        auto in = [](std::span<const uint16_t> list, uint16_t i) {
            return std::find(list.begin(), list.end(), i) != list.end();
        };
        Create(table);
        for (uint16_t i = 0; i < layout.Columns.size(); ++i) {
            // Key lists the columns of the index and KeyCondition those of the where clause.
            // Columns in both or in neither say nothing about the difference and are passed over.
            if (in(layout.Key, i) == in(layout.KeyCondition, i))
                continue;
            const TColumnDesc& column = layout.Columns[i];
            SCOPED_TRACE(column.Name);
            Record first = NewRecord(table);
            Fill(table, first, 1);
            // A copy with one column changed, so whether the delete tells the two rows apart
            // depends on that column alone.
            Record second = first;
            char* field = second.data() + column.Offset;
            if (column.Type == TColumnType::Integer)
                Put(field, Get<int32_t>(field) + 1);
            else if (column.Type == TColumnType::Date)
                Put(field, TDateRec{2010, 1, 2});
            else
                std::strcpy(field, "other");
            Insert(table, first);
            Insert(table, second);
            ODBCSTMT stmt(*db);
            ASSERT_EQ(stmt.SQLDelete(table, first.data()), 0);
            // With the column in the condition the second row does not match and one row goes;
            // without it both match and two go.
            EXPECT_EQ(stmt.RowsChanged(), in(layout.KeyCondition, i) ? 1 : 2);
            // Emptied for the next column, as a row left over would be counted there.
            Exec(std::string("delete from ") + layout.Name);
        }
    }
}

TEST_F(TableOperations, RowsChangedByKeylessAndUnmatchedStatements) {
    Create(M_STRUKVERS);
    gen6::TRec_M_STRUKVERS vers{};
    Record rec(reinterpret_cast<char*>(&vers), reinterpret_cast<char*>(&vers + 1));
    for (int32_t v = 1; v <= 3; ++v) {
        // STV_STRUKVERS is the table's only column and lies at the start of the record.
        Put(rec.data(), v);
        Insert(M_STRUKVERS, rec);
    }
    ODBCSTMT stmt(*db);
    // The new value differs from the stored 1, 2 and 3, so the count of rows with 18 shows that
    // all three were set.
    Put(rec.data(), int32_t(18));
    EXPECT_EQ(stmt.SQLUpdate(M_STRUKVERS, rec.data()), 0);
    EXPECT_EQ(stmt.RowsChanged(), 3) << "a keyless update sets every row";
    EXPECT_EQ(Rows(M_STRUKVERS, "where STV_STRUKVERS = 18"), 3);
    // Passing no record at all is allowed here, because a table without a key condition has no key
    // to read from it.
    EXPECT_EQ(stmt.SQLDelete(M_STRUKVERS, nullptr), 0) << "the record of a keyless table is not read";
    EXPECT_EQ(stmt.RowsChanged(), 3);

    Create(M_STDBEHANDLING);
    auto b = Blank<TRec_M_STDBEHANDLING>(M_STDBEHANDLING);
    std::strcpy(b.SBH_STDPLANREF, "PLAN1");
    b.SBH_ID = 7;
    // No row has this key. The statement ran, so the answer is success with 0 rows, where a
    // statement that did not run leaves -1.
    EXPECT_EQ(stmt.SQLUpdate(M_STDBEHANDLING, &b), 0);
    EXPECT_EQ(stmt.RowsChanged(), 0);
    EXPECT_TRUE(boxes.empty()) << FirstBox();
}

TEST_F(TableOperations, UpdateKeyedMovesARowToItsNewKey) {
    Create(M_STDBEHANDLING);
    auto stored = Blank<TRec_M_STDBEHANDLING>(M_STDBEHANDLING);
    // The blank at the end is removed by the write; the where text further down shows the key
    // without it.
    std::strcpy(stored.SBH_STDPLANREF, "PLAN1 ");
    stored.SBH_ID = 7;
    Record rec(reinterpret_cast<char*>(&stored), reinterpret_cast<char*>(&stored + 1));
    Insert(M_STDBEHANDLING, rec);
    std::memcpy(&stored, rec.data(), sizeof stored); // as the buffer keeps it: prepared
    // Starts as a copy of the prepared record, so the two records differ in the key column alone.
    TRec_M_STDBEHANDLING changed = stored;
    changed.SBH_ID = 8;
    ODBCSTMT stmt(*db);
    EXPECT_EQ(stmt.SQLUpdateKeyed(M_STDBEHANDLING, &changed, &stored), 0);
    EXPECT_EQ(stmt.RowsChanged(), 1);
    // The condition carries the old key, 7, while the 8 goes out as a column value.
    EXPECT_EQ(stmt.WhereText(), " where SBH_STDPLANREF='PLAN1' and SBH_ID=7 ");
    EXPECT_EQ(Rows(M_STDBEHANDLING, "where SBH_ID = 7"), 0);
    EXPECT_EQ(Rows(M_STDBEHANDLING, "where SBH_ID = 8"), 1);
}

TEST_F(TableOperations, ATableOfAnotherGenerationIsRefusedBeforeAnyCall) {
    Record rec(13920, 0);
    ODBCSTMT stmt(*db);
    // With raising on, the message goes to the box and the exception carries place, code and
    // table, so both are checked.
    try {
        stmt.SQLSelect(M_MIDDEL, rec.data(), "");
        FAIL() << "no EKvFatalErr";
    } catch (const EKvFatalErr& e) {
        EXPECT_STREQ(e.what(), "ODBC fejl sted: 2 kode: -1 Objekt: M_MIDDEL");
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ODBC RETCODE: SQL_ERROR\r\nTabellen M_MIDDEL findes ikke i programmets tabelsæt");

    SetRaiseODBCErrors(false, layer);
    // Each operation has its own path to the refusal. None may touch the record, which is compared
    // with zeros at the end.
    const std::function<RETCODE()> operations[] = {
        [&] { return stmt.SQLInsert(M_MIDDEL, rec.data()); },
        [&] { return stmt.SQLUpdate(M_MIDDEL, rec.data()); },
        [&] { return stmt.SQLDelete(M_MIDDEL, rec.data()); },
        [&] { return stmt.SQLSelect(ODBCTableNo(432), rec.data(), ""); },
    };
    for (const auto& operation : operations) {
        EXPECT_EQ(operation(), ODBCError);
        EXPECT_FALSE(stmt.Succeeded());
    }
    // One box came from the select above and one from each of the four operations here. The last
    // is the select of 432, which is named by its number.
    EXPECT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes.back(), "ODBC RETCODE: SQL_ERROR\r\nTabellen 432 findes ikke i programmets tabelsæt");
    EXPECT_EQ(rec, Record(13920, 0));
}

TEST_F(TableOperations, ATextThatFillsItsWholeFieldIsNeverWritten) {
    Create(M_STDBEHANDLING);
    auto b = Blank<TRec_M_STDBEHANDLING>(M_STDBEHANDLING);
    std::strcpy(b.SBH_STDPLANREF, "P");
    b.SBH_ID = 1;
    std::memcpy(b.SBH_REDIGERETAF, "ABCD", 4); // char(3): no room left for the terminator
    ODBCSTMT stmt(*db);
    // The column is refused while the parameters are staged, before the text is prepared, so no
    // row can appear.
    EXPECT_THROW(stmt.SQLInsert(M_STDBEHANDLING, &b), EKvFatalErr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(
        boxes.back(),
        "ODBC RETCODE: SQL_ERROR\r\nFeltet SBH_REDIGERETAF i M_STDBEHANDLING er længere end sin kolonne og "
        "skrives ikke");
    EXPECT_EQ(Rows(M_STDBEHANDLING), 0);

    SetRaiseODBCErrors(false, layer);
    std::strcpy(b.SBH_REDIGERETAF, "AB");
    ASSERT_EQ(stmt.SQLInsert(M_STDBEHANDLING, &b), 0);
    // Changed together with the bad text, so a repeated insert that slipped through would leave a
    // row with 99 to be found.
    b.SBH_AREAL = 99;
    std::memcpy(b.SBH_REDIGERETAF, "WXYZ", 4);
    // SQLExecute sends the record of the last insert with its present contents, so it has to make
    // the same check again.
    EXPECT_EQ(stmt.SQLExecute(), ODBCError) << "a repeated insert is refused the same way";
    EXPECT_EQ(stmt.SQLUpdate(M_STDBEHANDLING, &b), ODBCError);
    // Fills the key field to its last byte. The other text is made valid again first, so the
    // refusal of the delete can only come from the key.
    std::memset(b.SBH_STDPLANREF, 'P', sizeof b.SBH_STDPLANREF);
    std::strcpy(b.SBH_REDIGERETAF, "AB");
    EXPECT_EQ(stmt.SQLDelete(M_STDBEHANDLING, &b), ODBCError) << "a key field too";
    EXPECT_EQ(Rows(M_STDBEHANDLING), 1);
    EXPECT_EQ(Rows(M_STDBEHANDLING, "where SBH_AREAL = 99"), 0);
}

// A blank in a single-character column stays a blank on every DBMS, read whole or stepped
// (SPL_ANVENDT); a one-character text column (SPL_NIVEAU) and longer texts lose their trailing
// blanks. An empty single character reads back empty, but on PostgreSQL, whose char(1) pads it,
// as a blank.
TEST_F(TableOperations, ABlankInASingleCharacterColumnStaysABlank) {
    const ODBCTableNo table = M_STDPLAN;
    Create(table);
    const TTableLayout& layout = Layout(table);
    auto column = [&layout](std::string_view name) -> const TColumnDesc& {
        for (const TColumnDesc& c : layout.Columns)
            if (name == c.Name)
                return c;
        throw std::logic_error(std::string(name));
    };
    const TColumnDesc& single = column("SPL_ANVENDT");
    const TColumnDesc& oneCharacterText = column("SPL_NIVEAU");
    // The test means something only while the layout tells the two one-character columns apart, so
    // that is checked first.
    ASSERT_EQ(single.Trim, TTrimKind::Kept);
    ASSERT_EQ(oneCharacterText.Trim, TTrimKind::Trimmed);
    // Takes the first text column of at least three characters, as the update below stores up to
    // one character and two blanks in it.
    const TColumnDesc* longer = nullptr;
    for (const TColumnDesc& c : layout.Columns)
        if (longer == nullptr && c.Type == TColumnType::Char && c.Width >= 3)
            longer = &c;
    ASSERT_NE(longer, nullptr);
    const struct {
        const char* written;
        const char* single;
        const char* oneCharacterText;
        const char* longer;
    } cases[] = {
        {" ", " ", "", ""},
        {"J", "J", "J", "J"},
        {"", Postgres() ? " " : "", "", ""},
    };
    // Each case runs outside and inside a transaction, because the rows can be fetched in two ways
    // and both must treat blanks alike.
    for (const bool inATransaction : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string("'") + c.written + "'" + (inATransaction ? ", in a transaction" : ""));
            Exec("delete from M_STDPLAN");
            Record rec = NewRecord(table);
            Fill(table, rec, 1);
            // The whole field is cleared first, so the character Fill put there cannot remain when
            // the case writes nothing.
            std::memset(rec.data() + single.Offset, 0, single.Size);
            std::memcpy(rec.data() + single.Offset, c.written, std::strlen(c.written));
            Insert(table, rec);
            // The write trims the text columns itself: stored with their blanks by another program.
            Exec(std::string("update M_STDPLAN set SPL_NIVEAU = '") + c.written + "', " + longer->Name + " = '" +
                 c.written + "  '");
            // Lives to the end of the case, so the select below runs inside it and the next case
            // starts without it.
            std::optional<TODBCTransaction> transaction;
            if (inATransaction)
                transaction.emplace(*db);
            const std::vector<Record> rows = SelectAll(table);
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(std::string(rows[0].data() + single.Offset), c.single);
            EXPECT_EQ(std::string(rows[0].data() + oneCharacterText.Offset), c.oneCharacterText);
            EXPECT_EQ(std::string(rows[0].data() + longer->Offset), c.longer);
        }
    }
}

// NaN is no value of any field: SQLite would keep NULL (read back as the missing value) and
// PostgreSQL NaN, so every DBMS refuses it before anything is sent, in an insert and an update.
TEST_F(TableOperations, NaNIsRefusedOnEveryDbms) {
    const ODBCTableNo table = M_MARKAFGR;
    Create(table);
    const TColumnDesc* real = FirstReal(table);
    ASSERT_NE(real, nullptr);
    SetRaiseODBCErrors(false, layer);
    Record rec = NewRecord(table);
    Fill(table, rec, 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Set straight in the record, as a program's own calculation would leave it there.
    std::memcpy(rec.data() + real->Offset, &nan, sizeof nan);
    ODBCSTMT stmt(*db);
    EXPECT_EQ(stmt.SQLInsert(table, rec.data()), ODBCError);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "ODBC RETCODE: SQL_ERROR\r\nFeltet " + std::string(real->Name) + " i " +
                                std::string(Layout(table).Name) + " har en værdi, der ikke er et tal, og skrives ikke");
    EXPECT_EQ(Rows(table), 0);
    Fill(table, rec, 1);
    // A row with ordinary values is stored first, so the update below has a row its key would
    // match.
    ASSERT_EQ(stmt.SQLInsert(table, rec.data()), 0);
    std::memcpy(rec.data() + real->Offset, &nan, sizeof nan);
    EXPECT_EQ(stmt.SQLUpdate(table, rec.data()), ODBCError);
    // Looks for NULL because that is what SQLite would have made of the NaN.
    EXPECT_EQ(Rows(table, "where " + std::string(real->Name) + " IS NULL"), 0);
}

// No field holds an infinity either: every DBMS would keep it (and the SQLite driver then cannot
// read the table), so it is refused as NaN is, naming column and value, in an insert, an insert
// run again on its prepared statement, an update and a key.
TEST_F(TableOperations, AnInfinityIsRefusedOnEveryDbmsNamingColumnAndValue) {
    const ODBCTableNo table = M_MARKAFGR;
    Create(table);
    Create(AAD_MARKKRON);
    const TColumnDesc* real = FirstReal(table);
    ASSERT_NE(real, nullptr);
    // This column is part of the key of AAD_MARKKRON, so an infinity in it reaches the key
    // condition and not just the parameters.
    const TColumnDesc* realKey = nullptr;
    for (const TColumnDesc& c : Layout(AAD_MARKKRON).Columns)
        if (std::string_view(c.Name) == "DAMKR_TIDL_MARKNR")
            realKey = &c;
    ASSERT_NE(realKey, nullptr);
    SetRaiseODBCErrors(false, layer);
    const std::string name(real->Name);
    // Both signs are run, since the message names the value and has a text for each.
    for (const double infinity : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        const std::string said = infinity > 0 ? "uendelig" : "minus uendelig";
        // Answers the whole list of boxes, so comparing with it also shows that there was exactly
        // one.
        auto refusal = [&said](const std::string& column, const std::string& in) {
            return std::vector<std::string>{"ODBC RETCODE: SQL_ERROR\r\nFeltet " + column + " i " + in +
                                            " har værdien " + said + ", som intet felt kan rumme, og skrives ikke"};
        };
        // Both rounds store the same record, so the first round's row has to go for the counts to
        // hold.
        Exec("DELETE FROM M_MARKAFGR");
        Record rec = NewRecord(table);
        Fill(table, rec, 1);
        std::memcpy(rec.data() + real->Offset, &infinity, sizeof infinity);
        ODBCSTMT stmt(*db);
        boxes.clear();
        EXPECT_EQ(stmt.SQLInsert(table, rec.data()), ODBCError);
        EXPECT_EQ(boxes, refusal(name, "M_MARKAFGR"));
        Fill(table, rec, 1);
        ASSERT_EQ(stmt.SQLInsert(table, rec.data()), 0);
        // Seed 2 gives a row of its own, so a repeated insert that went through would raise the
        // count above 1.
        Fill(table, rec, 2);
        std::memcpy(rec.data() + real->Offset, &infinity, sizeof infinity);
        boxes.clear();
        EXPECT_EQ(stmt.SQLExecute(), ODBCError);
        EXPECT_EQ(boxes, refusal(name, "M_MARKAFGR"));
        // Back to seed 1, whose key is stored: the update would find its row if it were sent.
        Fill(table, rec, 1);
        std::memcpy(rec.data() + real->Offset, &infinity, sizeof infinity);
        EXPECT_EQ(stmt.SQLUpdate(table, rec.data()), ODBCError);
        EXPECT_EQ(Rows(table), 1);
        // A bound far beyond what Fill makes and below infinity, so it finds an infinity without
        // having to write one in SQL.
        EXPECT_EQ(Rows(table, "where " + name + " > 1e300 or " + name + " < -1e300"), 0);

        Record key = NewRecord(AAD_MARKKRON);
        Fill(AAD_MARKKRON, key, 1);
        std::memcpy(key.data() + realKey->Offset, &infinity, sizeof infinity);
        boxes.clear();
        EXPECT_EQ(stmt.SQLDelete(AAD_MARKKRON, key.data()), ODBCError);
        EXPECT_EQ(boxes, refusal("DAMKR_TIDL_MARKNR", "AAD_MARKKRON"));
    }
}

// The largest, the smallest normal and the smallest reals, and their negatives, read back on
// every path and find their rows as keys. The SQLite3 driver hands reals over with 15 digits,
// and the largest double's 15 digits lie above it: that is read as the largest double.
TEST_F(TableOperations, TheLargestAndTheSmallestRealsComeBackOnEveryPath) {
    using limits = std::numeric_limits<double>;
    // The difference of the smallest normal value and the smallest step is the largest denormal,
    // so both sides of that border are covered.
    const double values[] = {limits::max(), -limits::max(), limits::min(), -limits::min(),
                             limits::min() - limits::denorm_min(), limits::denorm_min(), -limits::denorm_min()};
    Create(AAD_MARKKRON);
    SetRaiseODBCErrors(false, layer);
    const TTableLayout& layout = Layout(AAD_MARKKRON);
    auto field = [&layout](Record& rec, std::string_view name) {
        for (const TColumnDesc& c : layout.Columns)
            if (name == c.Name)
                return rec.data() + c.Offset;
        // An unknown name is recorded as a failure; the start of the record is returned only
        // because the lambda has to answer a pointer.
        ADD_FAILURE() << name;
        return rec.data();
    };
    // The index doubles as the row's key, so each value is selected, updated and deleted on its
    // own.
    for (int32_t id = 0; id < static_cast<int32_t>(std::size(values)); ++id) {
        const double value = values[id];
        SCOPED_TRACE(std::to_string(id) + ": " + SQLRealLiteral(value));
        Record rec = NewRecord(AAD_MARKKRON);
        Put(field(rec, "DAMKR_MRKID"), id);
        Put(field(rec, "DAMKR_TIDL_MARKNR"), value);
        Put(field(rec, "DAMKR_DEL_AREAL"), value);
        field(rec, "DAMKR_FORFRUGT")[0] = 'J';
        Insert(AAD_MARKKRON, rec);
        // The largest double, 1.7976931348623157e308, becomes 1.79769313486232e308 with 15 digits,
        // which lies above it. The rounding must answer the largest double there, not an infinity,
        // and the assertion below checks that.
        const double expected = SQLiteDriver() ? RoundToSignificantDigits(value, 15) : value;
        ASSERT_TRUE(std::isfinite(expected));
        const std::string where = "where DAMKR_MRKID = " + std::to_string(id);
        // Compares bytes, so a wrong last digit or a lost sign shows, even where two values would
        // print alike.
        auto sameReals = [&](Record& read, const char* path) {
            for (const char* name : {"DAMKR_TIDL_MARKNR", "DAMKR_DEL_AREAL"})
                EXPECT_EQ(std::memcmp(field(read, name), &expected, sizeof expected), 0)
                    << path << ": " << name << " read as " << Get<double>(field(read, name));
        };
        EXPECT_EQ(Rows(AAD_MARKKRON, where + " and DAMKR_DEL_AREAL = " + SQLRealLiteral(expected)), 1)
            << "stored as it reads";
        const std::vector<Record> rows = SelectAll(AAD_MARKKRON, where);
        ASSERT_EQ(rows.size(), 1u);
        Record read = rows[0];
        sameReals(read, "select");
        {
            // The block ends statement and transaction before the next path runs.
            TODBCTransaction transaction(*db);
            Record stepped = NewRecord(AAD_MARKKRON);
            ODBCSTMT stmt(*db);
            EXPECT_EQ(stmt.SQLSelect(AAD_MARKKRON, stepped.data(), where), 0);
            sameReals(stepped, "select in a transaction");
        }
        {
            Record each = NewRecord(AAD_MARKKRON);
            ODBCSTMT stmt(*db);
            int seen = 0;
            EXPECT_EQ(stmt.SQLSelectEach(AAD_MARKKRON, each.data(), where,
                                         [&] {
                                             sameReals(each, "select each");
                                             // True in each round, so the loop runs on to the end
                                             // of the data; the expression counts the rows on the
                                             // way.
                                             return ++seen > 0;
                                         }),
                      ODBCNoDataFound);
            EXPECT_EQ(seen, 1);
        }
        // The free select binds a single variable instead of a record, a path of its own for
        // reals.
        double free = 0;
        TDynSQL query("reals", *db);
        query.AddColumn("r", &free, 'r');
        EXPECT_EQ(query.Execute("select DAMKR_TIDL_MARKNR from AAD_MARKKRON " + where), 0);
        EXPECT_EQ(std::memcmp(&free, &expected, sizeof free), 0) << "free select: read as " << free;
        // The record read back names its row by the real key.
        ODBCSTMT stmt(*db);
        // This column only marks the row; the key still holds the real as it was read, so the
        // update works only if that value finds the stored one.
        field(read, "DAMKR_FORFRUGT")[0] = 'N';
        EXPECT_EQ(stmt.SQLUpdate(AAD_MARKKRON, read.data()), 0);
        EXPECT_EQ(stmt.RowsChanged(), 1);
        EXPECT_EQ(Rows(AAD_MARKKRON, where + " and DAMKR_FORFRUGT = 'N'"), 1);
        stmt.SQLCancel();
        EXPECT_EQ(stmt.SQLDelete(AAD_MARKKRON, read.data()), 0);
        EXPECT_EQ(stmt.RowsChanged(), 1);
        EXPECT_TRUE(boxes.empty()) << FirstBox();
        boxes.clear();
    }
    // Each value's row was deleted by its own key, so none is left.
    EXPECT_EQ(Rows(AAD_MARKKRON), 0);
}

// A where text from outside with a statement after its first: refused before it reaches any
// DBMS (PostgreSQL would run both), and the rows stay.
TEST_F(TableOperations, ATextWithASecondStatementIsSentToNoDbms) {
    Create(M_STDAFGR);
    Record rec = NewRecord(M_STDAFGR);
    Fill(M_STDAFGR, rec, 1);
    Insert(M_STDAFGR, rec);
    SetRaiseODBCErrors(false, layer);
    ODBCSTMT stmt(*db);
    // The delete behind the semicolon would empty the table, so the row that is still counted
    // below shows it was not run.
    EXPECT_EQ(stmt.SQLSelect(M_STDAFGR, rec.data(), " where 1 = 1; delete from M_STDAFGR"), ODBCError);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "ODBC RETCODE: SQL_ERROR\r\nSQL-teksten rummer mere end én sætning og sendes ikke");
    EXPECT_EQ(stmt.SQLExecDirect("select 1 from M_STDAFGR; delete from M_STDAFGR"), ODBCError);
    EXPECT_EQ(Rows(M_STDAFGR), 1);
    // An E'' string whose backslash takes a quote in, and a name holding '$' before a dollar quote.
    for (const char* where : {" where SAF_KILDE = E'\\'' ; delete from M_STDAFGR ; select 'x'",
                              " where 1 = (select 1 as q$a$); delete from M_STDAFGR; select $a$x$a$"}) {
        // Only the code and the row count are checked here, not which message came.
        EXPECT_EQ(stmt.SQLSelect(M_STDAFGR, rec.data(), where), ODBCError) << where;
        stmt.SQLCancel();
        EXPECT_EQ(stmt.SQLExecDirect(std::string("select SAF_KILDE from M_STDAFGR") + where), ODBCError) << where;
        EXPECT_EQ(Rows(M_STDAFGR), 1) << where;
    }
    EXPECT_EQ(stmt.SQLSelect(M_STDAFGR, rec.data(), " where 1 = 1;"), 0) << "a closing ';' alone is one statement";
}

// The guard's texts on the DBMS itself, on every path a text takes: what the guard lets through
// runs as one statement (the row of t stays), what it refuses is sent to no DBMS. The select
// paths take the cases that read t as where texts of a table of their own.
TEST_F(TableOperations, TheGuardsTextsRunAsOneStatementOrNotAtAll) {
    Exec("CREATE TABLE t (a integer)");
    Create(M_STDAFGR);
    SetRaiseODBCErrors(false, layer);
    const std::string refusal = "ODBC RETCODE: SQL_ERROR\r\nSQL-teksten rummer mere end én sætning og sendes ikke";
    auto rowsOfT = [this] {
        // Starts at -1, so a count that failed is not taken for an empty table.
        int32_t n = -1;
        TDynSQL query("count", *db);
        query.AddColumn("n", &n, 'I');
        query.Execute("select count(*) from t");
        return n;
    };
    Record rec = NewRecord(M_STDAFGR);
    // The ways a text can reach the DBMS. Those marked as whereText put a select of their own in
    // front and get only the part behind it.
    const struct {
        const char* name;
        bool whereText;
        std::function<void(ODBCSTMT&, const std::string&)> send;
    } paths[] = {
        {"SQLExecDirect", false, [](ODBCSTMT& stmt, const std::string& sql) { stmt.SQLExecDirect(sql); }},
        {"SQLExecDirectPChar", false,
         [](ODBCSTMT& stmt, const std::string& sql) { stmt.SQLExecDirectPChar(sql.c_str()); }},
        {"free select", false, [this](ODBCSTMT&, const std::string& sql) { TDynSQL(" guard", *db).Execute(sql); }},
        {"SQLSelect", true,
         [&rec](ODBCSTMT& stmt, const std::string& where) { stmt.SQLSelect(M_STDAFGR, rec.data(), where); }},
        {"SQLSelectAs", true,
         [&rec](ODBCSTMT& stmt, const std::string& where) {
             stmt.SQLSelectAs(M_STDAFGR, M_STDAFGR, rec.data(), where);
         }},
        {"SQLSelectEach", true,
         [&rec](ODBCSTMT& stmt, const std::string& where) {
             stmt.SQLSelectEach(M_STDAFGR, rec.data(), where, [] { return true; });
         }},
    };
    // A case that opens this way is cut down to what follows: SELECT * FROM t where a = 1 is sent
    // to the select paths as where a = 1.
    const std::string_view readsT = "SELECT * FROM t ";
    for (const test::TStatementCase& c : test::StatementCases) {
        // The same text can be one statement on one DBMS and two on another, so each case says
        // what is right for both.
        const bool one = Postgres() ? c.postgres : c.sqlite;
        for (const auto& path : paths) {
            if (path.whereText && !c.sql.starts_with(readsT))
                continue;
            const std::string text(path.whereText ? c.sql.substr(readsT.size()) : c.sql);
            // Back to one row before each text, so a second statement that deleted or added rows
            // is seen in the count.
            Exec("DELETE FROM t");
            Exec("INSERT INTO t VALUES (1)");
            boxes.clear();
            {
                // The block ends the statement before the rows are counted.
                ODBCSTMT stmt(*db);
                path.send(stmt, text);
            }
            // The refusal must be there exactly when the text holds more than one statement. Other
            // boxes are allowed: a where text made for t may name columns that M_STDAFGR does not
            // have, and the DBMS then reports its own error.
            EXPECT_EQ(std::find(boxes.begin(), boxes.end(), refusal) != boxes.end(), !one) << path.name << ": " << text;
            EXPECT_EQ(rowsOfT(), 1) << path.name << ": " << text;
        }
    }
}

TEST_F(TableOperations, ARefusedStatementRaisesOrAnswersItsCode) {
    auto b = Blank<TRec_M_STDBEHANDLING>(M_STDBEHANDLING);
    b.SBH_ID = 5;
    ODBCSTMT stmt(*db);
    EXPECT_THROW(stmt.SQLSelect(M_STDBEHANDLING, &b, ""), EKvFatalErr) << "the table was never created";
    EXPECT_EQ(stmt.ObjectText(), "M_STDBEHANDLING");
    SetRaiseODBCErrors(false, layer);
    // The same failure with raising off: the code comes back and the record keeps its 5, because
    // the statement stopped before any fetch.
    EXPECT_EQ(stmt.SQLSelect(M_STDBEHANDLING, &b, ""), ODBCError);
    EXPECT_EQ(b.SBH_ID, 5) << "a select that did not run leaves the record alone";
    // The failed select had already made b the current record, so this fetch clears it although
    // there is no result to read from.
    EXPECT_EQ(stmt.SQLFetch(), ODBCError);
    EXPECT_EQ(b.SBH_ID, 0) << "a fetch zero-fills the select's record first";
    EXPECT_EQ(stmt.SQLInsert(M_STDBEHANDLING, &b), ODBCError);
    EXPECT_EQ(stmt.SQLUpdate(M_STDBEHANDLING, &b), ODBCError);
    // The update was refused by the DBMS, so no count was taken.
    EXPECT_EQ(stmt.RowsChanged(), -1);
    EXPECT_EQ(stmt.SQLDelete(M_STDBEHANDLING, &b), ODBCError);
    Create(M_STDBEHANDLING);
    EXPECT_EQ(stmt.SQLSelect(M_STDBEHANDLING, &b, "where no_such_column = 1"), ODBCError);
    EXPECT_EQ(Rows(M_STDBEHANDLING), 0);
}

TEST_F(TableOperations, SelectDeliversRowByRowAndExecuteInsertsAgain) {
    Create(M_STDBEHANDLING);
    auto b = Blank<TRec_M_STDBEHANDLING>(M_STDBEHANDLING);
    std::strcpy(b.SBH_STDPLANREF, "P");
    b.SBH_ID = 1;
    {
        // The block ends the writer before the second connection reads.
        ODBCSTMT writer(*db);
        ASSERT_EQ(writer.SQLInsert(M_STDBEHANDLING, &b), 0);
        // SQLExecute sends what b holds at that moment, so changing the field between the calls
        // gives rows 2 and 3 without a new SQLInsert.
        for (b.SBH_ID = 2; b.SBH_ID <= 3; ++b.SBH_ID)
            ASSERT_EQ(writer.SQLExecute(), 0) << FirstBox();
    }
    // A second connection sees only what has really been stored, not what the writer still holds.
    auto other = Connect();
    TRec_M_STDBEHANDLING r{};
    ODBCSTMT reader(*other);
    // Descending order makes the rows 3 and then 2, so a fetch that repeated the first row would
    // be noticed.
    EXPECT_EQ(reader.SQLSelect(M_STDBEHANDLING, &r, "WHERE SBH_ID >= 2 ORDER BY SBH_ID DESC"), 0);
    EXPECT_EQ(r.SBH_ID, 3);
    EXPECT_STREQ(r.SBH_STDPLANREF, "P");
    EXPECT_EQ(reader.SQLFetch(), 0);
    EXPECT_EQ(r.SBH_ID, 2);
    EXPECT_EQ(reader.SQLFetch(), ODBCNoDataFound);
    EXPECT_FALSE(reader.Succeeded());
    reader.SQLCancel();
    // A select without rows answers the no-data code at once; that is no error and shows no box.
    EXPECT_EQ(reader.SQLSelect(M_STDBEHANDLING, &r, "where SBH_ID = 9"), ODBCNoDataFound);
    EXPECT_EQ(reader.ObjectText(), "M_STDBEHANDLING");
    EXPECT_TRUE(boxes.empty()) << FirstBox();
}

// Records are bound by position: a result with other columns would fill the wrong fields (a
// generation-5 M_DIVERSEPARAMETRE puts its real into DVP_TEKST), so a select checks the result
// against the layout first and refuses any difference, naming table and first differing column.
TEST_F(TableOperations, ASelectWhoseColumnsAreNotTheLayoutsIsRefused) {
    const std::string sorts = CreateTableText(Layout(M_SORTSGRUPPER), TSqlDialect::Other);
    // Changes one piece of the correct create text. If the piece is not found, replace throws
    // out_of_range, so a changed layout ends the test rather than leaving the case without its
    // difference.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = sorts;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string sortsRow =
        "insert into M_SORTSGRUPPER (SOG_NORMNR, SOG_NAVN) values (7, 'Vinterhvede')";
    const struct {
        const char* what;
        ODBCTableNo table;
        std::string create;
        std::string insert;
        std::string column; // the first differing column as reported; empty: read
    } cases[] = {
        {"the layout itself", M_SORTSGRUPPER, sorts, sortsRow, ""},
        {"a column missing", M_SORTSGRUPPER, edited(",SOG_GRAES integer)", ")"), sortsRow,
         "SOG_GRAES (mangler)"},
        {"a column more", M_SORTSGRUPPER,
         edited("SOG_GRAES integer)", "SOG_GRAES integer,SOG_EKSTRA integer)"), sortsRow,
         "SOG_EKSTRA (findes ikke i programmets tabel)"},
        {"another type", M_SORTSGRUPPER, edited("SOG_GRAES integer)", "SOG_GRAES varchar(10))"), sortsRow,
         "SOG_GRAES (en anden type)"},
        {"another generation's table", M_DIVERSEPARAMETRE,
         CreateTableText(*FindTableLayout(TSchemaGeneration::Gen5, M_DIVERSEPARAMETRE), TSqlDialect::Other),
         "insert into M_DIVERSEPARAMETRE (DVP_EJENDOM_ID, DVP_VAERDI, DVP_TEKST) values ('E1', 12.5, "
         "'Tekst')",
         "DVP_TEKST (databasen har DVP_VAERDI)"},
    };
    SetRaiseODBCErrors(false, layer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Most cases create the same table in another shape, so the one before has to go first.
        Exec(std::string("drop table if exists ") + ODBCTableNames[c.table]);
        Exec(c.create);
        Exec(c.insert);
        boxes.clear();
        Record rec = NewRecord(c.table);
        // Filled with x, so that the zeros asked for below can only come from the refusal.
        std::fill(rec.begin(), rec.end(), 'x');
        ODBCSTMT stmt(*db);
        const RETCODE rc = stmt.SQLSelect(c.table, rec.data(), "");
        // The correct table is the control: it shows that the check does not refuse what fits.
        if (c.column.empty()) {
            EXPECT_EQ(rc, 0) << FirstBox();
            EXPECT_TRUE(boxes.empty());
            continue;
        }
        EXPECT_EQ(rc, ODBCError);
        EXPECT_EQ(rec, Record(rec.size(), 0)) << "no field is filled";
        ASSERT_EQ(boxes.size(), 1u);
        // PostgreSQL gives the names of the result in lower case.
        EXPECT_EQ(
            AnsiUpperCase(boxes[0]),
            AnsiUpperCase(
                std::string("ODBC RETCODE: SQL_ERROR\r\nTabellen ") + ODBCTableNames[c.table] +
                " i databasen passer ikke til programmets tabelsæt; første afvigende kolonne: " + c.column));
        // The same refusal with raising on, on a statement that has just been refused; the switch
        // is then turned off for the next case.
        SetRaiseODBCErrors(true, layer);
        EXPECT_THROW(stmt.SQLSelect(c.table, rec.data(), ""), EKvFatalErr);
        SetRaiseODBCErrors(false, layer);
        // The refused result is closed: the table can be written and dropped at once.
        Exec(c.insert);
    }
}

// A select by the next key runs the statement of the last one, whose result was found to be the
// layout's; a table changed in between, here or by another program, is read and refused anew.
TEST_F(TableOperations, ASelectRunAgainAfterItsTableChangedIsCheckedAgain) {
    const std::string sorts = CreateTableText(Layout(M_SORTSGRUPPER), TSqlDialect::Other);
    // The correct text with its last column turned into a text. The names stay the same, so only
    // the check of the types can find it.
    const std::string otherType = [&] {
        std::string text = sorts;
        const std::string from = "SOG_GRAES integer)";
        return text.replace(text.find(from), from.size(), "SOG_GRAES varchar(10))");
    }();
    const struct {
        const char* what;
        bool byAnotherConnection;
        std::vector<std::string> change;
        std::string column; // the first differing column as reported
    } cases[] = {
        {"a column added",
         false,
         {"alter table M_SORTSGRUPPER add column SOG_EKSTRA integer"},
         "SOG_EKSTRA (findes ikke i programmets tabel)"},
        {"another type by another program",
         true,
         {"drop table M_SORTSGRUPPER", otherType},
         "SOG_GRAES (en anden type)"},
    };
    SetRaiseODBCErrors(false, layer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("drop table if exists M_SORTSGRUPPER");
        Exec(sorts);
        Exec("insert into M_SORTSGRUPPER (SOG_NORMNR, SOG_NAVN) values (7, 'Vinterhvede')");
        Exec("insert into M_SORTSGRUPPER (SOG_NORMNR, SOG_NAVN) values (8, 'Vårbyg')");
        Record rec = NewRecord(M_SORTSGRUPPER);
        ODBCSTMT stmt(*db);
        // Two selects by key on one statement: the first has its columns compared, the second may
        // rely on that result.
        for (const char* key : {"7", "8"}) {
            EXPECT_EQ(stmt.SQLSelect(M_SORTSGRUPPER, rec.data(), std::string("where SOG_NORMNR = ") + key), 0)
                << FirstBox();
            // Closes the result, so that the table can be changed below.
            stmt.SQLCancel();
        }
        if (c.byAnotherConnection) {
            // The change comes over another connection, so this statement learns nothing of it
            // from its own calls.
            std::unique_ptr<ODBCdbCl> other = Connect();
            ODBCSTMT change(*other);
            for (const std::string& sql : c.change)
                ASSERT_EQ(change.SQLExecDirect(sql), 0) << sql;
        } else {
            for (const std::string& sql : c.change)
                Exec(sql);
        }
        // Needed after the drop, which took the rows along: the refused select thus has a row it
        // could have delivered.
        Exec("insert into M_SORTSGRUPPER (SOG_NORMNR, SOG_NAVN) values (7, 'Vinterhvede')");
        boxes.clear();
        std::fill(rec.begin(), rec.end(), 'x');
        EXPECT_EQ(stmt.SQLSelect(M_SORTSGRUPPER, rec.data(), "where SOG_NORMNR = 7"), ODBCError);
        EXPECT_EQ(rec, Record(rec.size(), 0)) << "no field is filled";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(
            AnsiUpperCase(boxes[0]),
            AnsiUpperCase("ODBC RETCODE: SQL_ERROR\r\nTabellen M_SORTSGRUPPER i databasen passer ikke til "
                          "programmets tabelsæt; første afvigende kolonne: " +
                          c.column));
    }
}

// SQLite would store 30 February and read it back as 1901-01-01, PostgreSQL refuses it: the layer
// refuses every date and time that does not exist before any SQL, with the same report on both.
TEST_F(TableOperations, DatesAndTimesThatDoNotExistAreRefusedBeforeWriting) {
    Create(M_EUARTER);
    using Art = gen6::TRec_M_EUARTER;
    // A valid record to start from: 29 February 2024 exists, as 2024 is a leap year, and 23:59:59
    // is the last second of a day. Each case then spoils or changes this in one place.
    auto make = [&](int32_t normNr) {
        Art a = Blank<Art>(M_EUARTER);
        a.EUA_NORMNR = normNr;
        a.EUA_NORMTID = {2024, 2, 29};
        a.EUA_OPTID = {2024, 5, 17, 23, 59, 59, 0};
        std::strcpy(a.EUA_ART, "Hvede");
        return a;
    };
    auto report = [](const char* column) {
        return std::string("ODBC RETCODE: SQL_ERROR\r\nFeltet ") + column +
               " i M_EUARTER har en dato eller et klokkeslæt, der ikke findes, og skrives ikke";
    };
    const struct {
        const char* what;
        std::function<void(Art&)> change;
        const char* column; // nullptr: written
    } cases[] = {
        {"30 February",
         [](Art& a) {
             a.EUA_SLUTTID = {2023, 2, 30};
         },
         "EUA_SLUTTID"},
        {"29 February of a common year",
         [](Art& a) {
             a.EUA_SLUTTID = {2023, 2, 29};
         },
         "EUA_SLUTTID"},
        {"month 13",
         [](Art& a) {
             a.EUA_SLUTTID = {2023, 13, 1};
         },
         "EUA_SLUTTID"},
        {"a zero date",
         [](Art& a) {
             a.EUA_SLUTTID = {0, 0, 0};
         },
         "EUA_SLUTTID"},
        {"year 10000",
         [](Art& a) {
             a.EUA_SLUTTID = {10000, 1, 1};
         },
         "EUA_SLUTTID"},
        {"hour 25", [](Art& a) { a.EUA_OPTID.hour = 25; }, "EUA_OPTID"},
        {"minute 60", [](Art& a) { a.EUA_OPTID.minute = 60; }, "EUA_OPTID"},
        {"a key date of 31 April",
         [](Art& a) {
             a.EUA_NORMTID = {2024, 4, 31};
         },
         "EUA_NORMTID"},
        {"the missing markers",
         [](Art& a) {
             a.EUA_SLUTTID = MissingDate;
             a.EUA_OPTID = MissingTimestamp;
         },
         nullptr},
        {"31 December 9999",
         [](Art& a) {
             a.EUA_SLUTTID = {9999, 12, 31};
         },
         nullptr},
    };
    SetRaiseODBCErrors(false, layer);
    int32_t normNr = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own number, so its rows are found apart from those of the others.
        ++normNr;
        Art bad = make(normNr);
        c.change(bad);
        boxes.clear();
        ODBCSTMT stmt(*db);
        // Compares two truths: the insert succeeds exactly when the case names no column.
        EXPECT_EQ(stmt.SQLInsert(M_EUARTER, &bad) == 0, c.column == nullptr);
        EXPECT_EQ(Rows(M_EUARTER, "where EUA_NORMNR = " + std::to_string(normNr)),
                  c.column == nullptr ? 1 : 0);
        if (c.column == nullptr) {
            EXPECT_TRUE(boxes.empty()) << FirstBox();
            continue;
        }
        EXPECT_EQ(boxes, std::vector<std::string>{report(c.column)});
        // The same record as an update, a changed key's update and a delete: refused alike.
        Art good = make(normNr);
        // The valid row is stored under the same number, so the refused calls below have a row
        // they could have changed.
        ASSERT_EQ(stmt.SQLInsert(M_EUARTER, &good), 0);
        const bool inKey = std::string(c.column) == "EUA_NORMTID";
        boxes.clear();
        EXPECT_NE(stmt.SQLUpdate(M_EUARTER, &bad), 0);
        // Here the bad record gives only the key. An impossible date outside the key is not looked
        // at and the update goes through; one in the key is refused.
        EXPECT_EQ(stmt.SQLUpdateKeyed(M_EUARTER, &good, &bad) != 0, inKey);
        if (inKey) {
            EXPECT_NE(stmt.SQLDelete(M_EUARTER, &bad), 0);
        }
        // A bad key date is reported by the update, the keyed update and the delete, three times
        // in all; another bad column by the plain update alone.
        EXPECT_EQ(boxes, std::vector<std::string>(inKey ? 3 : 1, report(c.column)));
        EXPECT_EQ(Rows(M_EUARTER, "where EUA_NORMNR = " + std::to_string(normNr)), 1) << "the row stays";
        const std::vector<Record> rows = SelectAll(M_EUARTER, "where EUA_NORMNR = " + std::to_string(normNr));
        ASSERT_EQ(rows.size(), 1u);
        // The row still equals the valid record, so no refused call changed part of it.
        EXPECT_EQ(Difference(M_EUARTER,
                             Record(reinterpret_cast<char*>(&good), reinterpret_cast<char*>(&good + 1)),
                             rows[0]),
                  "");
    }
}

// A text longer than its field (a wider column, as another generation or a hand edit makes it)
// is cut at a character and reported once for the select, naming table and column.
TEST_F(TableOperations, TextsTheFieldCannotHoldAreCutAndReportedOncePerSelect) {
    std::string create = CreateTableText(Layout(M_ENHEDER), TSqlDialect::Other);
    // The piece replaced, ENH_BETEGNELSE char(30), is 23 characters long. The table gets a wider
    // column than the layout while name and family of type still fit, so the select is not
    // refused.
    create.replace(create.find("ENH_BETEGNELSE char(30)"), 23, "ENH_BETEGNELSE varchar(500)");
    {
        ODBCSTMT stmt(*db);
        ASSERT_EQ(stmt.SQLExecDirect(create), 0) << create;
    }
    const std::string longText =
        "Vinterhvede efter kl\xC3\xB8vergr\xC3\xA6s, tredje \xC3\xA5r"; // 39 characters
    const std::string cutText = "Vinterhvede efter kl\xF8vergr\xE6s,";  // its first 30, the blank trimmed
    const std::string cutReport =
        "Teksten i ENH_BETEGNELSE i tabellen M_ENHEDER er længere end feltet og er afkortet";
    const std::string replacedReport =
        "Teksten i ENH_BETEGNELSE i tabellen M_ENHEDER har tegn, der ikke findes i "
        "Windows-1252; de er vist som ?";
    // Two cut rows give one report. Losing blanks only is no cut, and 30 times ø fits although it
    // is 60 bytes in UTF-8, because the limit counts characters. A text both cut and with a
    // replaced character is reported as cut.
    const struct {
        const char* what;
        std::vector<std::string> texts; // UTF-8, one row each
        std::vector<std::string> read;  // Windows-1252
        std::vector<std::string> reports;
    } cases[] = {
        {"39 characters, twice", {longText, longText}, {cutText, cutText}, {cutReport}},
        {"400 characters", {std::string(400, 'x')}, {std::string(30, 'x')}, {cutReport}},
        {"30 characters and trailing blanks", {std::string(30, 'y') + "   "}, {std::string(30, 'y')}, {}},
        {"30 times \xC3\xB8",
         {[] {
             std::string s;
             for (int i = 0; i < 30; ++i)
                 s += "\xC3\xB8";
             return s;
         }()},
         {std::string(30, '\xF8')},
         {}},
        {"outside Windows-1252", {"\xCE\xA9mega"}, {"?mega"}, {replacedReport}},
        {"cut after outside", {"\xCE\xA9" + std::string(40, 'z')}, {"?" + std::string(29, 'z')}, {cutReport}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("delete from M_ENHEDER");
        for (size_t i = 0; i < c.texts.size(); ++i)
            Exec("insert into M_ENHEDER values (" + std::to_string(i + 1) + ", " + SQLQuote(c.texts[i]) +
                 ", 1, 1.5, 1)");
        boxes.clear();
        const std::vector<Record> rows = SelectAll(M_ENHEDER, "order by ENH_ID");
        ASSERT_EQ(rows.size(), c.read.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            Record rec = rows[i];
            EXPECT_EQ(std::string(Field(M_ENHEDER, rec, "ENH_BETEGNELSE")), c.read[i]);
            EXPECT_EQ(Get<int32_t>(Field(M_ENHEDER, rec, "ENH_BASISENHED_ID")), 1) << "the row is delivered";
        }
        // The whole list is compared, so a report too many fails as well as one missing.
        EXPECT_EQ(boxes, c.reports);
    }
}

// Runs this test program once more with extra environment variables and only the named test, as
// a child whose output is answered; status is the exit status (-1 when it did not exit).
struct ChildRun {
    // Stays -1 also when the pipe or the start of the child fails.
    int status = -1;
    std::string output;
};
ChildRun RunThisTestInAChild(const std::vector<std::string>& environment) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // On Linux this link names the running program, so the child is the same build whatever the
    // working directory is.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    // The given variables come first, then the inherited ones without LC_ and LANG. The child's
    // locale is thus decided by the caller alone.
    std::vector<std::string> env = environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG=", 5) != 0)
            env.emplace_back(*e);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()),
                               nullptr};
    // These pointers lead into the strings of env, so env must not change from here until the
    // child has been started. The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int out[2];
    ChildRun run;
    if (::pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams go into the one pipe, so messages and test results arrive in the order
    // they were written. The child does not need the reading end.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char buffer[4096];
    // The read answers 0 once no writing end is open, which is why the parent has closed its own
    // above. Reading to the end before waiting keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    // A child ended by a signal has no exit status and leaves the -1.
    if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

// Qt calls setlocale(LC_ALL, ""), so a program's C library may convert text by a Latin-1 locale.
// The text must still reach the database as the same characters: the record is written by a
// child under da_DK.ISO-8859-1 and its stored characters are checked here, in the C locale.
TEST_F(TableOperations, TextIsStoredTheSameUnderALatinOneLocale) {
    // The child's exit code for a locale it cannot have; the parent turns it into a skipped test
    // instead of a failure.
    constexpr int LocaleMissing = 77;
    const std::string oes(18, '\xF8'); // 18 x "ø" in Windows-1252: the whole char(18) key
    // The same test runs in both processes, and this variable tells the child that it is the one
    // to write.
    if (const char* connect = std::getenv("KV_LOCALE_PROBE_CONNECT")) {
        // Takes the locale from the environment. The character set is checked as well, since a
        // locale with another one would not put the conversion to the test.
        if (std::setlocale(LC_ALL, "") == nullptr || std::strcmp(nl_langinfo(CODESET), "ISO-8859-1") != 0)
            std::exit(LocaleMissing);
        // Leads the child to the parent's database, where the table already exists, and not to the
        // one of its own fixture.
        layer.GetODBCConnectString = [connect](const std::string&, const std::string&, const std::string&) {
            return std::optional<std::string>(connect);
        };
        auto probe = Connect();
        auto rec = Blank<gen6::TRec_M_STDBEHANDLING>(M_STDBEHANDLING);
        // Fills all 18 characters of the key; the terminator is the zero byte Blank left behind
        // them.
        std::memcpy(rec.SBH_STDPLANREF, oes.data(), oes.size());
        rec.SBH_ID = 1;
        std::strcpy(rec.SBH_KOMMENTAR, "Gr\xE6s med kl\xF8ver");
        ODBCSTMT stmt(*probe);
        ASSERT_EQ(stmt.SQLInsert(M_STDBEHANDLING, &rec), 0) << FirstBox();
        // The child is done here, and the test program's exit status carries the result to the
        // parent.
        return;
    }
    // Created before the child starts, as the child only inserts.
    Create(M_STDBEHANDLING);
    kvtest::TempFolder locales("kv_locale_");
    std::vector<std::string> environment = {"LC_ALL=da_DK.ISO-8859-1",
                                            "KV_LOCALE_PROBE_CONNECT=" + connectString};
    // Without the system's locale, one of our own from the locale sources (the locales package).
    if (newlocale(LC_ALL_MASK, "da_DK.ISO-8859-1", nullptr) == nullptr) {
        const std::string command = "localedef -i da_DK -f ISO-8859-1 " +
                                    (locales / "da_DK.ISO-8859-1").string() + " >/dev/null 2>&1";
        // Only if the locale could be made is the C library pointed to the temporary folder, which
        // has to last until the child has ended.
        if (std::system(command.c_str()) == 0)
            environment.push_back("LOCPATH=" + locales.Path().string());
    }
    const ChildRun child = RunThisTestInAChild(environment);
    if (child.status == LocaleMissing)
        GTEST_SKIP()
            << "the locale da_DK.ISO-8859-1 is missing and cannot be made here (tools/setup.sh makes it)";
    ASSERT_EQ(child.status, 0) << child.output;
    EXPECT_EQ(Rows(M_STDBEHANDLING, "where SBH_KOMMENTAR = " + SQLQuote("Græs med kløver")), 1);
    // Four letters, three and six with two blanks make 15 characters; in UTF-8 the text is 17
    // bytes long.
    EXPECT_EQ(Rows(M_STDBEHANDLING, "where length(SBH_KOMMENTAR) = 15"), 1);
    EXPECT_EQ(Rows(M_STDBEHANDLING, "where SBH_STDPLANREF = " + SQLQuote(Cp1252ToUtf8(oes))), 1);
    const std::vector<Record> rows = SelectAll(M_STDBEHANDLING);
    ASSERT_EQ(rows.size(), 1u);
    // Reads the text back as Windows-1252 in the parent's locale, which completes the round trip.
    EXPECT_EQ(std::string(Field(M_STDBEHANDLING, const_cast<Record&>(rows[0]), "SBH_STDPLANREF")), oes);
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// Every character of Windows-1252 but NUL, ending in one that is not a blank.
std::string EveryWindows1252Character() {
    std::string text;
    // Counts in an int, because a one-byte counter would wrap from 255 to 0 and the loop would not
    // end. The last character is 0xFF, so there is no trailing blank for the write to trim.
    for (int c = 1; c <= 0xFF; ++c)
        text += static_cast<char>(c);
    return text;
}

// One column of a record set to a value of its type; every other column keeps the base record.
struct ColumnCase {
    const char* label;
    ODBCTableNo table;
    const char* column;
    // Gets the start of the column's field; the value put there must have the size of the column's
    // type.
    std::function<void(char* field)> put;
};

// The value is captured as a copy, so the cases can be built from temporaries.
template <class T> std::function<void(char*)> Value(T value) {
    return [value](char* field) { std::memcpy(field, &value, sizeof value); };
}

// Copies the terminator too, so the text ends where it should whatever the field held before.
std::function<void(char*)> TextValue(std::string text) {
    return [text](char* field) { std::memcpy(field, text.c_str(), text.size() + 1); };
}

// Each case is written by the table operations and read back; the record that comes back is
// the record written (as the write prepared it) byte for byte, on every backend. The one
// difference allowed is the SQLite3 driver's: reals come back with 15 significant digits.
TEST_F(TableOperations, EveryColumnTypeComesBackByteForByte) {
    // Six bytes are replaced by six, so the text keeps its 29 characters and opens with the Danish
    // letters in both cases.
    const std::string full30 = std::string(29, '\xE6').replace(0, 6, "\xC6\xD8\xC5\xE6\xF8\xE5");
    const std::string fullMemo = [] {
        std::string t;
        while (t.size() < 699)
            t += "R\xF8"
                 "dkl\xF8ver p\xE5 \xC6r\xF8 \"'; ";
        t.resize(699);
        // A blank at the cut would be trimmed by the write and the memo would come back shorter.
        t.back() = '.';
        return t;
    }();
    const std::vector<ColumnCase> cases = {
        {"Danish text filling its field", M_SORTER, "SOR_TEKST", TextValue(full30)},
        {"quotes and a semicolon", M_SORTER, "SOR_TEKST", TextValue("'); drop table M_SORTER; --\"")},
        {"empty text", M_SORTER, "SOR_TEKST", TextValue("")},
        {"every Windows-1252 character", M_BIMAAL, "BIM_KOMMENTAR", TextValue(EveryWindows1252Character())},
        {"a memo filling its field", M_BIMAAL, "BIM_KOMMENTAR", TextValue(fullMemo)},
        {"the largest integer", M_BIMAAL, "BIM_PCPAFGR", Value(int32_t(2147483647))},
        {"the missing integer", M_SORTER, "SOR_ENHED_ID", Value(MissingInt)},
        {"the smallest integer", M_SORTER, "SOR_ENHED_ID", Value(int32_t(-2147483647 - 1))},
        {"0.1 + 0.2", M_BIMAAL, "BIM_UKRUDT", Value(0.1 + 0.2)},
        {"a 17-digit real", M_BIMAAL, "BIM_UKRUDT", Value(12345678.901234567)},
        {"a third", M_BIMAAL, "BIM_SYGDOMME", Value(1.0 / 3.0)},
        {"negative zero", M_BIMAAL, "BIM_SKADEDYR", Value(-0.0)},
        {"the smallest denormal", M_BIMAAL, "BIM_SKADEDYR", Value(5e-324)},
        {"a large real", M_BIMAAL, "BIM_VAEKSTREG", Value(1.2345678901234567e300)},
        {"the missing real", M_BIMAAL, "BIM_VAEKSTREG", Value(MissingFloat)},
        {"a date", M_BIMAAL, "BIM_NORMTID", Value(TDateRec{2004, 5, 7})},
        {"the missing date", M_BIMAAL, "BIM_NORMTID", Value(MissingDate)},
        {"the last day of a century", M_BIMAAL, "BIM_SLUTTID", Value(TDateRec{2099, 12, 31})},
        {"a leap day", M_SORTER, "SOR_NORMTID", Value(TDateRec{2024, 2, 29})},
        {"a time stamp", M_BIMAAL, "BIM_OPTID", Value(TTimeStampRec{2024, 5, 17, 23, 59, 58, 0})},
        {"the missing time stamp", M_SORTER, "SOR_OPTID", Value(MissingTimestamp)},
        {"a time stamp with milliseconds", M_BIMAAL, "BIM_OPTID",
         Value(TTimeStampRec{2004, 5, 7, 0, 0, 1, 250000000})},
    };
    Create(M_SORTER);
    Create(M_BIMAAL);
    int32_t key = 0;
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.label);
        Record rec = NewRecord(c.table);
        FillMissing(c.table, rec);
        // Single characters kept as stored: PostgreSQL pads an empty one to a blank.
        for (const TColumnDesc& column : Layout(c.table).Columns)
            if (column.Type == TColumnType::Char && column.Trim == TTrimKind::Kept)
                rec[column.Offset] = 'J';
        // Each of the two tables has a number column by which the row is found again.
        const char* keyColumn = c.table == M_SORTER ? "SOR_NORMNR" : "BIM_PCPAFGR";
        ++key;
        // A case that tests the key column itself keeps its own value there, and the row is then
        // found by that value.
        if (std::strcmp(c.column, keyColumn) != 0)
            Put(Field(c.table, rec, keyColumn), key);
        c.put(Field(c.table, rec, c.column));
        // As a fetch leaves it: zero bytes behind each text (the write pads them with blanks).
        Record expected = rec;
        Insert(c.table, rec);
        // Time stamps go out with column size 19: whole seconds.
        for (const TColumnDesc& column : Layout(c.table).Columns)
            if (column.Type == TColumnType::Timestamp)
                Put(expected.data() + column.Offset + offsetof(TTimeStampRec, fraction), uint32_t(0));
        for (const TColumnDesc& column : Layout(c.table).Columns) {
            if (column.Type != TColumnType::Double)
                continue;
            // SQLite keeps a whole real as an integer: negative zero is written as zero everywhere.
            const double written = Get<double>(expected.data() + column.Offset);
            // With 17 digits a double comes back as itself, so the rounding changes the expected
            // value only for the SQLite3 driver's 15.
            Put(expected.data() + column.Offset,
                written == 0 ? 0.0 : RoundToSignificantDigits(written, SQLiteDriver() ? 15 : 17));
        }
        const std::vector<Record> rows =
            SelectAll(c.table, std::string("where ") + keyColumn + " = " +
                                   std::to_string(Get<int32_t>(Field(c.table, rec, keyColumn))));
        ASSERT_EQ(rows.size(), 1u);
        // The first check names the column at fault; the second compares all the bytes, also those
        // behind the texts and between the fields.
        EXPECT_EQ(Difference(c.table, expected, rows[0]), "");
        EXPECT_EQ(std::memcmp(rows[0].data(), expected.data(), expected.size()), 0);
    }
    // A NULL written by another program reads as the marker, the same bytes as a written marker.
    Exec("insert into M_BIMAAL (BIM_PCPAFGR) values (-5)");
    Record expected = NewRecord(M_BIMAAL);
    FillMissing(M_BIMAAL, expected);
    Put(Field(M_BIMAAL, expected, "BIM_PCPAFGR"), int32_t(-5));
    const std::vector<Record> rows = SelectAll(M_BIMAAL, "where BIM_PCPAFGR = -5");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::memcmp(rows[0].data(), expected.data(), expected.size()), 0);
    EXPECT_TRUE(boxes.empty()) << FirstBox();
}

} // namespace
} // namespace kv
