// A library deliverable in miniature for the tests: it links the ODBC layer and reports on its
// own copy of the layer's state, so that a test can load it twice beside a host.
#include <memory>
#include <string>
#include <vector>

#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::unique_ptr<kv::ODBCdbCl> connection;
std::vector<std::unique_ptr<kv::ODBCSTMT>> statements;

} // namespace

// Connects (once) by connectString and opens count more statements; answers the copy's number
// of live statements, or -1 when something failed. No exception leaves an export.
PROBE_EXPORT int ProbeOpenStatements(const char* connectString, int count) {
    try {
        if (!connection) {
            connection = std::make_unique<kv::ODBCdbCl>(kv::ODBCdbCl::Unconnected{});
            connection->DriverConnect(connectString);
        }
        if (!connection->Succeeded())
            return -1;
        for (int i = 0; i < count; ++i)
            statements.push_back(std::make_unique<kv::ODBCSTMT>(*connection));
        return kv::ODBCLayer().ODBCStmtRegistry.Count();
    } catch (...) {
        return -1;
    }
}

PROBE_EXPORT int ProbeStatementCount() {
    return kv::ODBCLayer().ODBCStmtRegistry.Count();
}
PROBE_EXPORT int ProbeEnvironmentUsers() {
    return kv::ODBCLayer().ODBCEnvUsers;
}
PROBE_EXPORT int ProbeRaiseSwitch() {
    return kv::ODBCLayer().RaiseODBCErrors ? 1 : 0;
}
PROBE_EXPORT void ProbeSetRaiseSwitch(int on) {
    kv::ODBCLayer().RaiseODBCErrors = on != 0;
}

PROBE_EXPORT void ProbeCloseAll() {
    statements.clear();
    connection.reset();
}
