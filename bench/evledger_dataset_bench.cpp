// Evledger's dataset chain on a 5 000-row norm table: opening it through query, provider and
// client dataset; ordering it by an index; filtering it by norm level; and 1 000 edits each
// posted and applied at once through the hand resolver, as the registration pages store rows.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "evledger/shell/hand_resolver.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/client_data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kv {
namespace {

// NormChain gives the first half of these rows level 1 and the other half level 2. Rows / Edits is
// also the step between edited rows, here 5.
constexpr int Rows = 5000;
constexpr int Edits = 1000;

// Members are destroyed in reverse order, so the client dataset goes before the provider, query
// and database behind it, and the folder goes last. The OnUpdateData handler captures this, so a
// chain must stay where it was built.
struct NormChain {
    bench::BenchFolder folder{"kv_evledger_bench_"};
    TDAODatabase db{"dbEvNormer"};
    TDAOQuery qry{"qryNormFodermiddel"};
    TDataSetProvider prv{"prvNormFodermiddel"};
    TClientDataSet cds{"cdsNormFodermiddel"};

    NormChain() {
        const auto file = folder.File("Ev_NORM.MDB");
        {
            SqliteDatabase sq(file, SqliteOpenMode::Create, 1000);
            // The trailing BEGIN puts all inserts in one transaction, which spares a commit for
            // every row.
            sq.Exec("CREATE TABLE tbl_norm_fodermiddel (f_fdm_id INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " f_fdm_niv_id INTEGER, f_fdm_navn varchar(50) COLLATE NOCASE, f_fdm_startdato DATETIME,"
                    " f_fdm_slutdato DATETIME, f_fdm_ts_pct DOUBLE, f_fdm_n_kg DOUBLE, f_fdm_p_kg DOUBLE);"
                    "BEGIN");
            SqliteStatement ins(
                sq,
                "INSERT INTO tbl_norm_fodermiddel VALUES (?, ?, ?, '2000-01-01 00:00:00', NULL, ?, ?, ?)");
            for (int i = 0; i < Rows; ++i) {
                // Row 0 gets id 100000001 and row 2500 gets 1002501, so the two id ranges do not
                // overlap.
                ins.BindInt64(1, i < Rows / 2 ? 100000001 + i : 1000001 + i);
                ins.BindInt64(2, i < Rows / 2 ? 1 : 2);
                // 7919 shares no factor with 5000, so each name occurs once but out of order: rows
                // 0, 1 and 2 get 0, 2919 and 838. The index therefore has real sorting to do.
                ins.BindText(3, "Fodermiddel " + std::to_string((i * 7919) % Rows));
                ins.BindDouble(4, 85 + i % 10);
                ins.BindDouble(5, 1.5 + i % 7);
                ins.BindDouble(6, 0.3 + i % 5);
                ins.Step();
                ins.Reset();
            }
            sq.Exec("COMMIT");
        }
        db.DatabaseName = file;
        db.Open();
        qry.SetDatabase(&db);
        qry.SetSQL("SELECT * FROM tbl_norm_fodermiddel WHERE f_fdm_startdato <= :par_periode_slutdato");
        // The bound lies after the start date of every row, so the query returns all 5000.
        qry.ParamByName("par_periode_slutdato").SetAsString("9999-12-31 00:00:00");
        prv.DataSet = &qry;
        prv.OnUpdateData = [this](TDataSetProvider&, TClientDataSet&) { FilterSourceOnKey(qry, cds); };
        // The event passes the update kind before the applied flag, while ApplyUpdateRecord takes
        // the flag first, hence the swapped arguments.
        prv.BeforeUpdateRecord = [](TDataSetProvider& s, TDataSet& src, TClientDataSet& d, TUpdateKind k,
                                    bool& a) { ApplyUpdateRecord(s, src, d, a, k); };
        cds.SetProvider(&prv);
    }
};

void BM_OpenNormDataset(benchmark::State& state) {
    NormChain chain;
    for (auto _ : state) {
        // Without the close, later passes would find the dataset already open. Its cost is part of
        // the measured time.
        chain.cds.Close();
        chain.cds.Open();
        benchmark::DoNotOptimize(chain.cds.RecordCount());
    }
    state.counters["rows"] = chain.cds.RecordCount();
}
BENCHMARK(BM_OpenNormDataset)->Unit(benchmark::kMillisecond);

void BM_IndexNormDataset(benchmark::State& state) {
    NormChain chain;
    chain.cds.Open();
    for (auto _ : state) {
        chain.cds.SetIndexFieldNames("f_fdm_navn;f_fdm_id");
        // Clearing the index makes the next pass set it anew; both calls are timed.
        chain.cds.SetIndexFieldNames("");
    }
}
BENCHMARK(BM_IndexNormDataset)->Unit(benchmark::kMillisecond);

void BM_FilterNormDataset(benchmark::State& state) {
    NormChain chain;
    chain.cds.Open();
    chain.cds.SetFiltered(true);
    for (auto _ : state) {
        chain.cds.SetFilter("f_fdm_niv_id = 2 or  f_fdm_niv_id = 1 and f_fdm_ts_pct >= 90");
        benchmark::DoNotOptimize(chain.cds.RecordCount());
        // Every id is positive, so this filter keeps all rows, and the next pass again starts from
        // the full set with a different expression.
        chain.cds.SetFilter("f_fdm_id >= -1");
    }
}
BENCHMARK(BM_FilterNormDataset)->Unit(benchmark::kMillisecond);

void BM_Apply1000Edits(benchmark::State& state) {
    NormChain chain;
    chain.cds.Open();
    TAggregate& sum = chain.cds.Aggregates.Add();
    sum.Expression = "sum(f_fdm_n_kg * f_fdm_ts_pct / 100)";
    chain.cds.SetAggregatesActive(true);
    int round = 0;
    for (auto _ : state) {
        ++round;
        chain.cds.First();
        for (int i = 0; i < Edits; ++i) {
            chain.cds.Edit();
            // Adding round gives a row a new value in each pass: the edit with i = 4 writes 2.0 in
            // round 1 and 3.0 in round 2.
            chain.cds.FieldByName("f_fdm_n_kg").SetAsFloat(round + i * 0.25);
            chain.cds.Post();
            if (chain.cds.ApplyUpdates(0) != 0) {
                state.SkipWithError("an edit was not applied");
                return;
            }
            benchmark::DoNotOptimize(sum.Value());
            // The last edit is at row 4995 counted from zero, so this final move runs past the
            // end; First() brings the cursor back for the next round.
            chain.cds.MoveBy(Rows / Edits);
        }
    }
    state.counters["edits/s"] =
        benchmark::Counter(static_cast<double>(Edits) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Apply1000Edits)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kv

BENCHMARK_MAIN();
