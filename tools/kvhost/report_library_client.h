// A report library loaded by its file and its exports bound by name, as the field program does.
#pragma once

#include "tools/kvhost/library_client.h"

#include <memory>
#include <string>

namespace kv::kvhost {

class ReportLibraryClient : public LibraryClient {
public:
    // nullptr and errorText saying which library or export is missing.
    static std::unique_ptr<ReportLibraryClient> Open(const std::string& path, std::string& errorText);

    kv_SetPrinterPort SetPrinterPort = nullptr;
    kv_SetPrinterOptions SetPrinterOptions = nullptr;
    kv_Print Print = nullptr;
    kv_Preview Preview = nullptr;

    // The port as a ShortString in Windows-1252 (cut at 255 bytes).
    bool SetPort(const std::string& utf8);
};

} // namespace kv::kvhost
