// adofiltr.so: the table filter of the desktop synchronisation software, converting between a
// desktop database and a handheld database, both SQLite files holding the listed tables.
#include "platform/code_page.h"
#include "platform/handheld_abi.h"
#include "platform/win_path.h"
#include "tools/handheld_device/device_root.h"
#include "tools/handheld_device/table_copy.h"

#include <cstdint>
#include <filesystem>
#include <optional>

// Two exported C functions copy listed tables between a desktop file and a handheld file, one for
// each direction. Both pass their arguments to Convert, which checks for a planted failure, the
// arguments and the docking state before it resolves a path. CopyListedTables then does the work,
// with source and target chosen by the direction. The C linkage keeps the exported names
// unmangled, so a caller can bind them by name.
#define KV_FILTER_EXPORT extern "C" __attribute__((visibility("default")))

using namespace kv::device;
namespace fs = std::filesystem;

namespace {

bool Given(const char* text) {
    return text != nullptr && *text != 0;
}

enum class Direction { ToDevice, ToDesktop };

HRESULT Convert(Direction direction, const char* desktopFile, const char* tableList, std::int32_t overwrite,
                const char* deviceFile) {
    const fs::path root = kv::handheld::DeviceRoot();
    // Comes before the argument checks, so a planted code is answered even when the arguments
    // would be refused.
    if (const auto code = kv::handheld::TakeFailNext(root))
        return *code;
    if (!Given(desktopFile) || !Given(tableList) || !Given(deviceFile))
        return E_InvalidArg;
    if (!kv::handheld::Docked(root))
        return E_Fail;
    const auto device = kv::handheld::DeviceFilePath(root, kv::Cp1252ToUtf8(deviceFile));
    if (!device)
        return E_InvalidArg;
    // Both file names arrive as Windows-1252 bytes and are converted to UTF-8 before they become
    // paths.
    const fs::path desktop = kv::ResolvePath(kv::Cp1252ToUtf8(desktopFile));
    // Any nonzero overwrite counts as true, -1 included.
    return direction == Direction::ToDevice
               ? kv::handheld::CopyListedTables(desktop, *device, tableList, overwrite != 0)
               : kv::handheld::CopyListedTables(*device, desktop, tableList, overwrite != 0);
}

} // namespace

KV_FILTER_EXPORT HRESULT DESKTOPTODEVICE(const char* desktopFile, const char* tableList, BOOL,
                                         std::int32_t overwrite, const char* deviceFile) {
    try {
        return Convert(Direction::ToDevice, desktopFile, tableList, overwrite, deviceFile);
    } catch (...) {
        // No exception may cross the C boundary, so whatever is thrown becomes E_Fail.
        return E_Fail;
    }
}

KV_FILTER_EXPORT HRESULT DEVICETODESKTOP(const char* desktopFile, const char* tableList, BOOL,
                                         std::int32_t overwrite, const char* deviceFile) {
    try {
        return Convert(Direction::ToDesktop, desktopFile, tableList, overwrite, deviceFile);
    } catch (...) {
        return E_Fail;
    }
}
