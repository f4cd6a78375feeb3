// Writing Ravnport.log.
#include "fieldplan/ravn/conv_log.h"

#include <cerrno>
#include <filesystem>

#include "datalayer/general/kv_exceptions.h"
#include "datalayer/odbc/odbc_layer.h"
#include "framework/core/suite_config.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

TConvLog::~TConvLog() {
    Close();
}

// Closes any earlier log first, so one object can serve several runs. The ZUZI folder must exist,
// as opening a file does not create folders.
void TConvLog::Open(const std::string& normerDir) {
    Close();
    fileName_ = WithTrailingSeparator(normerDir) + "ZUZI/Ravnport.log";
    const std::filesystem::path path = ResolvePath(fileName_);
    // A read-only log is refused by its mode bits, which root would write through.
    std::error_code ec;
    // A log that does not exist yet is no regular file, so it counts as writable and is created
    // below.
    const auto status = std::filesystem::status(path, ec);
    const bool readOnly =
        !ec && std::filesystem::is_regular_file(status) &&
        (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
    if (!readOnly)
        file_ = std::fopen(path.c_str(), "wbe");
    // Close left file_ null, so a refused read-only log and a failed fopen end in the same error.
    if (file_ == nullptr) {
        const std::string pattern = "¤0 Kunne ikke åbne logfilen: %0:s";
        throw EKvFatalErr(
            Format(Translate ? Translate(pattern) : StripTranslationPrefix(pattern), {fileName_}));
    }
}

void TConvLog::Close() {
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    fileName_.clear();
}

std::string TConvLog::FormLine(int kind, const std::string& text) const {
    std::string prefix;
    switch (kind) {
    case 0:
        // In this format nn is the minutes; mm is the month.
        prefix = FormatDateTime("yyyy-mm-dd hh:nn", Clock());
        break;
    case 1:
        prefix = "---";
        break;
    case 2:
        prefix = "***";
        break;
    case 3:
        prefix = "!!!";
        break;
    case 4:
        prefix = "###";
        break;
    default:
        prefix = "???";
        break;
    }
    return prefix + " " + text;
}

// The sink is called last, so it hears only of lines that reached the file.
void TConvLog::WriteConvLog(int kind, const std::string& text) {
    const std::string line = FormLine(kind, text);
    if (file_ == nullptr)
        throw EInOutError("Ravnport.log er ikke åben", EBADF);
    const std::string bytes = Utf8ToCp1252(line) + "\r\n";
    // Flushing each line makes a full disk show at the line that failed, not at Close.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
        // Saved first, because later calls may change errno.
        const int error = errno;
        std::clearerr(file_);
        throw EInOutError("Kunne ikke skrive i logfilen " + fileName_, error);
    }
    if (LineSink)
        LineSink(line);
}

} // namespace kv
