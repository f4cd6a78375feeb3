// What the benchmarks share: a temporary folder for their files and the best time of each step.
#pragma once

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

// Times its scope and keeps the fastest time under its name.
class BestTimer {
public:
    explicit BestTimer(const char* name) : name_(name), start_(std::chrono::steady_clock::now()) {}
    ~BestTimer() {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        double& best = BestTimes()[name_];
        if (best == 0 || s < best)
            best = s;
    }

private:
    const char* name_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace kv::bench
