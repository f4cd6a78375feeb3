// The converter tests' base folder: a CONFIG.INI whose data sources name databases that kvschema
// makes in an old generation, rows written through that generation's records, a step run
// through kvhost as the conversion program runs it, and the layouts compared afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "platform/code_page.h"
#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace kv::upg::test {

namespace fs = std::filesystem;

// Column names and declared types in table order, per table.
using TLayouts = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// A record's text field set to the Windows-1252 bytes of utf8, cut to its width.
template <size_t N> void SetText(char (&field)[N], const std::string& utf8) {
    const std::string bytes = Utf8ToCp1252(utf8);
    std::fill(field, field + N, '\0');
    std::copy_n(bytes.begin(), std::min(bytes.size(), N - 1), field);
}
// A record's text field as UTF-8.
inline std::string Text(const char* field) {
    return Cp1252ToUtf8(field);
}

// Writes the file's bytes as they stand.
void WriteFile(const fs::path& file, const std::string& bytes);

struct TUpgRun {
    bool Ok = false;
    int32_t Code = -1;
    std::string Text; // GetLastError's text
    kvtest::ChildResult Child;
};

// The converter library of the step (15 for upg15.so).
fs::path ConverterLibrary(int step);

// On SQLite files; in the build with KV_UPG_TEST_POSTGRES, on schemas of the PostgreSQL server of
// KORVANE_PG_CONNECT (skipped without one).
class ConverterTest : public ::testing::Test {
protected:
    static bool Postgres();

    void SetUp() override;
    void TearDown() override;

    // The database of the data source ("markdb", "impexp", "m_norm") made by kvschema in the
    // generation; version re-stamps it (15 for a generation-1 property database).
    void MakeDatabase(const std::string& dsn, TSchemaGeneration gen, std::optional<int32_t> version = {});
    fs::path File(const std::string& dsn) const { return root_ / "base" / (dsn + ".mdb"); }
    // Rewrites CONFIG.INI; connectStrings replaces the data sources' entries (dsn → text).
    void WriteConfig(const std::map<std::string, std::string>& connectStrings = {});

    // kvhost upg <library> run <dbType> <initials>, with env added to the child's environment.
    TUpgRun Run(int step, int32_t dbType, const std::string& initials = "ABC",
                const std::vector<std::pair<std::string, std::string>>& env = {},
                const std::vector<std::string>& extraArgs = {});

    // A connection of the test's own layer to the data source, with that generation's records.
    ODBCdbCl& Connect(const std::string& dsn, TSchemaGeneration gen);
    template <class Rec>
    void Insert(const std::string& dsn, TSchemaGeneration gen, ODBCTableNo table, Rec& rec) {
        ODBCSTMT stmt(Connect(dsn, gen));
        stmt.SQLInsert(table, &rec);
        ASSERT_TRUE(stmt.Succeeded()) << ODBCTableNames[table];
    }
    template <class Rec>
    std::vector<Rec> Rows(const std::string& dsn, TSchemaGeneration gen, ODBCTableNo table,
                          const std::string& where = "") {
        std::vector<Rec> rows;
        Rec rec{};
        ODBCSTMT stmt(Connect(dsn, gen));
        stmt.SQLSelect(table, &rec, where);
        EXPECT_TRUE(stmt.Succeeded() || stmt.LastReturnCode() == 100) << ODBCTableNames[table];
        while (stmt.Succeeded()) {
            rows.push_back(rec);
            stmt.SQLFetch();
        }
        return rows;
    }
    void Disconnect();
    // A generation-1 sub-field year of harvest year 2002, reported ('J').
    void SubFieldYear(const std::string& dsn, int32_t id, const std::string& okoTilskud, int32_t orgn2);
    // A manure event of the member (the record of every generation), every other column missing.
    static TRec_M_HUSDYRGDNHAEND ManureEventRow(TSchemaGeneration gen, int32_t id, int32_t type,
                                                int32_t year);

    // Plain SQL: on the SQLite file outside the layer, on PostgreSQL through the test's layer.
    void Sql(const std::string& dsn, const std::string& sql);
    std::vector<std::string> Column(const std::string& dsn, const std::string& sql);
    TLayouts Layouts(const std::string& dsn);
    // The layouts of a new database of the kind in the generation.
    TLayouts FreshLayouts(const std::string& kind, TSchemaGeneration gen);
    // The file's bytes.
    std::string Bytes(const std::string& dsn) const;

    // A column a step adds, with the default its statement names, as an SQL literal.
    struct TAddedColumn {
        const char* Table;
        const char* Column;
        const char* Default;
    };
    // Before the step: a row of nothing but defaults in each table of the columns.
    void PlantEmptyRows(const std::string& dsn, const std::vector<TAddedColumn>& columns);
    // After it: each added column holds its default in that row.
    void ExpectDefaults(const std::string& dsn, const std::vector<TAddedColumn>& columns);

    // After a step: every touched table equals the fresh one; every other table kept its
    // layout and, unless listed as an expected difference, equals the fresh one too.
    static void ExpectLayouts(const TLayouts& before, const TLayouts& after, const TLayouts& fresh,
                              const std::set<std::string>& touched,
                              const std::set<std::string>& expectedDifferences);

    kvtest::TempFolder temp_{"kv_upg_"};
    const fs::path root_ = temp_.Path();
    // The field module's folder (CONFIG.INI [MODULER] Zuzi).
    const fs::path module_ = root_ / "mark";

private:
    void SetEnv(const std::string& name, const std::string& value);

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    TODBCLayer layer_;
    std::map<std::string, std::string> connectStrings_;
    std::vector<std::string> schemas_;
    std::string server_;
    // PostgreSQL: a fresh schema made like kvschema makes a file.
    void MakeSchema(const std::string& kind, TSchemaGeneration gen, const std::string& key);
    TLayouts SchemaLayouts(const std::string& key);
    std::map<std::string, std::unique_ptr<ODBCdbCl>> connections_;
};

} // namespace kv::upg::test
