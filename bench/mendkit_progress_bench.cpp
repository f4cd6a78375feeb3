// Mendkit's progress dialog taking the tidy-up's report lines, offscreen: 1 000 to 10 000
// corrections through the report sink, as a badly damaged database gives them, the window answering
// between them as a run lets it. The cost of a line must not grow with the lines before it: the
// run prints the time per line at each size.
#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "framework/controls/kv_list_box.h"
#include "maintenance/mendkit/progress_dialog.h"
#include "maintenance/tidyup/rydop.h"

namespace {

using namespace kv;

std::map<int, double>& SecondsPerLine() {
    static std::map<int, double> best;
    return best;
}

void BM_ReportLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    TRydop rydop({});
    for (auto _ : state) {
        TRydOp progress(nullptr, rydop);
        progress.resize(520, 360);
        progress.show();
        QElapsedTimer timer;
        timer.start();
        // The run asks the window to answer a few times a second: here once in 500 lines.
        for (int i = 0; i < lines; ++i) {
            rydop.Hooks().ReportRydopLine("Afgrøde slettet i 2004. (" + std::to_string(i) + ")");
            if (i % 500 == 499)
                rydop.Hooks().KeepRunning();
        }
        rydop.Hooks().KeepRunning();
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        double& best = SecondsPerLine()[lines];
        if (best == 0 || seconds / lines < best)
            best = seconds / lines;
        benchmark::DoNotOptimize(progress.List()->count());
    }
    state.SetComplexityN(lines);
}
BENCHMARK(BM_ReportLines)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto& perLine = SecondsPerLine();
    if (perLine.count(1000) != 0 && perLine.count(10000) != 0) {
        for (const auto& [lines, seconds] : perLine)
            std::printf("%6d lines: %.1f us a line\n", lines, seconds * 1e6);
        std::printf("a line at 10 000 / a line at 1 000: %.2f (linear: about 1)\n",
                    perLine.at(10000) / perLine.at(1000));
    }
    benchmark::Shutdown();
    return 0;
}
