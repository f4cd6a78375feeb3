// TRapi: the remote file API and the table filter bound at run time, and the copies on top.
#include "transfer/pocksync/rapi.h"

#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"
#include "platform/registry.h"
#include "platform/win_path.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <vector>

namespace kv {

namespace fs = std::filesystem;
using namespace kv::device;

namespace {

// The answer of RapiInit, RapiUninit and Convert when a library or one of its entries cannot be
// had, as opposed to a result the library itself returned.
constexpr std::int32_t NotAvailable = 65535;
// Both copies move at most this many bytes at a time: a file of 2500 bytes goes as 1024, 1024 and
// 452. It is also the most CeGetSmallFileContent reads.
constexpr std::int64_t BlockSize = 1024;
// A small file's text must be shorter than this, so it holds at most MaxDeviceNameLength
// characters.
constexpr int SmallFileBufferCharacters = MaxDeviceNameLength + 1;

constexpr const char* TableFilterKey =
    "\\Software\\Microsoft\\Windows CE "
    "Services\\Services\\Synchronization\\All\\MS.WinCE.Table\\MicrosoftTable";
constexpr const char* DefaultTableFilter = "adofiltr.so";

// A handle as the 32-bit program printed it.
std::string Hex(HANDLE handle, int digits) {
    char text[16];
    // The digits are a minimum width, not a cut: 0x2A at four digits prints 002A, while a handle
    // with all bits set prints FFFFFFFF at four digits too. Only the low 32 bits are shown.
    std::snprintf(
        text, sizeof text, "%0*X", digits,
        static_cast<unsigned>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle))));
    return text;
}

std::string Decimal(HANDLE handle) {
    // Signed, unlike Hex: a handle with all bits set reads -1.
    return std::to_string(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(handle)));
}

bool HoldsZero(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

// The UTF-16 name RAPI takes; none for a name that does not fit its 510 characters with the
// terminator or holds a zero: cut, it could name another file.
std::optional<std::u16string> DeviceName(const std::string& deviceFile) {
    std::u16string name = Cp1252ToUtf16(deviceFile);
    if (name.size() > static_cast<std::size_t>(MaxDeviceNameLength) || HoldsZero(deviceFile))
        return std::nullopt;
    return name;
}

// Status lines are put together in Windows-1252, the code page the handheld names already come in,
// so a local path is converted before it is joined to them.
std::string Local(const fs::path& path) {
    return Utf8ToCp1252(path.string());
}

// The low byte goes first whatever the byte order of the machine: "A" becomes 41 00. No terminator
// and no byte order mark are added.
std::string Utf16LeBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// The bytes as UTF-16LE up to the first zero character; an odd last byte is no character.
std::u16string Utf16LeText(const char* bytes, std::size_t count) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        // The casts to unsigned char matter where char is signed: a low byte of E6 would otherwise
        // extend its sign over the high byte.
        const auto c = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

} // namespace

TRapi::TRapi(fs::path libraryFolder) : libraryFolder_(std::move(libraryFolder)) {}

// This body runs before the members are destroyed, so the library is still loaded when its entry
// is called. Without a connection there is nothing to end.
TRapi::~TRapi() {
    if (connected_ && ceRapiUninit_ != nullptr)
        ceRapiUninit_();
}

void TRapi::Status(const std::string& text) {
    if (OnStatus)
        OnStatus(*this, text);
}

// 1024 of 2500 bytes reports 40. A total of zero is never divided by: 0 of 0 reports 0, and
// anything done beyond the total reports 100.
void TRapi::DoProgress(std::int64_t total, std::int64_t done) {
    if (!OnProgress)
        return;
    int percent = 0;
    if (total >= done && total != 0)
        percent = static_cast<int>(std::clamp<std::int64_t>(done * 100 / total, 0, 100));
    else if (done > total)
        percent = 100;
    OnProgress(*this, percent);
}

bool TRapi::LoadRapiLibrary() {
    std::string error;
    rapi_ = TDynamicLibrary::Open("RAPI.DLL", error, libraryFolder_);
    if (!rapi_)
        return false;
    // The entries are not tested here. Each is tested for null where it is used, so a library that
    // lacks one still serves the calls that do without it.
    ceRapiInit_ = rapi_->Bind<CeRapiInitFn>("CeRapiInit");
    ceRapiUninit_ = rapi_->Bind<CeRapiUninitFn>("CeRapiUninit");
    ceCreateFile_ = rapi_->Bind<CeCreateFileFn>("CeCreateFile");
    ceReadFile_ = rapi_->Bind<CeReadFileFn>("CeReadFile");
    ceWriteFile_ = rapi_->Bind<CeWriteFileFn>("CeWriteFile");
    ceCloseHandle_ = rapi_->Bind<CeCloseHandleFn>("CeCloseHandle");
    ceDeleteFile_ = rapi_->Bind<CeDeleteFileFn>("CeDeleteFile");
    ceGetFileSize_ = rapi_->Bind<CeGetFileSizeFn>("CeGetFileSize");
    return true;
}

// Returns 0 when the library cannot be opened and -1 once it is loaded, whatever RapiInit
// answered. The file methods ignore the result, because without the library CreateFile reports the
// failure and returns an invalid handle.
int TRapi::LoadRapi() {
    if (!rapi_ && !LoadRapiLibrary())
        return 0;
    RapiInit();
    return -1;
}

std::int32_t TRapi::RapiInit() {
    // Lets every file method call LoadRapi first: while the connection stands, this returns at
    // once without a second CeRapiInit.
    if (connected_)
        return 0;
    if (!rapi_ && !LoadRapiLibrary())
        return NotAvailable;
    if (ceRapiInit_ == nullptr)
        return NotAvailable;
    // Connected only once the handheld answered: an undocked start must not stop every later try.
    const HRESULT result = ceRapiInit_();
    connected_ = result == S_Ok;
    return result;
}

std::int32_t TRapi::RapiUninit() {
    if (!connected_)
        return 0;
    connected_ = false;
    if (LoadRapi() == 0)
        return NotAvailable;
    // The two conversion pointers lead into the filter library and must be cleared with it. The
    // next conversion loads it again through LoadTableFilter.
    tableFilter_.reset();
    desktopToDevice_ = nullptr;
    deviceToDesktop_ = nullptr;
    if (ceRapiUninit_ == nullptr)
        return NotAvailable;
    return ceRapiUninit_();
}

// The registry value is read as a path, a comma and more, of which the part before the first comma
// is kept: "C:\x\filter.dll,-1" gives "C:\x\filter.dll". A missing value or one without a comma
// gives the default name.
std::string TRapi::GetTableFilterPath() const {
    const auto value = TRegistry(RegistryRoot::LocalMachine, TableFilterKey).ReadString("DefaultIcon");
    if (!value || value->find(',') == std::string::npos)
        return DefaultTableFilter;
    return value->substr(0, value->find(','));
}

// Loaded at the first conversion and then kept. As in LoadRapi, -1 is success and 0 failure; it
// says nothing about the two entries, which Convert tests itself.
int TRapi::LoadTableFilter() {
    if (tableFilter_)
        return -1;
    std::string error;
    tableFilter_ = TDynamicLibrary::Open(NativePath(GetTableFilterPath()).string(), error, libraryFolder_);
    if (!tableFilter_)
        return 0;
    desktopToDevice_ = tableFilter_->Bind<TableConversionFn>("DESKTOPTODEVICE");
    deviceToDesktop_ = tableFilter_->Bind<TableConversionFn>("DEVICETODESKTOP");
    return -1;
}

fs::path TRapi::TableFilterFile() const {
    return tableFilter_ ? tableFilter_->Path() : fs::path();
}

// The entry comes as a pointer to member and not as its value, because LoadTableFilter may fill
// the member only inside this call. A value passed by the caller would have been read before that,
// and be null the first time.
std::int32_t TRapi::Convert(TableConversionFn TRapi::*entry, const fs::path& desktopFile,
                            const std::string& tableList, bool sync, std::int32_t overwrite,
                            const std::string& deviceFile) {
    if (LoadTableFilter() == 0 || this->*entry == nullptr)
        return NotAvailable;
    // A text cut at a zero, or a path Windows-1252 cannot spell, would name another file.
    bool replaced = false;
    const std::string desktop = Utf8ToCp1252(desktopFile.string(), replaced);
    if (replaced || HoldsZero(desktop) || HoldsZero(tableList) || HoldsZero(deviceFile))
        return E_InvalidArg;
    return (this->*entry)(desktop.c_str(), tableList.c_str(), sync ? 1 : 0, overwrite, deviceFile.c_str());
}

std::int32_t TRapi::DesktopToDevice(const fs::path& desktopFile, const std::string& tableList, bool sync,
                                    std::int32_t overwrite, const std::string& deviceFile) {
    return Convert(&TRapi::desktopToDevice_, desktopFile, tableList, sync, overwrite, deviceFile);
}

std::int32_t TRapi::DeviceToDesktop(const fs::path& desktopFile, const std::string& tableList, bool sync,
                                    std::int32_t overwrite, const std::string& deviceFile) {
    return Convert(&TRapi::deviceToDesktop_, desktopFile, tableList, sync, overwrite, deviceFile);
}

HANDLE TRapi::CreateFile(const std::string& deviceFile, bool forWriting) {
    if (!rapi_) {
        Status("RAPI not loaded");
        return InvalidHandle();
    }
    if (ceCreateFile_ == nullptr) {
        Status("CeCreateFile not defined");
        return InvalidHandle();
    }
    const auto name = DeviceName(deviceFile);
    if (!name) {
        Status("CE file name not usable");
        return InvalidHandle();
    }
    // Writing uses CreateAlways, so a handheld file of that name loses its content as soon as it
    // is opened. Reading uses OpenExisting and creates nothing, which CeFileExists depends on.
    const HANDLE handle = forWriting ? ceCreateFile_(name->c_str(), GenericWrite, FileShareRead, nullptr,
                                                     CreateAlways, FileAttributeNormal, nullptr)
                                     : ceCreateFile_(name->c_str(), GenericRead, FileShareRead, nullptr,
                                                     OpenExisting, FileAttributeNormal, nullptr);
    Status("CeCreateFile siger " + Hex(handle, 8));
    return handle;
}

// True means only that the call succeeded. Fewer bytes than asked for may have come, or none at
// the end of the file, so callers must look at done as well.
bool TRapi::ReadFile(HANDLE file, void* buffer, DWORD count, DWORD& done) {
    done = 0;
    return ceReadFile_ != nullptr && ceReadFile_(file, buffer, count, &done, nullptr) != 0;
}

bool TRapi::WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD& done) {
    done = 0;
    return ceWriteFile_ != nullptr && ceWriteFile_(file, buffer, count, &done, nullptr) != 0;
}

bool TRapi::CloseHandle(HANDLE file) {
    return ceCloseHandle_ != nullptr && ceCloseHandle_(file) != 0;
}

bool TRapi::DeleteFile(const std::string& deviceFile) {
    const auto name = DeviceName(deviceFile);
    return ceDeleteFile_ != nullptr && name && ceDeleteFile_(name->c_str()) != 0;
}

std::int64_t TRapi::GetFileSize(HANDLE file) {
    if (ceGetFileSize_ == nullptr)
        return NotAvailable;
    // Read as the 32-bit signed size the callers test for a negative answer.
    return static_cast<std::int32_t>(ceGetFileSize_(file, nullptr));
}

// The total serves only the progress report, which starts at 0 even when the open fails. The
// caller must test the handle.
HANDLE TRapi::CreateForWriting(const std::string& deviceFile, std::int64_t total) {
    const HANDLE handle = CreateFile(deviceFile, true);
    DoProgress(total, 0);
    Status(handle == InvalidHandle() ? "CE file NOT opened!" : "Files are opened.");
    return handle;
}

void TRapi::FinishWriting(HANDLE handle, const std::string& deviceFile, int result) {
    Status("Close CE file.");
    // Closed before the delete below, since the handle was opened without sharing deletion and
    // would stand in its way.
    CloseHandle(handle);
    // A handheld file written in part must not pass for the whole one.
    if (result != 0)
        DeleteFile(deviceFile);
}

// Returns 0 when all is copied, -3 when the local file cannot be read, -2 when the handheld file
// cannot be created and -1 when a block fails. The local file is opened first, so a missing source
// leaves the handheld's file untouched.
int TRapi::CeCopyFileToCe(const fs::path& localFile, const std::string& deviceFile) {
    Status("CeCopyFileToCe from " + Local(localFile) + " to " + deviceFile);
    LoadRapi();
    std::ifstream local(localFile, std::ios::binary);
    local.seekg(0, std::ios::end);
    // The position at the end of the file is its size; a failed open or seek gives -1 and ends in
    // the -3 below.
    const std::int64_t size = local ? static_cast<std::int64_t>(local.tellg()) : -1;
    local.seekg(0, std::ios::beg);
    if (!local || size < 0) {
        Status("Local file NOT opened!");
        return -3;
    }
    const HANDLE handle = CreateForWriting(deviceFile, size);
    if (handle == InvalidHandle())
        return -2;
    int result = 0;
    std::vector<char> block(BlockSize + 1);
    std::int64_t moved = 0;
    while (moved < size) {
        Status("Bytes moved: " + std::to_string(moved) + " Bytes total: " + std::to_string(size));
        // Only chooses the wording of the status line; the min in the read sets the amount.
        const bool rest = size - moved <= BlockSize;
        local.read(block.data(), std::min(BlockSize, size - moved));
        const auto n = static_cast<DWORD>(local.gcount());
        Status(std::string(rest ? "Read rest - actually read: " : "Read full block size - actually read: ") +
               std::to_string(n));
        DWORD written = 0;
        // A read of zero bytes must end the loop: if the local file shrank, moved would never
        // reach size. A block written only in part counts as a failure too.
        if (n == 0 || !WriteFile(handle, block.data(), n, written) || written != n) {
            Status("CeWriteFile fails!");
            result = -1;
            break;
        }
        moved += written;
        Status(std::to_string(moved) + " bytes written.");
        DoProgress(size, moved);
    }
    Status("Close local file.");
    local.close();
    FinishWriting(handle, deviceFile, result);
    return result;
}

// After -2 there is no handle, but after -3 the file is open and the caller must still close it.
// That is why both callers return at once on -2 only and otherwise run on to CloseHandle.
int TRapi::OpenForReading(const std::string& deviceFile, HANDLE& handle, std::int64_t& size) {
    handle = CreateFile(deviceFile, false);
    if (handle == InvalidHandle()) {
        Status("CE file NOT opened!");
        return -2;
    }
    size = GetFileSize(handle);
    if (size < 0) {
        Status("CE file not found!");
        return -3;
    }
    return 0;
}

// Returns 0 when copied, -2 or -3 from OpenForReading, -4 when the file is larger than maxBytes
// and -1 when reading or writing fails. The size is tested before the local file is touched.
int TRapi::CeCopyFileFromCe(const std::string& deviceFile, const fs::path& localFile, std::int64_t maxBytes) {
    Status("CeCopyFileFromCe from " + deviceFile + " to " + Local(localFile));
    LoadRapi();
    HANDLE handle = InvalidHandle();
    std::int64_t size = 0;
    int result = OpenForReading(deviceFile, handle, size);
    if (result == -2)
        return result;
    if (result == 0 && size > maxBytes) {
        Status("CE file too large: " + std::to_string(size) + " bytes");
        result = -4;
    }
    if (result == 0) {
        // The local file is replaced whole once every block arrived, or stays as it was.
        std::optional<TReplacementFile> local;
        // Caught here so that an output file that cannot be opened still leads to the closing of
        // the handheld's file at the end.
        try {
            local.emplace(localFile);
        } catch (const EInOutError& e) {
            result = -1;
            Status("Failed to open output file: " + std::to_string(result));
            Status("Error is " + std::to_string(e.Code()));
        }
        if (local) {
            std::vector<char> block(BlockSize + 1);
            DoProgress(size, 0);
            Status("Files are opened.");
            std::int64_t moved = 0;
            while (moved < size) {
                Status("Bytes moved: " + std::to_string(moved) + " Bytes total: " + std::to_string(size));
                const auto n = static_cast<DWORD>(std::min(BlockSize, size - moved));
                Status("Read " + std::to_string(n) + " bytes this time");
                DWORD read = 0;
                // A file that shrank while it was read ends the copy as a failed read.
                if (!ReadFile(handle, block.data(), n, read) || read == 0) {
                    Status("CeReadFile fails!");
                    result = -1;
                    break;
                }
                // Only the bytes that arrived are written. Unlike a short write, a short read is
                // no error: after 600 of 1024 bytes the next round asks again from there.
                if (local->Write(block.data(), read) != 0) {
                    Status("Failed to write output file");
                    result = -1;
                    break;
                }
                moved += read;
                Status(std::to_string(moved) + " bytes written.");
                DoProgress(size, moved);
            }
            Status("Close local file.");
            // Commit can fail even though every block arrived, for which the result turns to -1.
            // The catch also keeps the handheld's file from being left open.
            try {
                if (result == 0)
                    local->Commit();
                else
                    local->Abandon();
            } catch (const EInOutError& e) {
                Status("Error is " + std::to_string(e.Code()));
                result = -1;
            }
        }
    }
    Status("Close CE file.");
    CloseHandle(handle);
    return result;
}

// Tested by opening the file for reading, so false also covers a file that cannot be opened, a
// name DeviceName refuses and a RAPI library that is not loaded.
bool TRapi::CeFileExists(const std::string& deviceFile) {
    Status("CeFileExists " + deviceFile);
    LoadRapi();
    const HANDLE handle = CreateFile(deviceFile, false);
    Status("ceCreateFile result: " + Decimal(handle));
    if (handle == InvalidHandle()) {
        Status("File doesn't exist." + Hex(handle, 4));
        return false;
    }
    Status("File exists." + Hex(handle, 4));
    CloseHandle(handle);
    return true;
}

bool TRapi::CeFileDelete(const std::string& deviceFile) {
    Status("CeFileDelete " + deviceFile);
    LoadRapi();
    return DeleteFile(deviceFile);
}

// The text is Windows-1252 and is stored as UTF-16LE without a terminator. Returns 0, -2 when the
// file cannot be created, or -1 for a text too long or a failed write. The length is tested before
// the open, so a refused text leaves an existing file as it was.
int TRapi::CeCreateSmallFileWithContent(const std::string& deviceFile, const std::string& text) {
    Status("CeCreateSmallFileWithContent " + deviceFile + " containing \"" + text + "\"");
    LoadRapi();
    const std::u16string wide = Cp1252ToUtf16(text);
    // A longer text is refused, not cut: the handheld would read a handshake that was never sent.
    if (wide.size() >= static_cast<std::size_t>(SmallFileBufferCharacters)) {
        Status("Text too long");
        return -1;
    }
    const HANDLE handle = CreateForWriting(deviceFile, SmallFileBufferCharacters);
    if (handle == InvalidHandle())
        return -2;
    const std::string bytes = Utf16LeBytes(wide);
    int result = 0;
    DWORD written = 0;
    if (WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), written) &&
        written == bytes.size()) {
        Status(std::to_string(written) + " bytes written.");
        // The progress began with the buffer size as its total, so the bytes written now serve as
        // both numbers: "ok" gives 4 of 4 and thus 100, while an empty text gives 0 of 0 and stays
        // at 0.
        DoProgress(written, written);
    } else {
        Status("CeWriteFile fails!");
        result = -1;
    }
    FinishWriting(handle, deviceFile, result);
    return result;
}

// Reads at most 1024 bytes, so 512 characters; the rest of a longer file is ignored without an
// error. The text is cleared first and is therefore empty after a failure.
int TRapi::CeGetSmallFileContent(const std::string& deviceFile, std::string& text) {
    text.clear();
    Status("Get small file content from " + deviceFile);
    LoadRapi();
    HANDLE handle = InvalidHandle();
    std::int64_t size = 0;
    int result = OpenForReading(deviceFile, handle, size);
    if (result == -2)
        return result;
    if (result == 0) {
        Status("File is opened.");
        const auto n = static_cast<DWORD>(std::min(size, BlockSize));
        Status("Read " + std::to_string(n) + " bytes from file");
        std::vector<char> bytes(BlockSize);
        DWORD read = 0;
        if (ReadFile(handle, bytes.data(), n, read)) {
            // Decodes the count that was read, not the count asked for, so the unused zeros of the
            // buffer play no part.
            text = Utf16ToCp1252(Utf16LeText(bytes.data(), read));
        } else {
            Status("CeReadFile fails!");
            result = -1;
        }
    }
    Status("Close CE file.");
    CloseHandle(handle);
    return result;
}

} // namespace kv
