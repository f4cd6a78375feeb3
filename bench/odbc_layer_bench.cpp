// 100 000 rows of M_MARKAFGR (generation 6) inserted and then selected through the ODBC layer and
// through the raw sqlite3 C API, each on a fresh SQLite file of the same kind, and the ratios.
//
// Both sides fill and read the same record struct. Inserts run in one transaction on both sides
// (the layer's connection has its auto-commit switched off for the run, through the driver
// manager's binding), since a commit a row would measure the disk. The layer is timed on its own
// SQLite connection (the suite's default) and, beside it, through unixODBC and the SQLite3 driver
// (the SQLiteThroughODBC setting): there with the suite's connect string, which asks for StepAPI=0
// (the result read whole into memory at execute), and with StepAPI=1 (rows stepped). The direct
// layer and the raw side run by turns in one process, five rounds each, and their ratio is the
// median of the rounds' processor-time ratios, which holds still on a loaded machine.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_driver_manager.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_statement.h"

namespace kv {
namespace {

constexpr int Rows = 100000;
constexpr int Rounds = 5; // of each side of an interleaved pair
constexpr TCatalogueGeneration Catalogue{TSchemaGeneration::Gen6};
using Row = gen6::TRec_M_MARKAFGR;

const TTableLayout& Layout() {
    return *Catalogue.Layout(M_MARKAFGR);
}

// The two files: the layer's and the raw API's.
std::filesystem::path LayerFile() {
    static const bench::BenchFolder folder("kv_odbc_bench_");
    static const std::filesystem::path file = [] {
        const std::filesystem::path f = folder.File("markdb.mdb");
        std::ofstream(f).close(); // the layer's connect string wants an existing file
        return f;
    }();
    return file;
}
std::filesystem::path RawFile() {
    return LayerFile().parent_path() / "raw.mdb";
}

template <class T> void Put(char* field, const T& value) {
    std::memcpy(field, &value, sizeof value);
}

// Row n: numbers from n, ASCII texts of about half their width, a date and a time stamp.
void Fill(int n, Row& row) {
    char* rec = reinterpret_cast<char*>(&row);
    std::memset(rec, 0, sizeof row);
    for (size_t i = 0; i < Layout().Columns.size(); ++i) {
        const TColumnDesc& c = Layout().Columns[i];
        char* field = rec + c.Offset;
        switch (c.Type) {
        case TColumnType::Integer:
            Put(field, int32_t(n * 7 + static_cast<int>(i)));
            break;
        case TColumnType::Double:
            Put(field, n / 7.0 + static_cast<double>(i));
            break;
        case TColumnType::Date:
            Put(field, TDateRec{int16_t(2000 + n % 20), uint16_t(1 + n % 12), uint16_t(1 + n % 28)});
            break;
        case TColumnType::Timestamp:
            Put(field, TTimeStampRec{2004, 5, 7, uint16_t(n % 24), uint16_t(n % 60), uint16_t(i % 60), 0});
            break;
        case TColumnType::Char:
        case TColumnType::Memo:
            if (c.Trim == TTrimKind::Kept) {
                field[0] = "JN"[n % 2];
            } else {
                std::string text = "M";
                text.append(std::to_string(n)).append("-").append(std::to_string(i)).append("-Kolding");
                std::memcpy(field, text.data(), std::min<size_t>(text.size(), std::max(1, c.Width / 2 + 1)));
            }
            break;
        }
    }
}

// The layer: a connection of its own copy of the layer state on the file.
struct LayerSession {
    LayerSession(const std::string& connectString, bool throughDriver) {
        layer.Catalogue = Catalogue;
        layer.SQLiteThroughODBC = [throughDriver] { return throughDriver; };
        layer.GetODBCConnectString = [connectString](const std::string&, const std::string&,
                                                     const std::string&) {
            return std::optional<std::string>(connectString);
        };
        db = std::make_unique<ODBCdbCl>("markdb", "admin", "", layer);
        if (!db->Succeeded() || db->SQLiteDirect() == throughDriver)
            throw std::runtime_error("the layer cannot open " + connectString);
    }
    void AutoCommit(bool on) {
        layer.ODBC().SQLSetConnectOption(db->ConnectionHandle(), SQLUSMALLINT(SQL_AUTOCOMMIT),
                                         SQLULEN(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF));
    }
    TODBCLayer layer;
    std::unique_ptr<ODBCdbCl> db;
};

std::string LayerConnectString(bool stepped = false) {
    std::string text = SQLiteConnectString(LayerFile());
    if (stepped)
        text.replace(text.find(";StepAPI=0"), 10, ";StepAPI=1");
    return text;
}

// The raw side: the same kind of file, opened and written by the C API.
struct RawSession {
    RawSession() {
        if (sqlite3_open_v2(RawFile().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("sqlite3_open_v2");
        Exec("PRAGMA journal_mode=DELETE");
        sqlite3_busy_timeout(db, 10000);
    }
    ~RawSession() { sqlite3_close(db); }
    void Exec(const std::string& sql) {
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    sqlite3* db = nullptr;
};

std::string DateText(const TDateRec& d) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", d.year, d.month, d.day);
    return text;
}

std::string TimestampText(const TTimeStampRec& t) {
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

template <class T> T Get(const char* field) {
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

const char* PathName(bool throughDriver) {
    return throughDriver ? "SQLite3 driver" : "direct";
}

// One pass of the layer's insert: the table dropped, created and filled in one transaction.
void InsertRowsThroughLayer(LayerSession& session) {
    Row row;
    ODBCSTMT stmt(*session.db);
    // Dropped with both switches off, as every caller drops before it creates.
    SetRaiseODBCErrors(false, session.layer);
    SetShowODBCErrors(false, session.layer);
    stmt.SQLDropTable(M_MARKAFGR);
    SetShowODBCErrors(true, session.layer);
    SetRaiseODBCErrors(true, session.layer);
    stmt.SQLCreateTable(M_MARKAFGR);
    session.AutoCommit(false);
    for (int n = 0; n < Rows; ++n) {
        Fill(n, row);
        stmt.SQLInsert(M_MARKAFGR, &row);
    }
    stmt.SQLCommit();
    session.AutoCommit(true);
}

void InsertThroughLayer(benchmark::State& state, bool throughDriver) {
    LayerSession session(LayerConnectString(), throughDriver);
    const std::string name = std::string("insert, layer (") + PathName(throughDriver) + ")";
    for (auto _ : state) {
        bench::BestTimer timer(name.c_str());
        InsertRowsThroughLayer(session);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// One pass of the raw insert: the same table dropped, created and filled by one prepared insert
// in one transaction.
void InsertRowsThroughSqlite(RawSession& raw) {
    const TTableLayout& layout = Layout();
    std::string insert = std::string("insert into ") + layout.Name + " values (";
    for (size_t i = 0; i < layout.Columns.size(); ++i)
        insert += i == 0 ? "?" : ",?";
    insert += ")";
    Row row;
    const char* rec = reinterpret_cast<const char*>(&row);
    raw.Exec(std::string("drop table if exists ") + layout.Name);
    raw.Exec(CreateTableText(layout, TSqlDialect::Other));
    raw.Exec(CreateIndexText(layout));
    raw.Exec("begin");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw.db, insert.c_str(), -1, &stmt, nullptr);
    for (int n = 0; n < Rows; ++n) {
        Fill(n, row);
        for (size_t i = 0; i < layout.Columns.size(); ++i) {
            const TColumnDesc& c = layout.Columns[i];
            const char* field = rec + c.Offset;
            const int p = static_cast<int>(i) + 1;
            switch (c.Type) {
            case TColumnType::Integer:
                sqlite3_bind_int(stmt, p, Get<int32_t>(field));
                break;
            case TColumnType::Double:
                sqlite3_bind_double(stmt, p, Get<double>(field));
                break;
            case TColumnType::Date:
                sqlite3_bind_text(stmt, p, DateText(Get<TDateRec>(field)).c_str(), -1, SQLITE_TRANSIENT);
                break;
            case TColumnType::Timestamp:
                sqlite3_bind_text(stmt, p, TimestampText(Get<TTimeStampRec>(field)).c_str(), -1,
                                  SQLITE_TRANSIENT);
                break;
            case TColumnType::Char:
            case TColumnType::Memo:
                sqlite3_bind_text(stmt, p, field, -1, SQLITE_STATIC);
                break;
            }
        }
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    raw.Exec("commit");
}

// The direct layer's insert and the raw insert by turns, five rounds each.
void InsertInterleaved(benchmark::State& state) {
    LayerSession session(LayerConnectString(), false);
    RawSession raw;
    for (auto _ : state)
        bench::Interleave(
            Rounds,
            [&] {
                bench::BestTimer timer("insert, sqlite3");
                InsertRowsThroughSqlite(raw);
            },
            [&] {
                bench::BestTimer timer("insert, layer (direct)");
                InsertRowsThroughLayer(session);
            },
            {{"insert, layer (direct)", "insert, sqlite3"}});
    state.SetItemsProcessed(state.iterations() * Rounds * Rows * 2);
}

// One pass of the layer's select over the whole table; false when it read a wrong number of rows.
bool SelectRowsThroughLayer(LayerSession& session) {
    Row row;
    ODBCSTMT stmt(*session.db);
    int64_t sum = 0;
    int rows = 0;
    for (stmt.SQLSelect(M_MARKAFGR, &row, ""); stmt.Succeeded(); stmt.SQLFetch()) {
        sum += row.MAF_ID;
        ++rows;
    }
    benchmark::DoNotOptimize(sum);
    return rows == Rows;
}

void SelectThroughLayer(benchmark::State& state, bool throughDriver, bool stepped) {
    LayerSession session(LayerConnectString(stepped), throughDriver);
    const std::string name =
        std::string("select, layer (") + PathName(throughDriver) + (stepped ? ", StepAPI=1" : "") + ")";
    for (auto _ : state) {
        bench::BestTimer timer(name.c_str());
        if (!SelectRowsThroughLayer(session))
            state.SkipWithError("the layer read a wrong number of rows");
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// Reads a "yyyy-mm-dd[ hh:mm:ss[.fff]]" text as the driver writes dates and time stamps.
void ParseDateTime(const unsigned char* text, TTimeStampRec& t) {
    unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::sscanf(reinterpret_cast<const char*>(text), "%u-%u-%u %u:%u:%u", &y, &mo, &d, &h, &mi, &s);
    t = TTimeStampRec{int16_t(y), uint16_t(mo), uint16_t(d), uint16_t(h), uint16_t(mi), uint16_t(s), 0};
}

// One pass of the raw select into the same record struct; false when it read a wrong number of rows.
bool SelectRowsThroughSqlite(RawSession& raw) {
    const TTableLayout& layout = Layout();
    Row row;
    char* rec = reinterpret_cast<char*>(&row);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw.db, (std::string("select * from ") + layout.Name).c_str(), -1, &stmt, nullptr);
    int64_t sum = 0;
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::memset(rec, 0, sizeof row);
        for (size_t i = 0; i < layout.Columns.size(); ++i) {
            const TColumnDesc& c = layout.Columns[i];
            char* field = rec + c.Offset;
            const int col = static_cast<int>(i);
            const bool null = sqlite3_column_type(stmt, col) == SQLITE_NULL;
            switch (c.Type) {
            case TColumnType::Integer:
                Put(field, null ? MissingInt : sqlite3_column_int(stmt, col));
                break;
            case TColumnType::Double:
                Put(field, null ? MissingFloat : sqlite3_column_double(stmt, col));
                break;
            case TColumnType::Date:
            case TColumnType::Timestamp: {
                TTimeStampRec t = MissingTimestamp;
                if (!null)
                    ParseDateTime(sqlite3_column_text(stmt, col), t);
                if (c.Type == TColumnType::Date)
                    Put(field, TDateRec{t.year, t.month, t.day});
                else
                    Put(field, t);
                break;
            }
            case TColumnType::Char:
            case TColumnType::Memo: {
                const unsigned char* text = sqlite3_column_text(stmt, col);
                size_t length =
                    std::min<size_t>(static_cast<size_t>(sqlite3_column_bytes(stmt, col)), c.Width);
                if (text != nullptr)
                    std::memcpy(field, text, length);
                while (c.Trim == TTrimKind::Trimmed && length > 0 && field[length - 1] == ' ')
                    field[--length] = 0;
                break;
            }
            }
        }
        sum += row.MAF_ID;
        ++rows;
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
    return rows == Rows;
}

// The direct layer's select and the raw select by turns, five rounds each.
void SelectInterleaved(benchmark::State& state) {
    LayerSession session(LayerConnectString(), false);
    RawSession raw;
    for (auto _ : state)
        bench::Interleave(
            Rounds,
            [&] {
                bench::BestTimer timer("select, sqlite3");
                if (!SelectRowsThroughSqlite(raw))
                    state.SkipWithError("sqlite3 read a wrong number of rows");
            },
            [&] {
                bench::BestTimer timer("select, layer (direct)");
                if (!SelectRowsThroughLayer(session))
                    state.SkipWithError("the layer read a wrong number of rows");
            },
            {{"select, layer (direct)", "select, sqlite3"}});
    state.SetItemsProcessed(state.iterations() * Rounds * Rows * 2);
}

void PrintRatio(const std::string& layer, const std::string& raw) {
    const double l = bench::BestTimes()[layer];
    const double r = bench::BestTimes()[raw];
    const double lc = bench::BestCpuTimes()[layer];
    const double rc = bench::BestCpuTimes()[raw];
    const double median = bench::MedianRatio(layer);
    if (lc > 0 && rc > 0 && median > 0)
        std::printf("%-42s %9.1f ms   %-16s %9.1f ms   ratio %.2f (processor time, median of %zu rounds)\n",
                    layer.c_str(), lc * 1000, raw.c_str(), rc * 1000, median,
                    bench::RoundRatios()[layer].size());
    else if (lc > 0 && rc > 0)
        std::printf("%-42s %9.1f ms   %-16s %9.1f ms   ratio %.2f (processor time)\n", layer.c_str(),
                    lc * 1000, raw.c_str(), rc * 1000, lc / rc);
    if (l > 0 && r > 0)
        std::printf("%-42s %9.1f ms   %-16s %9.1f ms   ratio %.2f\n", layer.c_str(), l * 1000, raw.c_str(),
                    r * 1000, l / r);
}

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    using namespace kv;
    // Each insert ends with the table of Rows rows that the selects then read.
    benchmark::RegisterBenchmark("InsertThroughLayerSQLite3Driver", InsertThroughLayer, true)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("InsertInterleaved", InsertInterleaved)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SelectInterleaved", SelectInterleaved)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SelectThroughLayerSQLite3Driver", SelectThroughLayer, true, false)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SelectThroughLayerSQLite3DriverStepped", SelectThroughLayer, true, true)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%d rows of M_MARKAFGR (generation 6), best of the iterations:\n", Rows);
    PrintRatio("insert, layer (direct)", "insert, sqlite3");
    PrintRatio("insert, layer (SQLite3 driver)", "insert, sqlite3");
    PrintRatio("select, layer (direct)", "select, sqlite3");
    PrintRatio("select, layer (SQLite3 driver)", "select, sqlite3");
    PrintRatio("select, layer (SQLite3 driver, StepAPI=1)", "select, sqlite3");
    return 0;
}
