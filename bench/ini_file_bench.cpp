// Listing the keys and sections of large ini files: the lists keep the first of each name, which
// must stay linear in the number of lines (20 000 keys once took seconds).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "platform/file_bytes.h"
#include "platform/ini_file.h"

namespace kv {
namespace {

void WriteIni(const std::filesystem::path& path, int keys, int sections) {
    std::string text;
    for (int s = 0; s < sections; ++s) {
        text += "[Sektion" + std::to_string(s) + "]\r\n";
        for (int k = 0; k < keys; ++k)
            text += "N\xF8gle" + std::to_string(k) + "=v\xE6rdi\r\n";
    }
    ReplaceFileContents(path, text);
}

void BM_ReadSection(benchmark::State& state) {
    bench::BenchFolder folder("kv_ini_bench_");
    const auto path = folder.File("keys.ini");
    WriteIni(path, static_cast<int>(state.range(0)), 1);
    const TIniFile ini(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.ReadSection("Sektion0"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadSection)->RangeMultiplier(4)->Range(1250, 20000)->Complexity(benchmark::oN);

void BM_ReadSections(benchmark::State& state) {
    bench::BenchFolder folder("kv_ini_bench_");
    const auto path = folder.File("sections.ini");
    WriteIni(path, 1, static_cast<int>(state.range(0)));
    const TIniFile ini(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.ReadSections());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadSections)->RangeMultiplier(4)->Range(1250, 20000)->Complexity(benchmark::oN);

} // namespace
} // namespace kv

BENCHMARK_MAIN();
