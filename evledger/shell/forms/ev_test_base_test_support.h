// A fresh base folder for Evledger's tests: CONFIG.INI naming its folders, the module folder with
// the empty property database as template, the norm database, the user's setup database with the
// working copy the menu makes of it, and a sealed start file. The program's setups are installed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/mainform/testmenu/test_menu.h"
#include "framework/setups/installed_setups_test_support.h"
#include "testing/temp_folder.h"

namespace kvtest {

class EvBaseFolder {
public:
    EvBaseFolder();
    ~EvBaseFolder();
    EvBaseFolder(const EvBaseFolder&) = delete;
    EvBaseFolder& operator=(const EvBaseFolder&) = delete;

    std::filesystem::path Root() const { return root_.Path(); }
    std::filesystem::path Base() const { return root_ / "base"; }
    std::filesystem::path StartFile() const { return Base() / "evledger.STR"; }
    std::filesystem::path StopFile() const { return Base() / "evledger.STP"; }
    std::filesystem::path Store(const std::string& member = "12345678") const {
        return Base() / "ejendom" / member / "EvLedger" / "Ev.MDB";
    }
    std::filesystem::path WorkCopy() const { return Base() / "arbejd" / "EvLedger" / "Ev.MDB"; }
    std::filesystem::path NormDb() const { return Base() / "normer" / "EvLedger" / "Ev_NORM.MDB"; }
    std::filesystem::path ModuleDir() const { return Base() / "evledger"; }
    std::filesystem::path BatchLog() const { return root_ / "batch.log"; }
    // The user's settings database, and the working copy the module's setups live in.
    std::filesystem::path UserSetups() const { return Base() / "bruger" / "brug_ABC.mdb"; }
    std::filesystem::path WorkingSetups() const { return Base() / "arbejd" / "admin" / "opsdb.mdb"; }
    // What the menu does before each start: the user's file becomes the working copy.
    void CopyUserSetupsToWorkingCopy();

    // The start file for the menu window, with extra {section, key, value} entries.
    void WriteStartFile(long long menuWindow, const std::vector<StartFileEntry>& extra = {});
    // One text of a database: the first column of the first row, "<ingen>" without a row.
    static std::string Scalar(const std::filesystem::path& db, const std::string& sql);
    static void Exec(const std::filesystem::path& db, const std::string& sql);
    void SetEnv(const std::string& name, const std::string& value);

private:
    TempFolder root_{"kv_evledger_"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    // The setup database must not outlive its files.
    InstalledSetups setups_;
};

} // namespace kvtest
