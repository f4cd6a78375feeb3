// The tidy-up's pace: while it works, the program that runs it gets a call every few hundredths
// of a second, so that its window can paint and answer; the call may stop the run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace kv {

class TTidyPace {
public:
    // keepRunning may be empty: the run then goes on without calls.
    explicit TTidyPace(std::function<bool()> keepRunning);

    // A step of work (a row looked at, read or written). Now and then it calls keepRunning; when
    // that answers false it raises EKvFatalErr "Afbrudt af brugeren.", so that the run rolls
    // back.
    void Tick() {
        if ((++ticks_ & TicksBetweenLooks) == 0)
            Look();
    }

private:
    // The clock is read once in so many ticks: a tick may cost less than reading it.
    static constexpr uint32_t TicksBetweenLooks = 63;

    void Look();

    std::function<bool()> keepRunning_;
    uint32_t ticks_ = 0;
    std::chrono::steady_clock::time_point lastCall_;
};

} // namespace kv
