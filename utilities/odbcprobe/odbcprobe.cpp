// The installer library is opened once at load and kept for the life of the process.
#include "utilities/odbcprobe/odbcprobe_abi.h"

#include <dlfcn.h>
#include <strings.h>

namespace {

constexpr const char* DriverName = "SQLite3";
constexpr unsigned short ListBytes = 1000;

// BOOL SQLGetInstalledDrivers(LPSTR lpszBuf, WORD cbBufMax, WORD* pcbBufOut)
using TGetInstalledDrivers = int (*)(char* buffer, unsigned short bufferMax, unsigned short* bufferOut);

TGetInstalledDrivers getInstalledDrivers = nullptr;

__attribute__((constructor)) void BindInstaller() {
    void* installer = ::dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_LOCAL);
    if (installer)
        getInstalledDrivers =
            reinterpret_cast<TGetInstalledDrivers>(::dlsym(installer, "SQLGetInstalledDrivers"));
}

} // namespace

int32_t ODBCdriverOk() {
    if (!getInstalledDrivers)
        return 0;
    char list[ListBytes + 1] = {};
    unsigned short length = 0;
    if (!getInstalledDrivers(list, ListBytes, &length))
        return 0;
    // The names, each ended by a zero byte; the walk never leaves the buffer, whatever length
    // the installer reports.
    const unsigned end = length < ListBytes ? length + 1u : ListBytes;
    unsigned start = 0;
    for (unsigned i = 0; i < end; ++i) {
        if (list[i] != '\0')
            continue;
        if (i > start && ::strcasecmp(list + start, DriverName) == 0)
            return 1;
        start = i + 1;
    }
    return 0;
}
