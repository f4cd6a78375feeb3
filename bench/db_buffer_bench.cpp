// 100 000 rows of M_ENHEDER (generation 6; "--scale=10" for ten times as many) loaded into a table
// buffer and looked up as many times by key, beside the raw sqlite3 C API doing the same on the
// same SQLite file (bench/sqlite_baseline.h), and the ratios.
//
// The buffer's look-up is Find by the table's key ENH_ID (the units table's own look-up), answered
// from the buffer's key index, built on the first look-up (timed with the look-ups). The raw side
// reads the rows into a vector of the same record struct, reserved for them, and looks each key
// up with one prepared select through the table's index, in one read transaction. The keys are a fixed permutation of the ids, so every look-up finds
// its row. The buffer is timed on the layer's own SQLite connection and through unixODBC and the
// SQLite3 driver; beside the times, the heap the loaded buffer holds against its records' bytes
// alone and against records and index. The direct buffer and the raw side run by turns in one
// process, nine rounds each, and their ratios are the medians of the rounds' processor-time ratios.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/layer_bench_support.h"
#include "bench/sqlite_baseline.h"
#include "datalayer/odbc/odbc_statement.h"

namespace kv {
namespace {

int Rows = 100000;        // times the scale
int Finds = 100000;       // times the scale
constexpr int Rounds = 9; // of each side of the interleaved pair
using Row = bench::UnitRow;

const TTableLayout& Layout() {
    return *bench::Gen6Catalogue.Layout(M_ENHEDER);
}

// The i-th key looked up: 7919 is a prime that divides no count of rows here, so the keys are every
// id once.
int32_t KeyOf(int i) {
    return static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % Rows) + 1;
}

// The database file of both sides.
std::filesystem::path DatabaseFile() {
    static const bench::BenchFolder folder("kv_buffers_bench_");
    return folder.File("m_norm.mdb");
}

// The table as the suite creates it, filled in one transaction (not timed).
void CreateTable() {
    bench::RawSqlite raw(DatabaseFile());
    raw.Exec(CreateTableText(Layout(), TSqlDialect::Other));
    raw.Exec(CreateIndexText(Layout()));
    bench::RawInsert insert(raw, Layout());
    for (int n = 1; n <= Rows; ++n) {
        const Row row = bench::MakeUnitRow(n);
        insert.Row(&row);
    }
    insert.Commit();
}

// Bytes the heap hands out now, the large blocks it maps on their own included.
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct Memory {
    size_t heap = 0;
    size_t records = 0;
    size_t index = 0;
};
Memory& BufferMemory() {
    static Memory memory;
    return memory;
}

using LayerSession = bench::LayerSession;

std::string PathName(bool throughDriver) {
    return throughDriver ? " (SQLite3 driver)" : " (direct)";
}

// One load of a fresh buffer and the look-ups in it, each timed.
void LoadAndFindThroughBuffer(benchmark::State& state, LayerSession& session, bool throughDriver) {
    const std::string path = PathName(throughDriver);
    const std::string all = "load and find, TDBBuffer" + path;
    const std::string load = "load, TDBBuffer" + path;
    const std::string find = "find, TDBBuffer" + path;
    bench::BestTimer allTimer(all.c_str());
    const size_t heapBefore = HeapInUse();
    bench::UnitsBuffer buffer(&session.db, session.layer);
    {
        bench::BestTimer timer(load.c_str());
        if (buffer.RecCount() != Rows)
            state.SkipWithError("the buffer loaded a wrong number of rows");
    }
    bench::BestTimer timer(find.c_str());
    int64_t sum = 0;
    Row row{};
    for (int i = 0; i < Finds; ++i) {
        row.ENH_ID = KeyOf(i);
        int32_t index = 0;
        if (buffer.Find(&row, index))
            state.SkipWithError("the buffer missed a key");
        sum += row.ENH_BASISENHED_ID + index;
    }
    benchmark::DoNotOptimize(sum);
    if (!throughDriver)
        BufferMemory() = {HeapInUse() - heapBefore, size_t(Rows) * sizeof(Row), buffer.KeyIndex().Bytes()};
}

void ThroughBuffer(benchmark::State& state, bool throughDriver) {
    LayerSession session(DatabaseFile(), throughDriver);
    for (auto _ : state)
        LoadAndFindThroughBuffer(state, session, throughDriver);
}

// One load of the rows into a vector of records and the look-ups through the index, each timed.
void LoadAndFindThroughSqlite(benchmark::State& state, bench::RawSqlite& raw) {
    bench::BestTimer all("load and find, sqlite3");
    std::vector<Row> rows;
    {
        bench::BestTimer timer("load, sqlite3");
        rows = bench::RawLoad<Row>(raw, Layout(), static_cast<size_t>(Rows));
        if (rows.size() != size_t(Rows))
            state.SkipWithError("sqlite3 read a wrong number of rows");
    }
    bench::BestTimer timer("find, sqlite3");
    // One read transaction: no lock and no check of the file a look-up.
    raw.Exec("begin");
    sqlite3_stmt* stmt = raw.Prepare("select * from M_ENHEDER where ENH_ID = ?");
    int64_t sum = 0;
    Row row;
    for (int i = 0; i < Finds; ++i) {
        sqlite3_bind_int(stmt, 1, KeyOf(i));
        if (sqlite3_step(stmt) != SQLITE_ROW)
            state.SkipWithError("sqlite3 missed a key");
        std::memset(&row, 0, sizeof row);
        bench::ReadRecord(stmt, Layout(), &row);
        sum += row.ENH_BASISENHED_ID;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    raw.Exec("commit");
    benchmark::DoNotOptimize(sum);
}

// The direct buffer and the raw side by turns, Rounds rounds each.
void Interleaved(benchmark::State& state) {
    LayerSession session(DatabaseFile(), false);
    bench::RawSqlite raw(DatabaseFile());
    const std::string path = PathName(false);
    for (auto _ : state)
        bench::Interleave(
            Rounds, [&] { LoadAndFindThroughSqlite(state, raw); },
            [&] { LoadAndFindThroughBuffer(state, session, false); },
            {{"load, TDBBuffer" + path, "load, sqlite3"},
             {"find, TDBBuffer" + path, "find, sqlite3"},
             {"load and find, TDBBuffer" + path, "load and find, sqlite3"}});
}

// One-row selects by key, as a program makes them: each by the where text "where ENH_ID = " and
// the key, on one statement cancelled after each row, each its own read or all in one
// transaction. Against the raw code that binds each key to one prepared statement, and the raw
// code that prepares each text, doing the same.
constexpr int KeyedSelects = 10000;

const char* KeyedName(const char* side, bool inATransaction) {
    static std::map<std::string, std::string> names;
    std::string& name = names[std::string(side) + (inATransaction ? "t" : "")];
    if (name.empty())
        name = std::string("keyed selects") + (inATransaction ? " in a transaction" : "") + ", " + side;
    return name.c_str();
}

void KeyedSelectsThroughLayer(benchmark::State& state, LayerSession& session, bool inATransaction) {
    bench::BestTimer timer(KeyedName("ODBCSTMT (direct)", inATransaction));
    if (inATransaction)
        session.AutoCommit(false);
    ODBCSTMT stmt(*session.db);
    int64_t sum = 0;
    Row row;
    for (int i = 0; i < KeyedSelects; ++i) {
        if (stmt.SQLSelect(M_ENHEDER, &row, "where ENH_ID = " + std::to_string(KeyOf(i))) != SQL_SUCCESS)
            state.SkipWithError("the layer missed a key");
        sum += row.ENH_BASISENHED_ID;
        stmt.SQLCancel();
    }
    if (inATransaction)
        session.AutoCommit(true);
    benchmark::DoNotOptimize(sum);
}

void KeyedSelectsThroughSqlite(benchmark::State& state, bench::RawSqlite& raw, bool preparedOnce,
                               bool inATransaction) {
    bench::BestTimer timer(
        KeyedName(preparedOnce ? "sqlite3 (prepared once)" : "sqlite3 (prepared each time)", inATransaction));
    if (inATransaction)
        raw.Exec("begin");
    sqlite3_stmt* once = preparedOnce ? raw.Prepare("select * from M_ENHEDER where ENH_ID = ?") : nullptr;
    int64_t sum = 0;
    Row row;
    for (int i = 0; i < KeyedSelects; ++i) {
        sqlite3_stmt* stmt = once;
        if (preparedOnce)
            sqlite3_bind_int(stmt, 1, KeyOf(i));
        else
            stmt = raw.Prepare("select * from M_ENHEDER where ENH_ID = " + std::to_string(KeyOf(i)));
        if (sqlite3_step(stmt) != SQLITE_ROW)
            state.SkipWithError("sqlite3 missed a key");
        std::memset(&row, 0, sizeof row);
        bench::ReadRecord(stmt, Layout(), &row);
        sum += row.ENH_BASISENHED_ID;
        if (preparedOnce)
            sqlite3_reset(stmt);
        else
            sqlite3_finalize(stmt);
    }
    sqlite3_finalize(once);
    if (inATransaction)
        raw.Exec("commit");
    benchmark::DoNotOptimize(sum);
}

void KeyedSelectsInterleaved(benchmark::State& state, bool inATransaction) {
    LayerSession session(DatabaseFile(), false);
    bench::RawSqlite raw(DatabaseFile());
    for (auto _ : state) {
        bench::Interleave(
            Rounds, [&] { KeyedSelectsThroughSqlite(state, raw, true, inATransaction); },
            [&] { KeyedSelectsThroughLayer(state, session, inATransaction); },
            {{KeyedName("ODBCSTMT (direct)", inATransaction), KeyedName("sqlite3 (prepared once)", inATransaction)}});
        KeyedSelectsThroughSqlite(state, raw, false, inATransaction);
    }
}

void PrintKeyedRatios(bool inATransaction) {
    const std::string keyed = KeyedName("ODBCSTMT (direct)", inATransaction);
    const double layer = bench::BestCpuTimes()[keyed];
    const double once = bench::BestCpuTimes()[KeyedName("sqlite3 (prepared once)", inATransaction)];
    const double each = bench::BestCpuTimes()[KeyedName("sqlite3 (prepared each time)", inATransaction)];
    if (layer > 0 && once > 0 && each > 0)
        std::printf("%d %s: %.1f ms   sqlite3 prepared once %.1f ms   ratio %s\n"
                    "   sqlite3 prepared each time %.1f ms   ratio %.2f (best processor time)\n",
                    KeyedSelects, keyed.c_str(), layer * 1000, once * 1000, bench::RatioText(keyed).c_str(),
                    each * 1000, layer / each);
}

void PrintRatio(const std::string& what, const std::string& path) {
    const std::string buffer = what + ", TDBBuffer" + path;
    const double b = bench::BestTimes()[buffer];
    const double r = bench::BestTimes()[what + ", sqlite3"];
    const double bc = bench::BestCpuTimes()[buffer];
    const double rc = bench::BestCpuTimes()[what + ", sqlite3"];
    const std::string rounds = bench::RatioText(buffer);
    if (bc > 0 && rc > 0 && !rounds.empty())
        std::printf("%-15s TDBBuffer%-18s %9.1f ms   sqlite3 %9.1f ms   ratio %s\n",
                    what.c_str(), path.c_str(), bc * 1000, rc * 1000, rounds.c_str());
    else if (bc > 0 && rc > 0)
        std::printf("%-15s TDBBuffer%-18s %9.1f ms   sqlite3 %9.1f ms   ratio %.2f (processor time)\n",
                    what.c_str(), path.c_str(), bc * 1000, rc * 1000, bc / rc);
    if (b > 0 && r > 0)
        std::printf("%-15s TDBBuffer%-18s %9.1f ms   sqlite3 %9.1f ms   ratio %.2f (best wall time)\n",
                    what.c_str(), path.c_str(), b * 1000, r * 1000, b / r);
}

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    using namespace kv;
    const double scale = bench::TakeScale(argc, argv);
    Rows = static_cast<int>(Rows * scale);
    Finds = static_cast<int>(Finds * scale);
    CreateTable();
    benchmark::RegisterBenchmark("Interleaved", Interleaved)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("KeyedSelectsInterleaved", KeyedSelectsInterleaved, false)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("KeyedSelectsInTransactionInterleaved", KeyedSelectsInterleaved, true)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ThroughBufferSQLite3Driver", ThroughBuffer, true)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%d rows of M_ENHEDER (generation 6), %d look-ups by ENH_ID, best of the iterations:\n",
                Rows, Finds);
    for (const char* path : {" (direct)", " (SQLite3 driver)"}) {
        PrintRatio("load", path);
        PrintRatio("find", path);
        PrintRatio("load and find", path);
    }
    PrintKeyedRatios(false);
    PrintKeyedRatios(true);
    const Memory& m = BufferMemory();
    if (m.records > 0)
        std::printf("heap of the loaded buffer %.1f MB   records %.1f MB   ratio %.2f   records + index "
                    "%.1f MB   ratio %.2f\n",
                    m.heap / 1e6, m.records / 1e6, double(m.heap) / double(m.records),
                    (m.records + m.index) / 1e6, double(m.heap) / double(m.records + m.index));
    return 0;
}
