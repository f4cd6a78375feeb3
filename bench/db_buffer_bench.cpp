// 100 000 rows of M_ENHEDER (generation 6) loaded into a table buffer and looked up 100 000 times
// by key, beside the raw sqlite3 C API doing the same on the same SQLite file, and the ratios.
//
// The buffer's look-up is Find by the table's key ENH_ID (the units table's own look-up), answered
// from the buffer's key index, built on the first look-up (timed with the look-ups). The raw side
// reads the rows into the same record struct and looks each key up with a prepared select
// through the table's index. The keys are a fixed permutation of the ids, so every look-up finds
// its row. The buffer is timed on the layer's own SQLite connection and through unixODBC and the
// SQLite3 driver; beside the times, the heap the loaded buffer holds against its records' bytes
// and its index. The direct buffer and the raw side run by turns in one process, five rounds each,
// and their ratios are the medians of the rounds' processor-time ratios.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"

namespace kv {
namespace {

constexpr int Rows = 100000;
constexpr int Finds = 100000;
constexpr int Rounds = 5; // of each side of the interleaved pair
constexpr TCatalogueGeneration Catalogue{TSchemaGeneration::Gen6};
using Row = gen6::TRec_M_ENHEDER;

// The i-th key looked up: 7919 is prime to Rows, so the keys are every id once.
int32_t KeyOf(int i) {
    return static_cast<int32_t>((static_cast<int64_t>(i) * 7919) % Rows) + 1;
}

// The database file of both sides.
std::filesystem::path DatabaseFile() {
    static const bench::BenchFolder folder("kv_buffers_bench_");
    return folder.File("m_norm.mdb");
}

struct RawSession {
    RawSession() {
        if (sqlite3_open_v2(DatabaseFile().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("sqlite3_open_v2");
        sqlite3_busy_timeout(db, 10000);
        Exec("PRAGMA journal_mode=DELETE");
    }
    ~RawSession() { sqlite3_close(db); }
    void Exec(const std::string& sql) {
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    sqlite3* db = nullptr;
};

// The table as the suite creates it, filled in one transaction (not timed).
void CreateTable() {
    RawSession raw;
    const TTableLayout& layout = *Catalogue.Layout(M_ENHEDER);
    raw.Exec(CreateTableText(layout, TSqlDialect::Other));
    raw.Exec(CreateIndexText(layout));
    raw.Exec("begin");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw.db, "insert into M_ENHEDER values (?,?,?,?,?)", -1, &stmt, nullptr);
    for (int n = 1; n <= Rows; ++n) {
        const std::string text = "enhed " + std::to_string(n);
        sqlite3_bind_int(stmt, 1, n);
        sqlite3_bind_text(stmt, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 3, n % 100);
        sqlite3_bind_double(stmt, 4, n / 8.0);
        sqlite3_bind_int(stmt, 5, n % 3);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    raw.Exec("commit");
}

// The units table read whole on first use.
class UnitsBuffer : public TExDbBuffer {
public:
    UnitsBuffer(TConnVar connVar, TODBCLayer& layer)
        : TExDbBuffer(connVar, M_ENHEDER, "enheder", 1, layer, nullptr) {}
    void Load() override {
        TDBBuffer::Load();
        ReadODBC("", 1000);
    }
    int CompareRecs(const void* a, const void* b) override {
        return static_cast<const Row*>(a)->ENH_ID - static_cast<const Row*>(b)->ENH_ID;
    }
};

// Bytes the heap hands out now.
size_t HeapInUse() {
    return mallinfo2().uordblks;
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

// The layer's connection to the database file, on its own SQLite backend or through the driver.
struct LayerSession {
    explicit LayerSession(bool throughDriver) : connectString(SQLiteConnectString(DatabaseFile())) {
        layer.Catalogue = Catalogue;
        layer.SQLiteThroughODBC = [throughDriver] { return throughDriver; };
        layer.GetODBCConnectString = [this](const std::string&, const std::string&, const std::string&) {
            return std::optional<std::string>(connectString);
        };
        db = std::make_unique<ODBCdbCl>("m_norm", "admin", "", layer);
        if (!db->Succeeded())
            throw std::runtime_error("the layer cannot open " + connectString);
        if (db->SQLiteDirect() == throughDriver)
            throw std::runtime_error("the layer took the wrong way to " + connectString);
    }
    std::string connectString;
    TODBCLayer layer;
    std::unique_ptr<ODBCdbCl> db;
};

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
    UnitsBuffer buffer(&session.db, session.layer);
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
    LayerSession session(throughDriver);
    for (auto _ : state)
        LoadAndFindThroughBuffer(state, session, throughDriver);
}

void ReadRow(sqlite3_stmt* stmt, Row& row) {
    std::memset(&row, 0, sizeof row);
    row.ENH_ID = sqlite3_column_int(stmt, 0);
    const unsigned char* text = sqlite3_column_text(stmt, 1);
    const size_t length =
        std::min<size_t>(static_cast<size_t>(sqlite3_column_bytes(stmt, 1)), sizeof row.ENH_BETEGNELSE - 1);
    if (text != nullptr)
        std::memcpy(row.ENH_BETEGNELSE, text, length);
    row.ENH_BASISENHED_ID = sqlite3_column_int(stmt, 2);
    row.ENH_FAKTOR = sqlite3_column_double(stmt, 3);
    row.ENH_ENHANVTIL = sqlite3_column_int(stmt, 4);
}

// One load of the rows into a vector of records and the look-ups through the index, each timed.
void LoadAndFindThroughSqlite(benchmark::State& state, RawSession& raw) {
    bench::BestTimer all("load and find, sqlite3");
    std::vector<Row> rows;
    {
        bench::BestTimer timer("load, sqlite3");
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw.db, "select * from M_ENHEDER", -1, &stmt, nullptr);
        Row row;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ReadRow(stmt, row);
            rows.push_back(row);
        }
        sqlite3_finalize(stmt);
        if (rows.size() != size_t(Rows))
            state.SkipWithError("sqlite3 read a wrong number of rows");
    }
    bench::BestTimer timer("find, sqlite3");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw.db, "select * from M_ENHEDER where ENH_ID = ?", -1, &stmt, nullptr);
    int64_t sum = 0;
    Row row;
    for (int i = 0; i < Finds; ++i) {
        sqlite3_bind_int(stmt, 1, KeyOf(i));
        if (sqlite3_step(stmt) != SQLITE_ROW)
            state.SkipWithError("sqlite3 missed a key");
        ReadRow(stmt, row);
        sum += row.ENH_BASISENHED_ID;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(sum);
}

// The direct buffer and the raw side by turns, Rounds rounds each.
void Interleaved(benchmark::State& state) {
    LayerSession session(false);
    RawSession raw;
    const std::string path = PathName(false);
    for (auto _ : state)
        bench::Interleave(
            Rounds, [&] { LoadAndFindThroughSqlite(state, raw); },
            [&] { LoadAndFindThroughBuffer(state, session, false); },
            {{"load, TDBBuffer" + path, "load, sqlite3"},
             {"find, TDBBuffer" + path, "find, sqlite3"},
             {"load and find, TDBBuffer" + path, "load and find, sqlite3"}});
}

void PrintRatio(const std::string& what, const std::string& path) {
    const double b = bench::BestTimes()[what + ", TDBBuffer" + path];
    const double r = bench::BestTimes()[what + ", sqlite3"];
    const double bc = bench::BestCpuTimes()[what + ", TDBBuffer" + path];
    const double rc = bench::BestCpuTimes()[what + ", sqlite3"];
    const std::string buffer = what + ", TDBBuffer" + path;
    const double median = bench::MedianRatio(buffer);
    if (bc > 0 && rc > 0 && median > 0)
        std::printf("%-15s TDBBuffer%-18s %9.1f ms   sqlite3 %9.1f ms   ratio %.2f (processor time, median "
                    "of %zu rounds)\n",
                    what.c_str(), path.c_str(), bc * 1000, rc * 1000, median,
                    bench::RoundRatios()[buffer].size());
    else if (bc > 0 && rc > 0)
        std::printf("%-15s TDBBuffer%-18s %9.1f ms   sqlite3 %9.1f ms   ratio %.2f (processor time)\n",
                    what.c_str(), path.c_str(), bc * 1000, rc * 1000, bc / rc);
    if (b > 0 && r > 0)
        std::printf("%-15s TDBBuffer%-18s %9.1f ms   sqlite3 %9.1f ms   ratio %.2f\n", what.c_str(),
                    path.c_str(), b * 1000, r * 1000, b / r);
}

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    using namespace kv;
    CreateTable();
    benchmark::RegisterBenchmark("Interleaved", Interleaved)->Iterations(1)->Unit(benchmark::kMillisecond);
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
    const Memory& m = BufferMemory();
    if (m.records > 0)
        std::printf("heap of the loaded buffer %.1f MB   records %.1f MB + index %.1f MB   ratio %.2f\n",
                    m.heap / 1e6, m.records / 1e6, m.index / 1e6,
                    double(m.heap) / double(m.records + m.index));
    return 0;
}
