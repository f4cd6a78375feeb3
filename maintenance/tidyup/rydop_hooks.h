// Where the field-database tidy-up sends its report lines and boxes: the program that links it
// fills the hooks (Mendkit its progress list and the framework's boxes, pdabridge its host's log).
#pragma once

#include <functional>
#include <string>

namespace kv {

struct TRydopHooks {
    // Every report line, translated and formatted (UTF-8).
    std::function<void(const std::string& text)> ReportRydopLine;
    // An information box (KvInformation).
    std::function<void(const std::string& text)> Information;
    // An error box (KvError).
    std::function<void(const std::string& text)> Error;
    // Called every few hundredths of a second while RunRydop works, so that a window can paint
    // and answer; false stops the run, which then changes nothing. Empty: the run goes on.
    std::function<bool()> KeepRunning;
};

} // namespace kv
