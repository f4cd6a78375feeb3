// The state that each copy of the ODBC layer keeps: its binding, switches, shared environment,
// statement registry and the hooks through which it reaches the rest of the suite.
//
// Every program and every library deliverable that links the layer has its own ODBCLayer()
// (libraries are linked with hidden visibility and opened RTLD_LOCAL). Tests make their own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "datalayer/catalogue/catalogue.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_statement_registry.h"
#include "datalayer/odbc/odbc_types.h"
#include "datalayer/odbc/table_writes.h"

namespace kv {

class TODBCDriverManager;

// GetODBCConnectString: the complete connect string configured for a data source (with the
// default user and password added where it names none), or nothing when none is configured.
using ODBCConnectStringProvider = std::function<std::optional<std::string>(
    const std::string& dsn, const std::string& defaultUid, const std::string& defaultPwd)>;

class TODBCLayer {
public:
    // On this copy's binding of the driver manager.
    TODBCLayer();
    explicit TODBCLayer(TODBCDriverManager& odbc);
    TODBCLayer(const TODBCLayer&) = delete;
    TODBCLayer& operator=(const TODBCLayer&) = delete;

    TODBCDriverManager& ODBC() const { return *odbc_; }

    // The schema generation whose tables and columns this copy's table operations use. Most
    // programs (the menu among them) are of generation 6; another deliverable sets its own once
    // at start. Table creation and removal are open to every generation: the template tools and
    // the tests create tables of any of them.
    TCatalogueGeneration Catalogue{TSchemaGeneration::Gen6};

    // Switches: show diagnostics, raise EKvFatalErr on failure. Plain flags, the last set wins.
    bool ShowODBCErrors = true;
    bool RaiseODBCErrors = true;
    // A console program's statement checks put the diagnostics into the raised message
    // instead of showing them.
    bool ConsoleProgram = false;
    // Whether SQLite files go through unixODBC and the SQLite3 driver instead of the SQLite C
    // API: the suite configuration's choice, asked at each connect; by default they do not. The
    // environment variable KORVANE_SQLITE_ODBC does the same for a test run.
    std::function<bool()> SQLiteThroughODBC;
    // EvLedger's statement trace: the recorder's log and each statement's registry entry.
    bool StatementTrace = false;
    // How long a statement of a PostgreSQL connection waits for a row or table that another
    // session holds before it fails as a refused statement (lock_timeout, set on each connect).
    // SQLite's connect strings carry their own busy timeout; both default to DefaultLockTimeoutMs.
    int LockTimeoutMs = DefaultLockTimeoutMs;

    // Shared by every connection of this copy: allocated by the first, freed by the last.
    HENV ODBCEnvHandle = nullptr;
    int32_t ODBCEnvUsers = 0;

    TODBCStmtReg ODBCStmtRegistry;
    int32_t ODBCStmtCounter = 0;
    // Every insert, update and delete this copy's statements make, by table.
    TTableWrites TableWrites;

    // The framework's Translate; by default a "¤n " category prefix is removed.
    std::function<std::string(const std::string& text)> Translate;
    // The suite configuration's CONFIG.INI look-up; by default nothing is configured.
    ODBCConnectStringProvider GetODBCConnectString;
    // The GUI recorder's trace (TKvRecorder.Log); by default nothing is written.
    std::function<void(const std::string& line)> RecorderLog;

private:
    TODBCDriverManager* odbc_;
};

// This copy's layer, created on first use.
TODBCLayer& ODBCLayer();

// Untranslated text as shown: a text that begins with "¤" and holds a blank loses everything up
// to and including its first blank.
std::string StripTranslationPrefix(const std::string& text);

} // namespace kv
