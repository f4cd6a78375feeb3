// The state of the loaded XmlOut2005 library: the data sets of the last SetData, the file name
// and the last error. It prints nothing, so it has no report form.
#pragma once

#include "reports/abi/library_last_error.h"
#include "reports/framework/report_library_abi.h"
#include "reports/xmlout2005/fertiliser_accounts_xml.h"

#include <optional>
#include <string>

namespace kv::reports {

class XmlOutLibrary : public LibraryLastError {
public:
    static XmlOutLibrary& Instance();

    // False with code 6 and the list's index error when a data set is absent.
    bool SetData(kv_strings* dataSets);
    void SetFileName(const std::string& utf8) { fileName_ = utf8; }
    // Builds the whole file and then puts it in place at once: on any failure (code 30) no new
    // file appears and an existing one stays as it was.
    bool DoXmlDump();

private:
    std::optional<FertiliserDataSets> data_;
    std::string fileName_;
};

// G_404: the registry value XmlKontaktTekst of the suite's key, "Korvane" when it is not set.
std::string XmlContactText();

} // namespace kv::reports
