#include "tools/kvhost/xml_library_client.h"

#include "platform/code_page.h"

#include <algorithm>
#include <cstring>

namespace kv::kvhost {

std::unique_ptr<XmlLibraryClient> XmlLibraryClient::Open(const std::string& path, std::string& errorText) {
    std::unique_ptr<TDynamicLibrary> library = TDynamicLibrary::Open(path, errorText);
    if (!library)
        return nullptr;
    auto client = std::unique_ptr<XmlLibraryClient>(new XmlLibraryClient);
    bool complete = true;
    auto bind = [&](auto& slot, const char* name) {
        slot = library->Bind<std::remove_reference_t<decltype(slot)>>(name);
        if (slot == nullptr && complete) {
            errorText = std::string("Eksporten ") + name + " mangler i " + path;
            complete = false;
        }
    };
    bind(client->GetDLLInfo, "GetDLLInfo");
    bind(client->AllocateResources, "AllocateResources");
    bind(client->dllResourcesAllocated, "dllResourcesAllocated");
    bind(client->SetData, "SetData");
    bind(client->SetFileName, "SetFileName");
    bind(client->DoXmlDump, "DoXmlDump");
    bind(client->FreeResources, "FreeResources");
    bind(client->GetLastError, "GetLastError");
    if (!complete)
        return nullptr;
    client->library_ = std::move(library);
    return client;
}

LastError XmlLibraryClient::Error(int32_t maxLen) const {
    kv_short_string message{};
    LastError error;
    GetLastError(&error.code, &message, maxLen);
    error.text = Cp1252ToUtf8(std::string_view(message.text, message.length));
    return error;
}

bool XmlLibraryClient::SetFile(const std::string& utf8) {
    const std::string bytes = Utf8ToCp1252(utf8);
    kv_short_string name{};
    name.length = static_cast<uint8_t>(std::min<size_t>(bytes.size(), 255));
    std::memcpy(name.text, bytes.data(), name.length);
    return SetFileName(&name) != 0;
}

} // namespace kv::kvhost
