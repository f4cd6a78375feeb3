/*
 * Keeps what the host has handed over between calls, and builds and stores the file when asked.
 * SetData and SetFileName must both have come before DoXmlDump, which uses the data and name last
 * given.
 */
#include "reports/xmlout2005/xml_out_library.h"

#include "platform/file_bytes.h"
#include "platform/platform_errors.h"
#include "platform/registry.h"

namespace kv::reports {

// Created at the first call and shared by all the exports.
XmlOutLibrary& XmlOutLibrary::Instance() {
    static XmlOutLibrary library;
    return library;
}

bool XmlOutLibrary::SetData(kv_strings* dataSets) {
    // Cleared first, so a failed lookup cannot leave an earlier call's data to be dumped.
    data_.reset();
    return Guard(6, [&] {
        data_ = FertiliserDataSets::LookUp(dataSets);
        return true;
    });
}

bool XmlOutLibrary::DoXmlDump() {
    return Guard(30, [&] {
        if (!data_)
            throw Exception("Der er ikke givet data til XML-filen (SetData mangler)");
        if (fileName_.empty())
            throw Exception("Der er ikke angivet et filnavn til XML-filen");
        // The bytes are complete before the target is touched, so a data error leaves the file
        // alone.
        const std::string bytes = FertiliserAccountsXml(*data_, XmlContactText());
        ReplaceFileContents(std::filesystem::path(fileName_), bytes);
        return true;
    });
}

std::string XmlContactText() {
    return TRegistry(RegistryRoot::CurrentUser, "\\Software\\QV\\KV30")
        .ReadString("XmlKontaktTekst")
        .value_or("Korvane");
}

} // namespace kv::reports
