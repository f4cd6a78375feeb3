// The benchmarks' raw baseline does the layer's work: it stores the rows the layer stores and
// fills the records the layer fills, the buffer's among them.
#include "bench/sqlite_baseline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/layer_bench_support.h"
#include "datalayer/odbc/odbc_statement.h"
#include "testing/temp_folder.h"

namespace kv::bench {
namespace {

// Every row of the table as text, each value with its storage class, in rowid order.
std::vector<std::string> StoredRows(const std::filesystem::path& file, const char* table) {
    RawSqlite raw(file);
    sqlite3_stmt* stmt = raw.Prepare(std::string("select * from ") + table + " order by rowid");
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            char number[40];
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                row += "i";
                row += std::to_string(sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                std::snprintf(number, sizeof number, "%.17g", sqlite3_column_double(stmt, i));
                row += std::string("r") + number;
                break;
            case SQLITE_NULL:
                row += "n";
                break;
            default:
                row += "t'" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))) + "'";
                break;
            }
            row += "|";
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

// The field-crop rows written, with the values a plain fill lacks: Windows-1252 letters, blanks
// behind a text, negative zero, a fraction of a second, negative numbers.
std::vector<FieldCropRow> FieldCropRows() {
    std::vector<FieldCropRow> rows(300);
    for (int n = 0; n < static_cast<int>(rows.size()); ++n)
        FillFieldCropRow(n, rows[n]);
    FieldCropRow& odd = rows[7];
    std::strcpy(odd.MAF_STDAFGRREF, "V\xE6g \xC6r\xF8  ");
    std::strcpy(odd.MAF_EJENDOM_ID, "12 ");
    odd.MAF_FORVUDBGDN = -0.0;
    odd.MAF_OPTID.fraction = 123000000;
    odd.MAF_TERMIN = -42;
    odd.MAF_MARKUDB = -1e-300;
    return rows;
}

std::vector<UnitRow> UnitRows() {
    std::vector<UnitRow> rows;
    for (int n = 1; n <= 300; ++n)
        rows.push_back(MakeUnitRow(n));
    std::strcpy(rows[4].ENH_BETEGNELSE, "m\xB3 g\xF8"
                                        "dning");
    return rows;
}

class SqliteBaselineTest : public ::testing::Test {
protected:
    std::filesystem::path LayerFile() const {
        const std::filesystem::path file = folder_ / "layer.mdb";
        if (!std::filesystem::exists(file))
            std::ofstream(file).close(); // the layer's connect string wants an existing file
        return file;
    }
    std::filesystem::path RawFile() const { return folder_ / "raw.mdb"; }

    // The rows written through the layer into its file and by the baseline into its own.
    template <class Record> void WriteBoth(ODBCTableNo table, std::vector<Record> rows) {
        const TTableLayout& layout = *Gen6Catalogue.Layout(table);
        {
            LayerSession session(LayerFile(), false);
            ODBCSTMT stmt(*session.db);
            ASSERT_EQ(stmt.SQLCreateTable(table), SQL_SUCCESS);
            session.AutoCommit(false);
            for (Record row : rows) // the layer pads the texts of the record it writes
                ASSERT_EQ(stmt.SQLInsert(table, &row), SQL_SUCCESS);
            stmt.SQLCommit();
            session.AutoCommit(true);
        }
        RawSqlite raw(RawFile());
        raw.Exec(CreateTableText(layout, TSqlDialect::Other));
        raw.Exec(CreateIndexText(layout));
        RawInsert insert(raw, layout);
        for (const Record& row : rows)
            insert.Row(&row);
        insert.Commit();
    }

    // Every record of the table as the layer selects it from the file, and as the baseline does.
    template <class Record>
    void SelectBoth(ODBCTableNo table, const std::filesystem::path& file, std::vector<Record>& layer,
                    std::vector<Record>& raw) {
        LayerSession session(file, false);
        ODBCSTMT stmt(*session.db);
        Record rec;
        for (stmt.SQLSelect(table, &rec, ""); stmt.Succeeded(); stmt.SQLFetch())
            layer.push_back(rec);
        RawSqlite sqlite(file);
        raw = RawLoad<Record>(sqlite, *Gen6Catalogue.Layout(table), 0);
    }

    kvtest::TempFolder folder_{"kv_sqlite_baseline_test_"};
};

TEST_F(SqliteBaselineTest, StoresTheRowsTheLayerStores) {
    WriteBoth(M_MARKAFGR, FieldCropRows());
    WriteBoth(M_ENHEDER, UnitRows());
    for (const char* table : {"M_MARKAFGR", "M_ENHEDER"}) {
        const std::vector<std::string> layer = StoredRows(LayerFile(), table);
        EXPECT_EQ(layer.size(), 300u) << table;
        EXPECT_EQ(StoredRows(RawFile(), table), layer) << table;
    }
}

// Byte for byte, on the layer's rows and on what another program may leave: NULLs, zeros, texts
// with blanks behind them or longer than their field, a blank single character, UTF-8 outside
// ASCII.
TEST_F(SqliteBaselineTest, FillsTheRecordsTheLayerFills) {
    WriteBoth(M_MARKAFGR, FieldCropRows());
    RawSqlite(LayerFile())
        .Exec("update M_MARKAFGR set MAF_TERMIN = NULL, MAF_FORVUDBGDN = NULL, MAF_OPTID = NULL, "
              "MAF_KONSTSTADIEDATO = NULL, MAF_REDIGERETAF = NULL where MAF_ID % 3 = 0;"
              "update M_MARKAFGR set MAF_HOSTAAR = 0, MAF_MARKUDB = 0.0, MAF_STDAFGRREF = 'Ærø kål  ' "
              "where MAF_ID % 5 = 1;"
              "update M_MARKAFGR set MAF_EJENDOM_ID = '123456789012' where MAF_ID % 7 = 2;"
              "update M_MARKAFGR set MAF_NABOBYG = ' ', MAF_OMPLOJET = NULL where MAF_ID % 4 = 3");
    std::vector<FieldCropRow> layer, raw;
    SelectBoth(M_MARKAFGR, LayerFile(), layer, raw);
    ASSERT_EQ(layer.size(), 300u);
    ASSERT_EQ(raw.size(), layer.size());
    for (size_t i = 0; i < layer.size(); ++i)
        EXPECT_EQ(std::memcmp(&layer[i], &raw[i], sizeof(FieldCropRow)), 0) << "row " << i;
}

TEST_F(SqliteBaselineTest, LoadsAndFindsTheBuffersRecords) {
    WriteBoth(M_ENHEDER, UnitRows());
    LayerSession session(RawFile(), false);
    UnitsBuffer buffer(&session.db, session.layer);
    RawSqlite sqlite(RawFile());
    const std::vector<UnitRow> raw = RawLoad<UnitRow>(sqlite, *Gen6Catalogue.Layout(M_ENHEDER), 300);
    ASSERT_EQ(buffer.RecCount(), 300);
    ASSERT_EQ(raw.size(), 300u);
    for (int i = 1; i <= buffer.RecCount(); ++i) {
        UnitRow rec;
        buffer.GetRec(&rec, i);
        EXPECT_EQ(std::memcmp(&rec, &raw[static_cast<size_t>(i - 1)], sizeof rec), 0) << "record " << i;
    }
    sqlite3_stmt* stmt = sqlite.Prepare("select * from M_ENHEDER where ENH_ID = ?");
    for (int32_t key : {1, 5, 150, 300}) {
        UnitRow found{};
        found.ENH_ID = key;
        int32_t index = 0;
        ASSERT_FALSE(buffer.Find(&found, index)) << key; // Find answers false when it found the key
        sqlite3_bind_int(stmt, 1, key);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        UnitRow looked{};
        ReadRecord(stmt, *Gen6Catalogue.Layout(M_ENHEDER), &looked);
        sqlite3_reset(stmt);
        EXPECT_EQ(std::memcmp(&found, &looked, sizeof found), 0) << key;
    }
    sqlite3_finalize(stmt);
}

} // namespace
} // namespace kv::bench
