// The property list of the link editor, from the property folders and the menu database.
#include "transfer/pocksync/property_list.h"

#include "datalayer/general/text_helpers.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/code_page.h"
#include "platform/win_path.h"
#include "transfer/pocksync/config_folders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace kv::pocksync {

namespace fs = std::filesystem;

namespace {

bool HoldsFieldDatabase(const fs::path& folder, const std::string& name) {
    const auto file = PathInside(folder, name + "/Zuzi/MarkDb.mdb");
    std::error_code ec;
    return file && fs::is_regular_file(ResolveNativePath(*file), ec);
}

// The member's name in Windows-1252, or nothing when the number is no member's.
std::optional<std::string> MemberName(ODBCdbCl& menuDb, const std::string& number) {
    char name[256] = {};
    TDynSQL query("listProperties", menuDb);
    query.AddColumn("MED_NAVN", name, 'C', sizeof name - 1);
    query.Execute("select MED_NAVN from MENUDB_MEDLEM where MED_MEDLEMNUMMER = " + SQLQuote(number));
    if (!query.Succeeded())
        return std::nullopt;
    return std::string(name);
}

} // namespace

void listProperties(const std::string& ejendomdir, ODBCdbCl& menuDb, std::vector<std::string>& list) {
    const fs::path folder = SuiteFile(ejendomdir);
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    // A member look-up that fails only leaves its folder out.
    TQuietODBCErrors quiet(menuDb.Layer());
    for (const std::string& name : names) {
        if (!HoldsFieldDatabase(folder, name))
            continue;
        try {
            if (auto member = MemberName(menuDb, name)) {
                std::string trimmed = Cp1252ToUtf8(*member);
                TrimBlanks(trimmed);
                list.push_back(name + " - " + trimmed);
            }
        } catch (...) {
            // A folder whose look-up fails is left out, as the link editor expects.
        }
    }
}

} // namespace kv::pocksync
