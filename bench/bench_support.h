// What the benchmarks share: a temporary folder for their files and the best time of each step.
#pragma once

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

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
        Keep(BestCpuTimes()[name_], ProcessCpuSeconds() - cpuStart_);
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

} // namespace kv::bench
