// Ravnport.log: one run's conversion messages, one line each, in the norm folder's ZUZI folder.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/date_time.h"

namespace kv {

class TConvLog {
public:
    TConvLog() = default;
    ~TConvLog();
    TConvLog(const TConvLog&) = delete;
    TConvLog& operator=(const TConvLog&) = delete;

    // <normerDir>ZUZI\Ravnport.log (a suite path; the separator after normerDir is added when
    // missing), created or truncated. EKvFatalErr "¤0 Kunne ikke åbne logfilen: %0:s" (translated)
    // when it cannot be opened.
    void Open(const std::string& normerDir);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& FileName() const { return fileName_; }

    // The line "<prefix> <text>", Windows-1252 with CR LF; the prefix is the time "yyyy-mm-dd hh:nn"
    // for kind 0, "---", "***", "!!!", "###" for kinds 1 to 4 and "???" for any other. A failed
    // write raises EInOutError. Then the line goes to the sink.
    void WriteConvLog(int kind, const std::string& text);

    // The line as WriteConvLog writes it (UTF-8, without the line end).
    std::string FormLine(int kind, const std::string& text) const;

    // The clock of kind-0 lines (tests set their own); local time by default.
    std::function<TDateTime()> Clock = [] { return Now(); };
    // Every line written, for the setup form's result list.
    std::function<void(const std::string& line)> LineSink;
    // Translate of the framework; the "¤n " prefix is removed when none is set.
    std::function<std::string(const std::string&)> Translate;

private:
    std::FILE* file_ = nullptr;
    std::string fileName_;
};

} // namespace kv
