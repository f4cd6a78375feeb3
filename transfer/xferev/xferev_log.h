// The run log xferev.log in the member's evledger folder: the consumptions a writer left out.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

class TXferevLog {
public:
    explicit TXferevLog(std::filesystem::path file) : file_(std::move(file)) {}

    // Appends text (UTF-8, with its own CR LF) as Windows-1252, creating the file when missing;
    // raises EKvIOErr with the file's name and the system's reason when the write fails.
    void Write(const std::string& text) const;
    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

} // namespace kv
