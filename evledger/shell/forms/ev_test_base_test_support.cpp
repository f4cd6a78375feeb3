// A base folder for Evledger's tests.
#include "evledger/shell/forms/ev_test_base_test_support.h"

#include <cstdlib>
#include <fstream>

#include "evledger/schema/ev_schema.h"
#include "framework/core/suite_config.h"
#include "platform/registry.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

namespace kvtest {

namespace fs = std::filesystem;

EvBaseFolder::EvBaseFolder() {
    for (const char* folder : {"home", "base", "run", "base/evledger/Data", "base/normer/EvLedger"}) {
        fs::create_directories(root_ / folder);
    }
    fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    SetEnv("HOME", (root_ / "home").string());
    SetEnv("KORVANE_REGISTRY_DIR", (root_ / "registry").string());
    SetEnv("XDG_RUNTIME_DIR", (root_ / "run").string());
    SetEnv("KORVANE_BATCH_LOG", BatchLog().string());
    kv::TRegistry(kv::RegistryRoot::CurrentUser, kv::SuiteRegistryKey)
        .WriteString("BaseDirectory", Base().string() + "/");
    const std::string b = Base().string() + "/";
    std::ofstream(Base() / "CONFIG.INI", std::ios::binary)
        << "[SETUP]\r\nflerbruger=N\r\n[EJENDOM]\r\nejendomdir=" << b << "ejendom/\r\nintervaldir=" << b
        << "interval\r\n[NORMER]\r\nnormerdir=" << b << "normer\r\n[ARBEJD]\r\narbejddir=" << b
        << "arbejd\r\n[MODULER]\r\nevledger=" << b << "evledger/\r\n";
    std::string error;
    if (!kv::CreateEvDatabase(kv::EvDatabase::Property, ModuleDir() / "Data" / "ev.mdb", error) ||
        !kv::CreateEvDatabase(kv::EvDatabase::Norm, NormDb(), error)) {
        throw std::runtime_error(error);
    }
}

EvBaseFolder::~EvBaseFolder() {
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
    entries.insert(entries.end(), extra.begin(), extra.end());
    WriteSealedStartFile(StartFile().string(), entries);
}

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
