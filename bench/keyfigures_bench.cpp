// The key figures of the property-year of field_year_bench_support.h: the crop list, the soil-type
// groups, the catch-crop figure, the BI dose and the fertiliser price of every field, asked cold (a
// fresh registry), again with nothing changed, and after one write to the field-crop buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/field_year_bench_support.h"
#include "datalayer/normbuffers/field_records.h"
#include "fieldplan/keyfigures/be_index_middel.h"
#include "fieldplan/keyfigures/beregn_behov.h"
#include "fieldplan/keyfigures/disp_areal.h"
#include "fieldplan/keyfigures/dyrk_mark_afgr.h"
#include "fieldplan/keyfigures/husdyr_enheder.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/udb_norm.h"

namespace kv {
namespace {

using bench::AskAll;
using bench::Fields;
using bench::Fresh;
using bench::Session;
using bench::TheSession;
using bench::Year;

// The second set of figures: the fertiliser-need records, the yield norm and the N prognosis of
// every crop, the yield norms of all crops, the harmony area and the operation type.
double AskPart2(TKeyFigureEngine& e) {
    double sum = 0;
    e.Host().SetAar(Year);
    e.BeregnBehov().LoadData(Year, 0);
    sum += e.BeregnBehov().PostCount();
    std::vector<int32_t> crops;
    for (int i = 1; i <= Fields; ++i)
        for (int t = 1; t <= 2; ++t)
            crops.push_back(i * 10 + t);
    for (int32_t c : crops) {
        sum += e.ntUdbNorm().Value(c, Year).UdbNorm;
        sum += e.ntPrognosePrMarkAfgr().Value(c);
    }
    sum += e.ntUdbGnsPLD().Count(crops, Year);
    sum += e.nxDispAreal().Value(Year);
    sum += e.ntBrugsType().Value(Year);
    return sum;
}

void Cold(benchmark::State& state) {
    Session& s = TheSession();
    for (auto _ : state) {
        Fresh(s.engine);
        bench::BestTimer timer("cold");
        benchmark::DoNotOptimize(AskAll(s.engine));
    }
    // The crops read, and the BI doses found: a property that was not read would be fast too.
    state.counters["crops"] = s.engine.MarkAfgrListe().Count();
    state.counters["dose"] = s.engine.ntBeIndexMiddel().Value(15, Year);
}

using AskFigures = double (*)(TKeyFigureEngine&);

// The figures asked again with nothing changed: every answer comes from the cache, and the sum
// is the cold pass's.
void Unchanged(benchmark::State& state, AskFigures ask, const char* label) {
    Session& s = TheSession();
    Fresh(s.engine);
    const double cold = ask(s.engine);
    double again = cold;
    for (auto _ : state) {
        bench::BestTimer timer(label);
        again = ask(s.engine);
        benchmark::DoNotOptimize(again);
    }
    if (again != cold)
        state.SkipWithError("an unchanged pass answered otherwise than the cold one");
}

// The figures asked again after one crop row was written: only what reads it is computed again.
void AfterOneCropWrite(benchmark::State& state, AskFigures ask, const char* label) {
    Session& s = TheSession();
    Fresh(s.engine);
    ask(s.engine);
    int32_t round = 0;
    for (auto _ : state) {
        bench::WriteOneCrop(++round);
        bench::BestTimer timer(label);
        benchmark::DoNotOptimize(ask(s.engine));
    }
}

void Cold2(benchmark::State& state) {
    Session& s = TheSession();
    for (auto _ : state) {
        Fresh(s.engine);
        bench::BestTimer timer("cold 2");
        benchmark::DoNotOptimize(AskPart2(s.engine));
    }
    // The records built and the yield norm found: a property that was not read would be fast too.
    state.counters["records"] = s.engine.BeregnBehov().PostCount();
    state.counters["norm"] = s.engine.ntUdbNorm().Value(11, Year).UdbNorm;
    state.counters["area"] = s.engine.nxDispAreal().Value(Year);
}

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    using namespace kv;
    bench::PrepareFieldYear();
    benchmark::RegisterBenchmark("Cold", Cold)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Unchanged", Unchanged, AskAll, "unchanged")
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AfterOneCropWrite", AfterOneCropWrite, AskAll, "after one M_MARKAFGR write")
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Cold2", Cold2)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Unchanged2", Unchanged, AskPart2, "unchanged 2")
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AfterOneCropWrite2", AfterOneCropWrite, AskPart2, "after one M_MARKAFGR write 2")
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto best = [](const char* label) { return bench::BestTimes()[label]; };
    std::printf("\n%d fields: cold %.1f ms   unchanged %.1f ms   after one M_MARKAFGR write %.1f ms   "
                "ratio unchanged/cold %.2f\n",
                Fields, best("cold") * 1000, best("unchanged") * 1000,
                best("after one M_MARKAFGR write") * 1000, best("unchanged") / best("cold"));
    std::printf("%d fields, records, yield norms, prognoses, harmony area, operation type: cold %.1f ms   "
                "unchanged %.1f ms   after one M_MARKAFGR write %.1f ms   ratio unchanged/cold %.2f\n",
                Fields, best("cold 2") * 1000, best("unchanged 2") * 1000,
                best("after one M_MARKAFGR write 2") * 1000, best("unchanged 2") / best("cold 2"));
    return 0;
}
