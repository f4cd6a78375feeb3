/*
 * Opens a report library by adding the four printing exports to the shared ones that Load binds,
 * and hands out a client only when none is missing, so its callers need no null checks on the
 * exports.
 */
#include "tools/kvhost/report_library_client.h"

namespace kv::kvhost {

std::unique_ptr<ReportLibraryClient> ReportLibraryClient::Open(const std::string& path,
                                                               std::string& errorText) {
    auto client = std::unique_ptr<ReportLibraryClient>(new ReportLibraryClient);
    const bool loaded = client->Load(path, errorText, [&](auto& bind) {
        bind(client->SetPrinterPort, "SetPrinterPort");
        bind(client->SetPrinterOptions, "SetPrinterOptions");
        bind(client->Print, "Print");
        bind(client->Preview, "Preview");
    });
    // Load has set errorText; the partly bound client is destroyed here.
    if (!loaded)
        return nullptr;
    return client;
}

bool ReportLibraryClient::SetPort(const std::string& utf8) {
    const kv_short_string port = ShortString(utf8);
    return SetPrinterPort(&port) != 0;
}

} // namespace kv::kvhost
