// What the benchmarks share: a temporary folder for their files and the best time of each step.
#pragma once

#include <time.h>
#include <unistd.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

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

// Instructions, counted only where the program runs under callgrind (valgrind --tool=callgrind,
// its dumps named as by default, in the working folder): a count the machine's load leaves
// alone. Each reading dumps the cost since the last dump and adds it to the total, then zeroes
// the count so that its own parse of the dump is not counted into the next interval; 0 elsewhere.
inline double InstructionsSoFar() {
#ifdef RUNNING_ON_VALGRIND
    static double total = 0;
    static int dumps = 0;
    if (RUNNING_ON_VALGRIND == 0)
        return 0;
    CALLGRIND_DUMP_STATS;
    const std::string file = "callgrind.out." + std::to_string(::getpid()) + "." + std::to_string(++dumps);
    if (FILE* in = std::fopen(file.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, in) != nullptr)
            if (std::strncmp(line, "summary: ", 9) == 0)
                total += std::atof(line + 9);
        std::fclose(in);
        std::remove(file.c_str());
    }
    CALLGRIND_ZERO_STATS;
    return total;
#else
    return 0;
#endif
}

// The instructions of each named step's last run (under callgrind).
inline std::map<std::string, double>& LastInstructions() {
    static std::map<std::string, double> last;
    return last;
}

// Times its scope and keeps the fastest time under its name, and under callgrind its instructions.
class BestTimer {
public:
    explicit BestTimer(const char* name)
        : name_(name), instructionsStart_(InstructionsSoFar()), start_(std::chrono::steady_clock::now()),
          cpuStart_(ProcessCpuSeconds()) {}
    ~BestTimer() {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        Keep(BestTimes()[name_], s);
        const double cpu = ProcessCpuSeconds() - cpuStart_;
        Keep(BestCpuTimes()[name_], cpu);
        LastCpuTimes()[name_] = cpu;
        LastInstructions()[name_] = InstructionsSoFar() - instructionsStart_;
    }

private:
    static void Keep(double& best, double s) {
        if (best == 0 || s < best)
            best = s;
    }

    const char* name_;
    double instructionsStart_;
    std::chrono::steady_clock::time_point start_;
    double cpuStart_;
};

// The processor-time ratios layer/raw of each round of an interleaved pair, under the layer step's name.
inline std::map<std::string, std::vector<double>>& RoundRatios() {
    static std::map<std::string, std::vector<double>> ratios;
    return ratios;
}
// The same in instructions, under callgrind.
inline std::map<std::string, std::vector<double>>& RoundInstructionRatios() {
    static std::map<std::string, std::vector<double>> ratios;
    return ratios;
}

// A layer step and its raw counterpart, by the names their BestTimers keep.
struct StepPair {
    std::string layer;
    std::string raw;
};

// Runs the raw side and the layer side by turns, rounds times each, so that a change in the
// machine's load falls on both sides of a round alike; the order rotates (raw first, then layer
// first), so that neither side always runs on what the other left in the caches. Each side times
// its steps with BestTimer; after each round, the processor-time ratio layer/raw of every pair.
inline void Interleave(int rounds, const std::function<void()>& raw, const std::function<void()>& layer,
                       const std::vector<StepPair>& pairs) {
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            raw();
            layer();
        } else {
            layer();
            raw();
        }
        for (const StepPair& pair : pairs) {
            const double r = LastCpuTimes()[pair.raw];
            if (r > 0)
                RoundRatios()[pair.layer].push_back(LastCpuTimes()[pair.layer] / r);
            const double ri = LastInstructions()[pair.raw];
            if (ri > 0)
                RoundInstructionRatios()[pair.layer].push_back(LastInstructions()[pair.layer] / ri);
        }
    }
}

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median of the rounds' ratios of a layer step, 0 when it ran no round.
inline double MedianRatio(const std::string& layerName) {
    return Median(RoundRatios()[layerName]);
}

// "1.05 in processor time (median of 9 rounds, 1.01-1.10)": the rounds' ratios of a layer step,
// empty when none ran; under callgrind followed by "; 1.120 in instructions".
inline std::string RatioText(const std::string& layerName) {
    std::vector<double> ratios = RoundRatios()[layerName];
    if (ratios.empty())
        return {};
    std::sort(ratios.begin(), ratios.end());
    char text[160];
    int length = std::snprintf(text, sizeof text, "%.2f in processor time (median of %zu rounds, %.2f-%.2f)",
                               MedianRatio(layerName), ratios.size(), ratios.front(), ratios.back());
    const std::vector<double>& instructions = RoundInstructionRatios()[layerName];
    if (!instructions.empty())
        std::snprintf(text + length, sizeof text - static_cast<size_t>(length), "; %.3f in instructions",
                      Median(instructions));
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
