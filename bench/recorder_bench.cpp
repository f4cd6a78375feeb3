// The recorder's cost per key record: one buffered write, the file reopened every 1001 writes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "framework/controls/kv_recorder.h"

// The process id in the folder name keeps runs at the same time apart.
static void BM_RecorderKeyRecords(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kv_recorder_bench_" + std::to_string(::getpid()));
    {
        // The inner block destroys the recorder before remove_all deletes the folder it writes to.
        kv::TKvRecorder recorder(kv::TKvRecorder::ModeRecord, "benchprog", folder.string());
        for (auto _ : state)
            for (int i = 0; i < 100000; ++i)
                recorder.WriteKey("edNavn", kv::RecWM_KEYDOWN, 'A', 1, 0, 0, 0);
        // Counts key records, so the reported rate is per record and not per batch of 100 000.
        state.SetItemsProcessed(state.iterations() * 100000);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecorderKeyRecords)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
