// Writing an exchange file through the binary table file.
#include "transfer/common/transfer_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/general/kv_exceptions.h"
#include "platform/delphi_format.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

constexpr const char* WriteErrorText = "Kan ikke skrive filen %0:s: %1:s";

[[noreturn]] void RaiseFileError(const char* text, const std::string& fileName, int code) {
    throw EKvIOErr(Format(text, {fileName, std::system_category().message(code)}));
}

// By its mode bits, so that a folder the user made read-only holds for root too.
bool InReadOnlyFolder(const std::string& fileName) {
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    return IsReadOnlyFile(folder.empty() ? std::filesystem::path(".") : folder);
}

} // namespace

void SaveTransferFile(TRAMTable& table, const std::string& fileName) {
    if (InReadOnlyFolder(fileName))
        RaiseFileError(WriteErrorText, fileName, EACCES);
    TBinFile file(fileName);
    try {
        file.OpenWrite();
    } catch (const EKvIOErr&) {
        // The file's own text names the file but not the reason.
        RaiseFileError(WriteErrorText, fileName, file.OpenWriteError());
    }
    try {
        table.SaveToBinFile(file);
        file.Close();
    } catch (const EInOutError& e) {
        // The file's own "I/O error <n>" names neither the file nor the reason.
        RaiseFileError(WriteErrorText, fileName, e.Code());
    }
}

void AppendToTransferFile(const std::string& fileName, const std::string& bytes) {
    if (InReadOnlyFolder(fileName))
        RaiseFileError(WriteErrorText, fileName, EACCES);
    try {
        AppendToFile(fileName, bytes);
    } catch (const EInOutError& e) {
        RaiseFileError(WriteErrorText, fileName, e.Code());
    }
}

void RemoveTransferFile(const std::string& fileName) {
    constexpr const char* text = "Kan ikke slette filen %0:s: %1:s";
    std::error_code ec;
    if (InReadOnlyFolder(fileName) && std::filesystem::exists(fileName, ec))
        RaiseFileError(text, fileName, EACCES);
    std::filesystem::remove(fileName, ec);
    if (ec)
        RaiseFileError(text, fileName, ec.value());
}

} // namespace kv
