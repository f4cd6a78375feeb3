// The calls to the running program between the tidy-up's rows.
#include "maintenance/tidyup/tidy_pace.h"

#include "datalayer/general/kv_exceptions.h"
#include "framework/core/translate.h"

namespace kv {

namespace {

// Often enough for a window to feel alive, seldom enough to cost nothing.
constexpr std::chrono::milliseconds CallInterval{40};

} // namespace

TTidyPace::TTidyPace(std::function<bool()> keepRunning)
    : keepRunning_(std::move(keepRunning)), lastCall_(std::chrono::steady_clock::now()) {}

void TTidyPace::Look() {
    if (!keepRunning_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastCall_ < CallInterval)
        return;
    const bool goOn = keepRunning_();
    lastCall_ = std::chrono::steady_clock::now();
    if (!goOn)
        throw EKvFatalErr(Translate("¤0 Afbrudt af brugeren."));
}

} // namespace kv
