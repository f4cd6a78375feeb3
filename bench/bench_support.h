// What the benchmarks share: a temporary folder for their files and the best time of each step.
#pragma once

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kv::bench {

// A folder named after the benchmark and the process, removed at the end of the run.
class BenchFolder {
public:
    explicit BenchFolder(const std::string& prefix)
        : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path File(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The fastest iteration of each named step, for the ratios printed at the end.
inline std::map<std::string, double>& BestTimes() {
    static std::map<std::string, double> best;
    return best;
}
// The same in processor time of the process (user and system), steadier on a loaded machine.
inline std::map<std::string, double>& BestCpuTimes() {
    static std::map<std::string, double> best;
    return best;
}

// The processor time of each named step's last run.
inline std::map<std::string, double>& LastCpuTimes() {
    static std::map<std::string, double> last;
    return last;
}

inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Times its scope and keeps the fastest time under its name.
class BestTimer {
public:
    explicit BestTimer(const char* name)
        : name_(name), start_(std::chrono::steady_clock::now()), cpuStart_(ProcessCpuSeconds()) {}
    ~BestTimer() {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        Keep(BestTimes()[name_], s);
        const double cpu = ProcessCpuSeconds() - cpuStart_;
        Keep(BestCpuTimes()[name_], cpu);
        LastCpuTimes()[name_] = cpu;
    }

private:
    static void Keep(double& best, double s) {
        if (best == 0 || s < best)
            best = s;
    }

    const char* name_;
    std::chrono::steady_clock::time_point start_;
    double cpuStart_;
};

// The processor-time ratios layer/raw of each round of an interleaved pair, under the layer step's name.
inline std::map<std::string, std::vector<double>>& RoundRatios() {
    static std::map<std::string, std::vector<double>> ratios;
    return ratios;
}

// A layer step and its raw counterpart, by the names their BestTimers keep.
struct StepPair {
    std::string layer;
    std::string raw;
};

// Runs the raw side and the layer side by turns (raw, layer, raw, layer …), rounds times each, so
// that a change in the machine's load falls on both sides of a round alike. Each side times its
// steps with BestTimer; after each round, the processor-time ratio layer/raw of every pair of steps.
inline void Interleave(int rounds, const std::function<void()>& raw, const std::function<void()>& layer,
                       const std::vector<StepPair>& pairs) {
    for (int round = 0; round < rounds; ++round) {
        raw();
        layer();
        for (const StepPair& pair : pairs) {
            const double r = LastCpuTimes()[pair.raw];
            if (r > 0)
                RoundRatios()[pair.layer].push_back(LastCpuTimes()[pair.layer] / r);
        }
    }
}

// The median of the rounds' ratios of a layer step, 0 when it ran no round.
inline double MedianRatio(const std::string& layerName) {
    std::vector<double> ratios = RoundRatios()[layerName];
    if (ratios.empty())
        return 0;
    std::sort(ratios.begin(), ratios.end());
    const size_t middle = ratios.size() / 2;
    return ratios.size() % 2 == 1 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2;
}

// "1.05 (median of 9 rounds, 1.01-1.10)": the rounds' ratios of a layer step, empty when none ran.
inline std::string RatioText(const std::string& layerName) {
    std::vector<double> ratios = RoundRatios()[layerName];
    if (ratios.empty())
        return {};
    std::sort(ratios.begin(), ratios.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.2f (median of %zu rounds, %.2f-%.2f)", MedianRatio(layerName),
                  ratios.size(), ratios.front(), ratios.back());
    return text;
}

// The data's multiple from "--scale=N" (taken out of the arguments; a fraction for a profiler's
// run), 1 without it.
inline double TakeScale(int& argc, char** argv) {
    double scale = 1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--scale=", 8) == 0)
            scale = std::atof(argv[i] + 8);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return scale > 0 ? scale : 1;
}

} // namespace kv::bench
