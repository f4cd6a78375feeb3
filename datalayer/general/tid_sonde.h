// Named timing probes, owned by a probe list; the process has one list that every probe joins.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class TTidSondeList;

class tTidSonde {
public:
    using Clock = std::chrono::steady_clock;

    // A fresh probe (reset) in the process's probe list, which owns it.
    static tTidSonde& Create(std::string name);

    tTidSonde(const tTidSonde&) = delete;
    tTidSonde& operator=(const tTidSonde&) = delete;

    const std::string& Name() const { return name_; }
    // Elapsed time and count to 0, not running, enabled.
    void Reset();
    // When enabled: a measurement begins now (a running one starts over) and the count goes up.
    void Start();
    // Adds the time since Start to the elapsed time.
    void Stop();

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    bool Running() const { return running_; }
    int32_t Count() const { return count_; }
    // The sum of the finished measurements.
    Clock::duration Elapsed() const { return elapsed_; }

private:
    friend class TTidSondeList;
    explicit tTidSonde(std::string name);

    std::string name_;
    Clock::duration elapsed_{};
    Clock::time_point startTick_{};
    int32_t count_ = 0;
    bool enabled_ = true;
    bool running_ = false;
};

// Positions count from 0; a bad position raises EListError "List index out of bounds (<index>)".
class TTidSondeList {
public:
    TTidSondeList() = default;
    // Frees the probes from the last down to the first.
    ~TTidSondeList();
    TTidSondeList(const TTidSondeList&) = delete;
    TTidSondeList& operator=(const TTidSondeList&) = delete;

    int Count() const { return static_cast<int>(probes_.size()); }
    tTidSonde* GetItem(int index) const;
    // A fresh probe owned by this list.
    tTidSonde& Add(std::string name);
    // Frees the probe; a probe of another list is left alone.
    void Remove(const tTidSonde* probe);
    // Frees every probe, the last first.
    void Clear();

private:
    std::vector<std::unique_ptr<tTidSonde>> probes_;
};

// The process's probe list: made on first use, freed at exit.
TTidSondeList& TidSondeList();

} // namespace kv
