// The structure upgrade's script runner on a norm-sized script: 5 000 INSERT statements, each in
// its own savepoint and logged line by line, on one connection.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "evledger/shell/structure_upgrade.h"
#include "evledger/shell/upgrade_log.h"
#include "platform/dao/dao_database.h"
#include "platform/sqlite/sqlite_database.h"

namespace {

namespace fs = std::filesystem;

// The script is built once outside the loop, and each iteration runs it against a fresh database,
// so the keys 100000001 to 100005000 never meet rows from an earlier round.
void BM_RunScript5000Inserts(benchmark::State& state) {
    const kv::bench::BenchFolder folder("kv_upgrade_bench_");
    const fs::path dir = folder.File("");
    std::vector<std::string> script;
    for (int i = 1; i <= 5000; ++i) {
        // Each statement spans two script lines, so the runner gets 10 000 lines for 5 000
        // statements.
        script.push_back("INSERT INTO tbl_norm_tekster (f_tek_id, f_tek_niv_id, f_tek_tekst)");
        script.push_back("VALUES (" + std::to_string(100000000 + i) + ", 1, 'Tekst nummer " +
                         std::to_string(i) + " æøå');");
    }
    for (auto _ : state) {
        // Deleting and creating the database and opening the log are kept out of the measured
        // time.
        state.PauseTiming();
        fs::remove(dir / "Ev_NORM.MDB");
        // The temporary connection ends with this statement, before the DAO database below opens
        // the same file.
        kv::SqliteDatabase(dir / "Ev_NORM.MDB", kv::SqliteOpenMode::Create, 1000)
            .Exec("CREATE TABLE tbl_norm_tekster (f_tek_id INT NOT NULL PRIMARY KEY, f_tek_niv_id INTEGER,"
                  " f_tek_tekst VARCHAR(50))");
        kv::TDAODatabase db;
        db.DatabaseName = dir / "Ev_NORM.MDB";
        db.Open();
        kv::TUpgradeLog log(dir / "konvertering.ev");
        state.ResumeTiming();
        const kv::TUpgradeResult r = kv::RunScript(db, script, nullptr, log);
        benchmark::DoNotOptimize(r);
    }
    // Makes the report count INSERT statements per second rather than script runs.
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_RunScript5000Inserts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
