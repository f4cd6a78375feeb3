/*
 * Hands out a client only once the library is loaded and both exports are bound, so its holder can
 * call them without testing the pointers for null.
 */
#include "tools/kvhost/xml_library_client.h"

namespace kv::kvhost {

std::unique_ptr<XmlLibraryClient> XmlLibraryClient::Open(const std::string& path, std::string& errorText) {
    auto client = std::unique_ptr<XmlLibraryClient>(new XmlLibraryClient);
    const bool loaded = client->Load(path, errorText, [&](auto& bind) {
        bind(client->SetFileName, "SetFileName");
        bind(client->DoXmlDump, "DoXmlDump");
    });
    if (!loaded)
        return nullptr;
    return client;
}

bool XmlLibraryClient::SetFile(const std::string& utf8) {
    // The library receives a pointer to this local, which lives only until SetFile returns.
    const kv_short_string name = ShortString(utf8);
    return SetFileName(&name) != 0;
}

} // namespace kv::kvhost
