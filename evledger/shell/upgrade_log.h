// The upgrade's log konvertering.ev: Windows-1252 text with CR LF line ends, appended and flushed
// line by line so that it holds the run up to the last statement whatever happens next.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kv {

class TUpgradeLog {
public:
    // Deletes an old log and creates its folder; raises EInOutError when neither works out.
    explicit TUpgradeLog(std::filesystem::path file);

    const std::filesystem::path& File() const { return file_; }
    // The date and time texts in the user's short formats.
    static std::string DateText();
    static std::string TimeText();

    void Start();
    void Step(const std::string& name, bool code);
    // The statement header and its lines.
    void Statement(const std::string& text);
    void Success();
    void Failure(const std::string& error, const std::string& statement);
    // The run stopped at the step and rolled back.
    void Stopped(const std::string& step, const std::string& error);

private:
    void Write(const std::string& utf8Lines);
    std::filesystem::path file_;
};

} // namespace kv
