// The electricity area on a fresh property database: 1 000 meter lines posted one by one, each
// stored with the period's recomputed totals in one transaction, and then the page's datasets
// opened again on the 1 000 lines (which recomputes the totals once).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "evledger/registration/dm_energi_el.h"
#include "evledger/schema/ev_schema.h"
#include "evledger/shell/ev_session.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/date_time.h"

namespace kv {
namespace {

constexpr int Lines = 1000;

// One property database with its single period and the session pointing at it. The folder is
// declared first, so it is destroyed last, after the database object.
struct Property {
    bench::BenchFolder folder{"kv_registration_bench_"};
    TDAODatabase db{"dbEvEjendom"};
    TEvSession session;

    Property() {
        const auto file = folder.File("Ev.MDB");
        std::filesystem::remove(file);
        std::string error;
        if (!CreateEvDatabase(EvDatabase::Property, file, error)) {
            throw std::runtime_error(error);
        }
        db.DatabaseName = file;
        db.Open();
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL("INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut) VALUES (1, "
                 ":s, :e)");
        q.ParamByName("s").SetAsDateTime(EncodeDate(2004, 1, 1));
        q.ParamByName("e").SetAsDateTime(EncodeDate(2004, 12, 31));
        q.ExecSQL();
        session.CurrentMemberId = 1;
        // The id is read right after the insert, before another insert on this connection can
        // change it. The member id 1 is the one the period row was stored with.
        session.CurrentPeriodId = int(db.LastInsertId());
        session.CurrentPeriodStart = EncodeDate(2004, 1, 1);
        session.CurrentPeriodEnd = EncodeDate(2004, 12, 31);
    }
};

void BM_PostElectricityLines(benchmark::State& state) {
    for (auto _ : state) {
        // Creating the database and opening the empty datasets is left out of the time.
        state.PauseTiming();
        Property p;
        TdmEnergiEl el(p.db, p.session);
        el.cdsEnergiElDetail.Open();
        el.cdsEnergiElKons.Open();
        state.ResumeTiming();
        for (int i = 0; i < Lines; ++i) {
            TClientDataSet& d = el.cdsEnergiElDetail;
            d.Append();
            d.FieldByName("f_eed_elmaaler").SetAsString("Måler " + std::to_string(i));
            d.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(1000 + i);
            d.FieldByName("f_eed_forbrug_privat_kwh").SetAsInteger(i % 100);
            d.Post();
        }
        // Reads a total after the last post, so the posting loop ends with a value that is used.
        benchmark::DoNotOptimize(el.cdsEnergiElKons.FieldByName("f_eek_forbrug_bedrift_mj").AsInteger());
        // Closing is not timed; the clock runs again for the reopening, which is part of the same
        // reported time.
        state.PauseTiming();
        el.cdsEnergiElKons.Close();
        el.cdsEnergiElDetail.Close();
        state.ResumeTiming();
        // Reopening the page.
        el.cdsEnergiElDetail.Open();
        el.cdsEnergiElKons.Open();
        benchmark::DoNotOptimize(el.cdsEnergiElDetail.RecordCount());
    }
    // The rate is per posted line, although the time also includes the reopening.
    state.SetItemsProcessed(state.iterations() * Lines);
}
BENCHMARK(BM_PostElectricityLines)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace kv

BENCHMARK_MAIN();
