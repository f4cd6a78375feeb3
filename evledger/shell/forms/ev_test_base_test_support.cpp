// A base folder for Evledger's tests.
#include "evledger/shell/forms/ev_test_base_test_support.h"

#include <cstdlib>
#include <fstream>

#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "evledger/schema/ev_schema.h"
#include "framework/core/suite_config.h"
#include "platform/code_page.h"
#include "platform/registry.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kvtest {

namespace fs = std::filesystem;

// Builds a throwaway installation under root_: folders, registry entry, CONFIG.INI and databases,
// with the process environment pointed at it. The other methods work on that tree: one writes the
// start file, one refreshes the working setups, two read or change a database by SQL. The
// environment and the ODBC hook belong to the whole process, so each variable's old value goes
// into saved_, and the destructor undoes both.
EvBaseFolder::EvBaseFolder() {
    for (const char* folder :
         {"home", "base", "run", "base/evledger/Data", "base/normer/EvLedger", "base/bruger", "base/arbejd/admin"}) {
        fs::create_directories(root_ / folder);
    }
    // XDG_RUNTIME_DIR has to be accessible to its owner alone, whatever the umask gave the new
    // folder.
    fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    SetEnv("HOME", (root_ / "home").string());
    SetEnv("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
    SetEnv("XDG_RUNTIME_DIR", (root_ / "run").string());
    SetEnv("KORVANE_BATCH_LOG", BatchLog().string());
    kv::TRegistry(kv::RegistryRoot::CurrentUser, kv::SuiteRegistryKey)
        .WriteString("BaseDirectory", Base().string() + "/");
    const std::string b = Base().string() + "/";
    // The stream is a temporary, so the file is flushed and closed when this statement ends.
    // Binary mode keeps the written line ends unchanged.
    std::ofstream(Base() / "CONFIG.INI", std::ios::binary)
        << "[SETUP]\r\nflerbruger=N\r\n[EJENDOM]\r\nejendomdir=" << b << "ejendom/\r\nintervaldir=" << b
        << "interval\r\n[NORMER]\r\nnormerdir=" << b << "normer\r\n[ARBEJD]\r\narbejddir=" << b
        << "arbejd\r\n[BRUGER]\r\nbrugerdir=" << b << "bruger/\r\n[MODULER]\r\nevledger=" << b
        << "evledger/\r\n[ODBCConnectStrings]\r\nOPSDB=" << kv::SQLiteConnectString(WorkingSetups()) << "\r\n";
    std::string error;
    // The first failure ends the chain, leaving its message in error.
    if (!kv::CreateEvDatabase(kv::EvDatabase::Property, ModuleDir() / "Data" / "ev.mdb", error) ||
        !kv::CreateEvDatabase(kv::EvDatabase::Norm, NormDb(), error) ||
        !kv::CreateSchemaDatabase(*kv::FindDatabaseKind("opsdb"), kv::TSchemaGeneration::Gen6, UserSetups(),
                                  error)) {
        throw std::runtime_error(error);
    }
    // The menu's own format row beside the one a new file comes with.
    Exec(UserSetups(), "INSERT INTO OPSDB_VERSION (VER_FAG, VER_BRUGERVERSION) VALUES (-2, 4)");
    // Copied only after the insert, so the working setups hold the extra row too.
    CopyUserSetupsToWorkingCopy();
    // In the test's own process the data source is found as the program finds it in CONFIG.INI.
    kv::ODBCLayer().GetODBCConnectString = [connect = kv::SQLiteConnectString(WorkingSetups())](
                                               const std::string& dsn, const std::string&,
                                               const std::string&) -> std::optional<std::string> {
        // Case is ignored: "OPSDB" and "opsdb" both get the connect string, any other name gets
        // none.
        if (kv::AnsiSameText(dsn, "opsdb"))
            return connect;
        return std::nullopt;
    };
}

void EvBaseFolder::CopyUserSetupsToWorkingCopy() {
    // Without overwrite_existing a second call would throw, since the constructor has already made
    // the copy. Changes made only in the working copy are lost.
    fs::copy_file(UserSetups(), WorkingSetups(), fs::copy_options::overwrite_existing);
}

EvBaseFolder::~EvBaseFolder() {
    kv::ODBCLayer().GetODBCConnectString = nullptr;
    // Newest first: a variable set twice, from "a" to "b" to "c", goes back to "b" and then to
    // "a".
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
}

void EvBaseFolder::SetEnv(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before setenv, which may invalidate the pointer from getenv. A
    // variable that was unset is kept as nullopt, distinct from an empty one, so it can be removed
    // again.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void EvBaseFolder::WriteStartFile(long long menuWindow, const std::vector<StartFileEntry>& extra) {
    std::vector<StartFileEntry> entries = {
        {"START", "windowshandle", std::to_string(menuWindow)},
        {"START", "foerstegang", "1"},
        {"START", "menuvalg", "evledger1"},
        {"BRUGER", "initialer", "ABC"},
        {"BRUGER", "defaultniveau", "L"},
        {"MEDLEM", "medlemnummer", "12345678"},
        {"MEDLEM", "navn", "Grønnegården"},
        {"MODULER", "evledger", "Evledger"},
    };
    // Extra entries follow the standard ones and replace none of them here; a repeated key is
    // passed on twice.
    entries.insert(entries.end(), extra.begin(), extra.end());
    WriteSealedStartFile(StartFile().string(), entries);
}

// Gives the first column of the first row, or "<ingen>" when there is no row. A COUNT(*) over an
// empty table therefore gives "0".
std::string EvBaseFolder::Scalar(const fs::path& db, const std::string& sql) {
    kv::SqliteDatabase file(db, kv::SqliteOpenMode::ReadOnly, 5000);
    kv::SqliteStatement st(file, sql);
    return st.Step() ? std::string(st.ColumnText(0)) : "<ingen>";
}

void EvBaseFolder::Exec(const fs::path& db, const std::string& sql) {
    kv::SqliteDatabase file(db, kv::SqliteOpenMode::Create, 5000);
    file.Exec(sql);
}

} // namespace kvtest
