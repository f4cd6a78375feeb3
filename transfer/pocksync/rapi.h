// TRapi: how the synchroniser reaches the docked handheld. It binds the remote file API
// (RAPI.DLL, RAPI.so here) and the table filter at run time and offers block-wise copies, an
// existence test, deletion and the small UTF-16 files of the handshake on top of them.
//
// Handheld names and the texts of small files are Windows-1252, as the handshake writes them;
// they become UTF-16 at the remote API. No operation raises: each answers a result code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/handheld_abi.h"

namespace kv {

class TDynamicLibrary;

class TRapi {
public:
    // libraryFolder: where RAPI.so and a table filter named without a folder are looked for;
    // empty means the program's folder.
    explicit TRapi(std::filesystem::path libraryFolder = {});
    ~TRapi();
    TRapi(const TRapi&) = delete;
    TRapi& operator=(const TRapi&) = delete;

    // A progress text for each step (Windows-1252).
    std::function<void(TRapi& sender, const std::string& text)> OnStatus;
    // The percentage of a running copy.
    std::function<void(TRapi& sender, int percent)> OnProgress;

    // -1 loaded (and CeRapiInit tried), 0 not loadable.
    int LoadRapi();
    // 0 already connected, 65535 not loadable or no entry, else CeRapiInit's result; the link
    // counts as connected only once CeRapiInit has succeeded.
    std::int32_t RapiInit();
    // The reset before a conversion is tried again: 0 when not connected, 65535 when RAPI
    // cannot be loaded or lacks the entry, else CeRapiUninit's result. The next conversion loads
    // the table filter afresh.
    std::int32_t RapiUninit();
    bool Connected() const { return connected_; }

    // The table filter's file: the local machine's registry value before its first comma, else
    // "adofiltr.so".
    std::string GetTableFilterPath() const;
    // -1 loaded, 0 not loadable.
    int LoadTableFilter();
    // The file the table filter was loaded from; empty while none is loaded.
    std::filesystem::path TableFilterFile() const;

    // The filter's result code, 65535 when the filter or its entry is missing. deviceFile is a
    // Windows-1252 handheld name; a desktop path that Windows-1252 cannot spell is refused with
    // E_InvalidArg before the filter is called.
    std::int32_t DesktopToDevice(const std::filesystem::path& desktopFile, const std::string& tableList,
                                 bool sync, std::int32_t overwrite, const std::string& deviceFile);
    std::int32_t DeviceToDesktop(const std::filesystem::path& desktopFile, const std::string& tableList,
                                 bool sync, std::int32_t overwrite, const std::string& deviceFile);

    // 0 copied, -1 a block could not be moved (the partial handheld file is deleted), -2 the
    // handheld file could not be created, -3 the local file could not be read.
    int CeCopyFileToCe(const std::filesystem::path& localFile, const std::string& deviceFile);
    // 0 copied, -1 a block could not be read or the local file could not be created (the local
    // file then stays as it was), -2 not opened, -3 size unknown, -4 larger than maxBytes (nothing
    // is read).
    int CeCopyFileFromCe(const std::string& deviceFile, const std::filesystem::path& localFile,
                         std::int64_t maxBytes);
    // Whether the handheld file can be opened for reading.
    bool CeFileExists(const std::string& deviceFile);
    bool CeFileDelete(const std::string& deviceFile);
    // The text as UTF-16LE without byte-order mark or terminator: 0 ok, -1 the write failed or
    // the text is longer than 509 characters (nothing is then created), -2 not created.
    int CeCreateSmallFileWithContent(const std::string& deviceFile, const std::string& text);
    // Up to the first 1024 bytes as UTF-16LE, to the first zero character: 0 ok, -1 the read
    // failed, -2 not opened, -3 size unknown. text is empty unless 0.
    int CeGetSmallFileContent(const std::string& deviceFile, std::string& text);

private:
    bool LoadRapiLibrary();
    // The handheld file opened for reading and its size: 0; -2 not opened; -3 the size unknown,
    // the file left open.
    int OpenForReading(const std::string& deviceFile, device::HANDLE& handle, std::int64_t& size);
    // The handheld file created for writing, the progress of total bytes begun; invalid when
    // not created.
    device::HANDLE CreateForWriting(const std::string& deviceFile, std::int64_t total);
    // Closes the file written; one that failed (result not 0) is deleted.
    void FinishWriting(device::HANDLE handle, const std::string& deviceFile, int result);
    void Status(const std::string& text);
    void DoProgress(std::int64_t total, std::int64_t done);
    std::int32_t Convert(device::TableConversionFn TRapi::*entry, const std::filesystem::path& desktopFile,
                         const std::string& tableList, bool sync, std::int32_t overwrite,
                         const std::string& deviceFile);

    // The raw entries; 0 (65535 for the size, an invalid handle for the create) when RAPI
    // cannot be loaded or lacks the entry.
    device::HANDLE CreateFile(const std::string& deviceFile, bool forWriting);
    bool ReadFile(device::HANDLE file, void* buffer, device::DWORD count, device::DWORD& done);
    bool WriteFile(device::HANDLE file, const void* buffer, device::DWORD count, device::DWORD& done);
    bool CloseHandle(device::HANDLE file);
    bool DeleteFile(const std::string& deviceFile);
    std::int64_t GetFileSize(device::HANDLE file);

    std::filesystem::path libraryFolder_;
    std::unique_ptr<TDynamicLibrary> rapi_;
    device::CeRapiInitFn ceRapiInit_ = nullptr;
    device::CeRapiUninitFn ceRapiUninit_ = nullptr;
    device::CeCreateFileFn ceCreateFile_ = nullptr;
    device::CeReadFileFn ceReadFile_ = nullptr;
    device::CeWriteFileFn ceWriteFile_ = nullptr;
    device::CeCloseHandleFn ceCloseHandle_ = nullptr;
    device::CeDeleteFileFn ceDeleteFile_ = nullptr;
    device::CeGetFileSizeFn ceGetFileSize_ = nullptr;
    bool connected_ = false;
    std::unique_ptr<TDynamicLibrary> tableFilter_;
    device::TableConversionFn desktopToDevice_ = nullptr;
    device::TableConversionFn deviceToDesktop_ = nullptr;
};

} // namespace kv
