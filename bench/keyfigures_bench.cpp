// The key figures of the property-year of field_year_bench_support.h: the crop list, the soil-type
// groups, the catch-crop figure, the BI dose and the fertiliser price of every field, asked cold (a
// fresh registry), again with nothing changed, and after one write to the field-crop buffer.
// Then their growth with the farm: a process per size (200, 1 000 and 2 000 fields), the sizes
// run by turns in nine rounds, each reporting the processor time of its cold passes and of
// bringing every figure back after one crop edit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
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

// One round of the growth table in this process: the processor seconds of the first set cold, the
// second set cold, and both sets after one crop write, on one line.
void GrowthRound() {
    Session& s = TheSession();
    AskAll(s.engine); // the table buffers read once, as in a session
    AskPart2(s.engine);
    auto cpu = [](auto&& work) {
        const double start = bench::ProcessCpuSeconds();
        work();
        return bench::ProcessCpuSeconds() - start;
    };
    Fresh(s.engine);
    const double cold = cpu([&] { benchmark::DoNotOptimize(AskAll(s.engine)); });
    Fresh(s.engine);
    const double cold2 = cpu([&] { benchmark::DoNotOptimize(AskPart2(s.engine)); });
    AskAll(s.engine);
    bench::WriteOneCrop(1);
    const double edit = cpu([&] { benchmark::DoNotOptimize(AskAll(s.engine) + AskPart2(s.engine)); });
    std::printf("%.9f %.9f %.9f\n", cold, cold2, edit);
}

constexpr std::array GrowthSizes = {200, 1000, 2000};
constexpr int GrowthRounds = 9;
constexpr const char* GrowthSteps[] = {"first set cold", "second set cold",
                                       "every figure after one crop edit"};

std::array<double, 3> RunGrowthRound(int fields) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' --fields=" + std::to_string(fields) + " --growth-round";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        throw std::runtime_error("popen");
    std::array<double, 3> t{};
    const int read = std::fscanf(child, "%lf %lf %lf", &t[0], &t[1], &t[2]);
    if (pclose(child) != 0 || read != 3)
        throw std::runtime_error("growth round at " + std::to_string(fields) + " fields failed");
    return t;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 == 1 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The sizes by turns, round after round; per step and size the median time, and the median and
// spread (lowest to highest) of each round's ratio to the same round's 200-field time.
void GrowthTable() {
    std::map<int, std::vector<std::array<double, 3>>> times;
    for (int round = 0; round < GrowthRounds; ++round)
        for (int fields : GrowthSizes)
            times[fields].push_back(RunGrowthRound(fields));
    std::printf(
        "\nGrowth with the farm (processor time, median of %d interleaved rounds; ratio to 200 fields "
        "with its spread):\n",
        GrowthRounds);
    for (size_t step = 0; step < std::size(GrowthSteps); ++step) {
        std::printf("  %s:", GrowthSteps[step]);
        for (int fields : GrowthSizes) {
            std::vector<double> t, ratio;
            for (int r = 0; r < GrowthRounds; ++r) {
                t.push_back(times[fields][r][step]);
                ratio.push_back(times[fields][r][step] / times[GrowthSizes[0]][r][step]);
            }
            std::printf("   %d fields %.1f ms", fields, Median(t) * 1000);
            if (fields != GrowthSizes[0])
                std::printf(" (%.1fx, %.1f-%.1f)", Median(ratio),
                            *std::min_element(ratio.begin(), ratio.end()),
                            *std::max_element(ratio.begin(), ratio.end()));
        }
        std::printf("\n");
    }
}

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    using namespace kv;
    bool growthRound = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--fields=", 9) == 0)
            bench::Fields = std::atoi(argv[i] + 9);
        else if (std::strcmp(argv[i], "--growth-round") == 0)
            growthRound = true;
    }
    bench::PrepareFieldYear();
    if (growthRound) {
        GrowthRound();
        return 0;
    }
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
    if (std::none_of(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--no-growth") == 0; }))
        GrowthTable();
    return 0;
}
