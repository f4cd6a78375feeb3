// The export libraries' figures on the property-year of field_year_bench_support.h, with a manure
// store of a supply and a holding's production and grazing per field: the property's treatment
// index and the store figures, cold (a fresh registry), unchanged, and after one write to the
// field-crop buffer, each as a ratio to the field program's figures asked cold in the same program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "bench/field_year_bench_support.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/transferfigures/be_index.h"
#include "fieldplan/transferfigures/graes_pct.h"
#include "fieldplan/transferfigures/n_krav_pr_lager.h"
#include "fieldplan/transferfigures/org_gdn_pr_lager.h"
#include "fieldplan/transferfigures/transfer_figures.h"

namespace kv {
namespace {

using bench::Fields;
using bench::Year;

struct TransferFigures {
    TransferFigures() : figures(std::make_unique<TTransferKeyFigures>(bench::TheSession().engine)) {}
    std::unique_ptr<TTransferKeyFigures> figures;
};

TTransferKeyFigures& Figures() {
    static TransferFigures f;
    return *f.figures;
}

double AskTransfer(TKeyFigureEngine& e) {
    e.Host().SetAar(Year);
    TTransferKeyFigures& f = Figures();
    double sum = f.ntBeIndexEjendom().Value(TBehandlingsFilter::Alle, Year).BITotal;
    sum += f.ntOrgGdnPrLager()
               .Value(Year, HostAarStart(Year), SlutDato(Year), "", HaendTyper({0, 1, 2}), true, 1)
               .N;
    sum += f.ntNKravPrLagerAndenOrgGdn().Value(Year, 1)[0];
    sum += f.ntGraesPctPrHusdyrHold().Value(1, "");
    return sum;
}

void ColdKeyFigures(benchmark::State& state) {
    for (auto _ : state) {
        bench::Fresh(bench::TheSession().engine);
        bench::BestTimer timer("key figures cold");
        benchmark::DoNotOptimize(bench::AskAll(bench::TheSession().engine));
    }
}

void Cold(benchmark::State& state) {
    TKeyFigureEngine& e = bench::TheSession().engine;
    for (auto _ : state) {
        bench::Fresh(e);
        bench::BestTimer timer("cold");
        benchmark::DoNotOptimize(AskTransfer(e));
    }
    // What was found: a property that was not read would be fast too.
    state.counters["property BI"] =
        Figures().ntBeIndexEjendom().Value(TBehandlingsFilter::Alle, Year).BITotal;
    state.counters["store N"] = Figures().ntNKravPrLagerAndenOrgGdn().Value(Year, 1)[2];
}

void Unchanged(benchmark::State& state) {
    TKeyFigureEngine& e = bench::TheSession().engine;
    bench::Fresh(e);
    AskTransfer(e);
    for (auto _ : state) {
        bench::BestTimer timer("unchanged");
        benchmark::DoNotOptimize(AskTransfer(e));
    }
}

void AfterOneCropWrite(benchmark::State& state) {
    TKeyFigureEngine& e = bench::TheSession().engine;
    bench::Fresh(e);
    AskTransfer(e);
    int32_t round = 0;
    for (auto _ : state) {
        bench::WriteOneCrop(++round);
        bench::BestTimer timer("after one M_MARKAFGR write");
        benchmark::DoNotOptimize(AskTransfer(e));
    }
}

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    using namespace kv;
    bench::PrepareFieldYear(bench::StoreEventsSql());
    benchmark::RegisterBenchmark("KeyFiguresCold", ColdKeyFigures)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Cold", Cold)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Unchanged", Unchanged)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AfterOneCropWrite", AfterOneCropWrite)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& best = bench::BestTimes();
    const double base = best["key figures cold"];
    if (base > 0)
        std::printf("\n%d fields, property BI and store figures against the field program's figures cold "
                    "(%.1f ms): cold %.2f   unchanged %.2f   after one M_MARKAFGR write %.2f\n",
                    Fields, base * 1000, best["cold"] / base, best["unchanged"] / base,
                    best["after one M_MARKAFGR write"] / base);
    return 0;
}
