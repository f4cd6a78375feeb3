// The handheld library's timing probes: the start and the end of a routine, with its parameters,
// told to the key figures' log client (which this library leaves off unless a host sets it).
#pragma once

#include <string>
#include <utility>

#include "fieldplan/keyfigures/key_figure_engine.h"

namespace kv {

class TTimingProbe {
public:
    TTimingProbe(const TKeyFigureEngine& engine, std::string unit, std::string routine,
                 const std::string& params = {})
        : engine_(engine), unit_(std::move(unit)), routine_(std::move(routine)) {
        engine_.CallLogStart(unit_, routine_);
        if (!params.empty() && engine_.LogMsg)
            engine_.LogMsg(unit_, params);
    }
    // A log client that raises at the end must not take the routine's own result or error with it.
    ~TTimingProbe() {
        try {
            engine_.CallLogLeave(unit_, routine_);
        } catch (...) {
        }
    }
    TTimingProbe(const TTimingProbe&) = delete;
    TTimingProbe& operator=(const TTimingProbe&) = delete;

private:
    const TKeyFigureEngine& engine_;
    std::string unit_;
    std::string routine_;
};

} // namespace kv
