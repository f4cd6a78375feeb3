// The synchroniser tests' base folder: CONFIG.INI with its folders, member 1234's generation-6
// field database and the norm database of kvnormdemo's demo set, and a run log and message box
// that collect their lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/environment_overrides.h"
#include "testing/temp_folder.h"
#include "transfer/pocksync/dtm_main.h"
#include "transfer/pocksync/util_messages.h"

namespace kv::pocksync::test {

class SyncBaseFolder : public ::testing::Test {
protected:
    SyncBaseFolder();

    // The settings database at <arbejddir>/admin/kvSettings.mdb made by sql.
    void MakeSettings(const std::string& sql) const;
    // The settings database at version 1.2 with its link tables PDAID and PDABedrift, filled by the
    // statements rows.
    void MakeLinkSettings(const std::string& rows) const;
    // Member p's field database: the demo's, copied to <ejendomdir>/<p>/Zuzi/markdb.mdb.
    std::filesystem::path AddProperty(const std::string& p = "1234") const;
    // A row of M_DIVERSEPARAMETRE in p's field database, written as "PD1" writes it.
    void AddParameter(int group, int number, int plan, const std::string& text, const std::string& optid,
                      const std::string& p = "1234") const;
    // What an extraction reads besides the property: the two templates in <mark>/data, the menu
    // database with member 1234 and a closed-norm file with units, texts and two yield types.
    void AddExtractionFiles() const;
    // Runs sql on a database file of the base folder.
    static void Exec(const std::filesystem::path& file, const std::string& sql);
    // The rows of a query as "a,b|c,d".
    static std::string Rows(const std::filesystem::path& file, const std::string& sql);

    std::filesystem::path Ejendom() const { return base / "ejendom"; }
    std::filesystem::path Arbejd() const { return base / "arbejd"; }
    std::filesystem::path Templates() const { return base / "mark" / "data"; }
    std::filesystem::path Settings() const { return base / "arbejd" / "admin" / "kvSettings.mdb"; }
    std::filesystem::path NormDatabase() const { return base / "normer" / "mark" / "m_norm.mdb"; }
    std::filesystem::path FieldDatabase(const std::string& p = "1234") const {
        return Ejendom() / p / "Zuzi" / "markdb.mdb";
    }
    // Whether a log line equals text.
    bool Logged(const std::string& text) const;

    kvtest::TempFolder temp{"kv_pocksync_"};
    kvtest::EnvironmentOverrides environment;
    const std::filesystem::path base = temp / "base";
    std::vector<std::string> log;
    std::vector<std::string> boxes;
    TUtilMessageHook hook;
    // Made after the folders, so that it reads them.
    std::unique_ptr<TdtmMain> dtm;
};

} // namespace kv::pocksync::test
