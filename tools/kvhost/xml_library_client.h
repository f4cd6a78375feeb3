// A library that writes the fertiliser accounts as a file (XmlOut2005), loaded by its file and
// its exports bound by name, as the field program does.
#pragma once

#include "tools/kvhost/library_client.h"

#include <memory>
#include <string>

namespace kv::kvhost {

class XmlLibraryClient : public LibraryClient {
public:
    // nullptr and errorText saying which library or export is missing.
    static std::unique_ptr<XmlLibraryClient> Open(const std::string& path, std::string& errorText);

    kv_SetFileName SetFileName = nullptr;
    kv_DoXmlDump DoXmlDump = nullptr;

    // The name as a ShortString in Windows-1252 (cut at 255 bytes).
    bool SetFile(const std::string& utf8);
};

} // namespace kv::kvhost
