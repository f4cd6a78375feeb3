// 100 000 rows of M_MARKAFGR (generation 6; "--scale=10" for ten times as many) inserted and then
// selected through the ODBC layer and through the raw sqlite3 C API (bench/sqlite_baseline.h),
// each on a fresh SQLite file of the same kind, and the ratios.
//
// Both sides fill and read the same record struct and store the same rows. Inserts run in one
// transaction on both sides (the layer's connection has its auto-commit switched off for the run,
// through the driver manager's binding), since a commit a row would measure the disk. The layer
// is timed on its own SQLite connection (the suite's default) and, beside it, through unixODBC
// and the SQLite3 driver (the SQLiteThroughODBC setting): there with the suite's connect string,
// which asks for StepAPI=0 (the result read whole into memory at execute), and with StepAPI=1
// (rows stepped). The direct layer and the raw side run by turns in one process, twenty-five
// rounds each, and their ratio is the median of the rounds' processor-time ratios, which holds still on
// a loaded machine.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "bench/layer_bench_support.h"
#include "bench/sqlite_baseline.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/sqlite_backend_result.h"

namespace kv {
namespace {

int Rows = 100000;        // times the scale
// Of each side of an interleaved pair: a round of a select is a third of a second, and on a
// loaded machine the rounds differ by half; the median of fifteen still moved by a tenth between
// runs of the same code, twenty-five hold it to a few hundredths.
constexpr int Rounds = 25;
using Row = bench::FieldCropRow;
using bench::LayerSession;

const TTableLayout& Layout() {
    return *bench::Gen6Catalogue.Layout(M_MARKAFGR);
}

const bench::BenchFolder& Folder() {
    static const bench::BenchFolder folder("kv_odbc_bench_");
    return folder;
}

// The two files: the layer's and the raw API's; with NULLs, a pair of their own whose rows have
// a fifth of their values NULL, as another program may leave them.
std::filesystem::path LayerFile(bool nulls = false) {
    static const std::filesystem::path files[2] = {Folder().File("markdb.mdb"), Folder().File("markdb_nulls.mdb")};
    const std::filesystem::path& file = files[nulls ? 1 : 0];
    if (!std::filesystem::exists(file))
        std::ofstream(file).close(); // the layer's connect string wants an existing file
    return file;
}
std::filesystem::path RawFile(bool nulls = false) {
    return Folder().File(nulls ? "raw_nulls.mdb" : "raw.mdb");
}

std::string LayerConnectString(bool stepped = false, bool nulls = false) {
    std::string text = SQLiteConnectString(LayerFile(nulls));
    if (stepped)
        text.replace(text.find(";StepAPI=0"), 10, ";StepAPI=1");
    return text;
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
        bench::FillFieldCropRow(n, row);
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
void InsertRowsThroughSqlite(bench::RawSqlite& raw) {
    const TTableLayout& layout = Layout();
    raw.Exec(std::string("drop table if exists ") + layout.Name);
    raw.Exec(CreateTableText(layout, TSqlDialect::Other));
    raw.Exec(CreateIndexText(layout));
    Row row;
    bench::RawInsert insert(raw, layout);
    for (int n = 0; n < Rows; ++n) {
        bench::FillFieldCropRow(n, row);
        insert.Row(&row);
    }
    insert.Commit();
}

// Whether the file holds the table with every row, as an insert benchmark leaves it.
bool HoldsTheTable(const std::filesystem::path& file) {
    bench::RawSqlite raw(file);
    sqlite3_stmt* count = nullptr;
    const std::string sql = std::string("select count(*) from ") + Layout().Name;
    if (sqlite3_prepare_v2(raw.Db(), sql.c_str(), -1, &count, nullptr) != SQLITE_OK)
        return false;
    const bool whole = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) == Rows;
    sqlite3_finalize(count);
    return whole;
}

// The table a select reads, in both of its files, made here (not timed) unless it is there; the
// rows the raw insert writes are the layer's (bench.SqliteBaseline). With NULLs, each column is
// NULL in a fifth of the rows, a different fifth for each column.
void MakeTables(bool nulls) {
    for (const std::filesystem::path& file : {LayerFile(nulls), RawFile(nulls)}) {
        if (HoldsTheTable(file))
            continue;
        bench::RawSqlite raw(file);
        InsertRowsThroughSqlite(raw);
        if (!nulls)
            continue;
        raw.Exec("begin");
        const TTableLayout& layout = Layout();
        for (size_t i = 0; i < layout.Columns.size(); ++i)
            raw.Exec(std::string("update ") + layout.Name + " set " + layout.Columns[i].Name + " = NULL where (rowid + " +
                     std::to_string(i) + ") % 5 = 0");
        raw.Exec("commit");
    }
}

// The direct layer's insert and the raw insert by turns.
void InsertInterleaved(benchmark::State& state) {
    LayerSession session(LayerConnectString(), false);
    bench::RawSqlite raw(RawFile());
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

// How the layer's select is run: a loop of SQLFetch after SQLSelect (the direct layer reads the
// whole result at execute, so that no read lock outlasts it), that loop in a transaction
// (auto-commit off: each row is stepped from the file as it is fetched), or SQLSelectEach (each
// row stepped as it is fetched, the file let go of when the loop ends).
enum class TSelectWay { Fetched, InATransaction, SelectEach };

// One pass of the layer's select over the whole table; false when it read a wrong number of rows.
bool SelectRowsThroughLayer(LayerSession& session, TSelectWay way = TSelectWay::Fetched) {
    Row row;
    ODBCSTMT stmt(*session.db);
    int64_t sum = 0;
    int rows = 0;
    const auto count = [&] {
        sum += row.MAF_ID;
        ++rows;
        return true;
    };
    if (way == TSelectWay::SelectEach) {
        stmt.SQLSelectEach(M_MARKAFGR, &row, "", count);
    } else {
        if (way == TSelectWay::InATransaction)
            session.AutoCommit(false);
        for (stmt.SQLSelect(M_MARKAFGR, &row, ""); stmt.Succeeded(); stmt.SQLFetch())
            count();
        if (way == TSelectWay::InATransaction)
            session.AutoCommit(true);
    }
    benchmark::DoNotOptimize(sum);
    return rows == Rows;
}

void SelectThroughLayer(benchmark::State& state, bool throughDriver, bool stepped) {
    MakeTables(false);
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

// One pass of the raw select into the same record struct; false when it read a wrong number of rows.
bool SelectRowsThroughSqlite(bench::RawSqlite& raw) {
    Row row;
    int64_t sum = 0;
    int rows = 0;
    bench::RawSelect select(raw, Layout());
    for (std::memset(&row, 0, sizeof row); select.Next(&row); std::memset(&row, 0, sizeof row)) {
        sum += row.MAF_ID;
        ++rows;
    }
    benchmark::DoNotOptimize(sum);
    return rows == Rows;
}

// The raw code's way to what a select left open must do, leave no read lock behind its execute:
// every row read into records at once, then each one copied into the caller's record as it is
// asked for. The records' memory is kept from the last pass, whatever its size, as the best raw
// code would keep it (the layer keeps no more than TSQLiteResult::SpareKept of its own).
bool SelectWholeThroughSqlite(bench::RawSqlite& raw, std::vector<Row>& whole) {
    bench::RawLoadInto(raw, Layout(), whole);
    Row row;
    int64_t sum = 0;
    int rows = 0;
    for (const Row& next : whole) {
        std::memcpy(&row, &next, sizeof row);
        benchmark::DoNotOptimize(row);
        sum += row.MAF_ID;
        ++rows;
    }
    benchmark::DoNotOptimize(sum);
    return rows == Rows;
}

// The layer's way and the raw code it is held against, on the rows as the layer writes them or
// with a fifth of the values NULL.
struct TSelectPair {
    TSelectWay way;
    const char* layer;
    const char* raw;
    bool nulls;
};

const TSelectPair SelectPairs[] = {
    {TSelectWay::Fetched, "select, layer (direct)", "select, sqlite3", false},
    {TSelectWay::InATransaction, "select, layer (direct, in a transaction)", "select, sqlite3", false},
    {TSelectWay::SelectEach, "select, layer (direct, SQLSelectEach)", "select, sqlite3", false},
    {TSelectWay::Fetched, "select left open, layer (direct)", "select read whole first, sqlite3", false},
    {TSelectWay::InATransaction, "20 % NULL: select, layer (direct, in a transaction)", "20 % NULL: select, sqlite3",
     true},
    {TSelectWay::Fetched, "20 % NULL: select left open, layer (direct)",
     "20 % NULL: select read whole first, sqlite3", true},
};

// The process's resident memory now, in bytes (0 where /proc cannot tell).
size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The resident memory after the last select left open, its statement freed and the raw side's
// records given back.
size_t& ResidentAfterSelect() {
    static size_t bytes = 0;
    return bytes;
}

// The direct layer's select and the raw select by turns.
void SelectInterleaved(benchmark::State& state, const TSelectPair& pair) {
    MakeTables(pair.nulls);
    LayerSession session(LayerConnectString(false, pair.nulls), false);
    bench::RawSqlite raw(RawFile(pair.nulls));
    const bool whole = std::string_view(pair.raw).find("whole") != std::string_view::npos;
    std::vector<Row> wholeRows;
    for (auto _ : state)
        bench::Interleave(
            Rounds,
            [&] {
                bench::BestTimer timer(pair.raw);
                if (!(whole ? SelectWholeThroughSqlite(raw, wholeRows) : SelectRowsThroughSqlite(raw)))
                    state.SkipWithError("sqlite3 read a wrong number of rows");
            },
            [&] {
                bench::BestTimer timer(pair.layer);
                if (!SelectRowsThroughLayer(session, pair.way))
                    state.SkipWithError("the layer read a wrong number of rows");
            },
            {{pair.layer, pair.raw}});
    state.SetItemsProcessed(state.iterations() * Rounds * Rows * 2);
    if (whole) {
        wholeRows = std::vector<Row>();
        ResidentAfterSelect() = ResidentBytes();
    }
}

void PrintRatio(const std::string& layer, const std::string& raw) {
    const double l = bench::BestTimes()[layer];
    const double r = bench::BestTimes()[raw];
    const double lc = bench::BestCpuTimes()[layer];
    const double rc = bench::BestCpuTimes()[raw];
    const std::string rounds = bench::RatioText(layer);
    if (lc > 0 && rc > 0 && !rounds.empty())
        std::printf("%-42s %9.1f ms   %-16s %9.1f ms   ratio %s\n", layer.c_str(), lc * 1000,
                    raw.c_str(), rc * 1000, rounds.c_str());
    else if (lc > 0 && rc > 0)
        std::printf("%-42s %9.1f ms   %-16s %9.1f ms   ratio %.2f (processor time)\n", layer.c_str(),
                    lc * 1000, raw.c_str(), rc * 1000, lc / rc);
    if (l > 0 && r > 0)
        std::printf("%-42s %9.1f ms   %-16s %9.1f ms   ratio %.2f (best wall time)\n", layer.c_str(),
                    l * 1000, raw.c_str(), r * 1000, l / r);
}

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    using namespace kv;
    Rows = static_cast<int>(Rows * bench::TakeScale(argc, argv));
    // Each insert ends with the table of Rows rows that the selects then read.
    benchmark::RegisterBenchmark("InsertThroughLayerSQLite3Driver", InsertThroughLayer, true)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("InsertInterleaved", InsertInterleaved)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    const char* selectNames[] = {"SelectInterleaved",         "SelectInTransactionInterleaved",
                                 "SelectEachInterleaved",     "SelectLeftOpenInterleaved",
                                 "SelectWithNullsInTransactionInterleaved", "SelectLeftOpenWithNullsInterleaved"};
    for (size_t i = 0; i < std::size(SelectPairs); ++i)
        benchmark::RegisterBenchmark(selectNames[i], SelectInterleaved, SelectPairs[i])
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
    for (const TSelectPair& pair : SelectPairs)
        PrintRatio(pair.layer, pair.raw);
    PrintRatio("select, layer (SQLite3 driver)", "select, sqlite3");
    PrintRatio("select, layer (SQLite3 driver, StepAPI=1)", "select, sqlite3");
    if (ResidentAfterSelect() > 0)
        std::printf("resident after the select left open: %.0f MB (a result's memory kept: at most %zu MB)\n",
                    ResidentAfterSelect() / 1e6, TSQLiteResult::SpareKept >> 20);
    return 0;
}
