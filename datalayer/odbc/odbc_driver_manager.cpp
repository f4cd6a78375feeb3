// Binding the driver manager's entries by name, and this copy's binding of unixODBC.
#include "datalayer/odbc/odbc_driver_manager.h"

#include <type_traits>

#include "datalayer/general/user_message_hooks.h"
#include "platform/dynamic_library.h"

namespace kv {

// Looks up every listed ODBC function by name when the object is constructed and keeps the
// addresses in entries_, in list order. A missing library or function leaves a null entry and a
// report, and the loop goes on. The assertions stop the build if the layer's own ODBC types differ
// from the system's global ones.
static_assert(std::is_same_v<kv::SQLLEN, ::SQLLEN> && std::is_same_v<kv::SQLULEN, ::SQLULEN>);
static_assert(std::is_same_v<kv::RETCODE, ::RETCODE> && std::is_same_v<kv::HSTMT, ::SQLHSTMT>);

namespace {

#define KV_ODBC_ENTRY_NAME(name) #name,
constexpr const char* EntryNames[] = {KV_ODBC_CORE_ENTRIES(KV_ODBC_ENTRY_NAME)
                                          KV_ODBC_EXTENSION_ENTRIES(KV_ODBC_ENTRY_NAME)};
#undef KV_ODBC_ENTRY_NAME
// Positions in this array index entries_ too; the check catches a wrong count, not a wrong order.
static_assert(std::size(EntryNames) == ODBCEntryCount);

} // namespace

TODBCDriverManager::TODBCDriverManager(const std::string& library, const ReportHook& report) {
    // Must precede the loop, since LinkODBCFunction reads library_ and gives null without it.
    library_ = TDynamicLibrary::Open(library, loadError_);
    if (library_)
        loadError_.clear();
    // Core entries come first in the list, so one pass binds the two groups in their order.
    for (int i = 0; i < ODBCEntryCount; ++i) {
        entries_[i] = LinkODBCFunction(EntryNames[i]);
        if (entries_[i] == nullptr && report)
            report("Error", std::string("Unable to link function ") + EntryNames[i] + " in " + "ODBC32");
    }
}

TODBCDriverManager::~TODBCDriverManager() = default;

void* TODBCDriverManager::LinkODBCFunction(const std::string& name) const {
    return library_ ? library_->Symbol(name) : nullptr;
}

const char* TODBCDriverManager::EntryName(ODBCEntry entry) {
    return EntryNames[Index(entry)];
}

// Calls trace_ untested, so it must be set beforehand. A failed unbound call reads "ODBC
// SQLConnect -> -1 (not bound)".
void TODBCDriverManager::Trace(ODBCEntry entry, SQLRETURN rc, bool bound) const {
    std::string line = std::string("ODBC ") + EntryName(entry) + " -> " + std::to_string(rc);
    if (!bound)
        line += " (not bound)";
    trace_(line);
}

TODBCDriverManager& ODBCDriverManager() {
    // Built on the first call; a warning hook installed after that misses the link reports.
    static TODBCDriverManager binding("libodbc.so.2",
                                      [](const std::string& caption, const std::string& text) {
                                          if (MessageHooks().warning)
                                              MessageHooks().warning(caption, text);
                                      });
    return binding;
}

} // namespace kv
