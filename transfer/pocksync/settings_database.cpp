// The settings database kvSettings.mdb: its folders, its opening and its upgrade to 1.2.
#include "transfer/pocksync/dtm_main.h"

#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "platform/code_page.h"
#include "platform/win_path.h"
#include "transfer/pocksync/config_folders.h"
#include "transfer/pocksync/sync_database.h"
#include "transfer/pocksync/util_error.h"
#include "transfer/pocksync/util_messages.h"

#include <cmath>

namespace kv::pocksync {

namespace fs = std::filesystem;

// Works out where the databases lie from the configured folders, and opens the settings database
// and raises it to 1.2. The constructor reads the folders and ignores a failure;
// openSettingsDatabase reads them again and reports it. It then makes sure that a Version table
// exists and hands over to upgradeSettingsTo12, all inside one transaction that it commits last.
// Each return before that commit leaves the file as it was.
TdtmMain::TdtmMain() {
    try {
        ReadFolders();
    } catch (const EKvUtilError&) {
        // A manual run without CONFIG.INI finds out when it opens a database.
    }
}

void TdtmMain::ReadFolders() {
    readConfigDirectories(ejendomdir_, normerdir_, arbejddir_, markdir_);
}

void TdtmMain::Log(const std::string& line) const {
    if (OnLog)
        OnLog(line);
}

std::optional<fs::path> TdtmMain::PropertyDatabaseFile(const std::string& p) const {
    // The number comes from the handheld's change list: it must name one folder of ejendomdir.
    if (p.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    // Property 1234 gives the path 1234/Zuzi/markdb.mdb under ejendomdir. Callers must treat an
    // empty result as an invalid number.
    const auto file = PathInside(SuiteFile(ejendomdir_), p + "/Zuzi/markdb.mdb");
    if (!file)
        return std::nullopt;
    return ResolveNativePath(*file);
}

fs::path TdtmMain::NormDatabaseFile() const {
    return SuiteFile(WithTrailingSeparator(normerdir_) + "mark/m_norm.mdb");
}

fs::path TdtmMain::SettingsFile() const {
    return SuiteFile(WithTrailingSeparator(arbejddir_) + "admin/kvSettings.mdb");
}

bool TdtmMain::openSettingsDatabase() {
    try {
        ReadFolders();
    } catch (const EKvUtilError& e) {
        Log(e.what());
        return false;
    }
    TSyncDatabase settings;
    std::string error;
    if (!settings.Open(SettingsFile(), error, true, LockTimeoutMs)) {
        Log("Fejl: " + error);
        return false;
    }
    bool hasVersion = false;
    {
        // The block ends this query before tables are created or altered on the same connection.
        // The buffer keeps one byte for the terminator.
        char name[129] = {};
        TDynSQL tables("openSettingsDatabase", settings.Connection());
        tables.AddColumn("name", name, 'C', sizeof name - 1);
        TQueryResult row =
            settings.Query(tables, "SELECT name FROM sqlite_master WHERE type = 'table'", error);
        // The case is ignored because SQLite ignores it in table names too: with a table called
        // version, CREATE TABLE Version would fail. The loop runs to the last row, so that a
        // failure on the way is seen after it.
        for (; row == TQueryResult::Row; row = settings.Next(tables, error))
            hasVersion = hasVersion || AnsiSameText(name, "Version");
        if (row == TQueryResult::Failed) {
            Log("Fejl: " + error);
            return false;
        }
    }
    // The new Version table and the upgrade land together or not at all.
    TODBCTransaction transaction(settings.Connection());
    // Version 0 is below 1.2, so a database without the table always goes through the upgrade.
    if (!hasVersion && !(settings.Execute("CREATE TABLE Version (Version FLOAT)", error) &&
                         settings.Execute("INSERT INTO Version (Version) VALUES (0)", error))) {
        Log("Fejl: " + error);
        return false;
    }
    if (!upgradeSettingsTo12(settings))
        return false;
    if (!transaction.Commit()) {
        Log("Fejl: kvSettings.mdb kunne ikke gemmes");
        return false;
    }
    return true;
}

bool TdtmMain::upgradeSettingsTo12(TSyncDatabase& settings) {
    std::string error;
    {
        double version = 0;
        TDynSQL query("upgradeSettingsTo12", settings.Connection());
        query.AddColumn("Version", &version, 'R');
        // 1.1999 becomes 11999 and is upgraded; 1.20004 becomes 12000 and is not. A missing
        // version, an empty table and a failed query all go on to the upgrade.
        switch (settings.Query(query, "SELECT Version FROM Version", error)) {
        case TQueryResult::Row:
            // Compared as Jet's fixed-point currency: four decimals.
            if (!IsMissingFloat(version) && std::llround(version * 10000) >= 12000)
                return true;
            break;
        case TQueryResult::NoRow:
            break;
        case TQueryResult::Failed:
            ShowUtilMessage("Error 0, " + error);
            break;
        }
    }
    TODBCTransaction transaction(settings.Connection());
    // The error text is dropped, as a failed step only logs its own fixed line. The steps before
    // the version update may fail without ending the upgrade, for instance when PDABedrift already
    // exists.
    const auto step = [&](const std::string& sql) {
        std::string stepError;
        return settings.Execute(sql, stepError);
    };
    if (!step("CREATE TABLE PDABedrift (ID INTEGER PRIMARY KEY, PDAID_ID INTEGER, Bedrift TEXT(8), "
              "Startaar INTEGER, Slutaar INTEGER, TvingNormOpd TEXT(1) DEFAULT 'J')"))
        Log("Kunne ikke oprette tabel: PDABedrift");
    if (!step("INSERT INTO PDABedrift (PDAID_ID, Bedrift, Startaar, Slutaar, TvingNormOpd) "
              "SELECT ID, Bedrift, Startaar, Slutaar, TvingNormOpd FROM PDAID WHERE Bedrift <> '00000000'"))
        Log("Kunne ikke indsætte data i tabel: PDABedrift");
    // The columns go only after the INSERT above has read them. The first one that cannot be
    // dropped stops the rest, so there is one log line and not four.
    bool dropped = true;
    for (const char* column : {"Bedrift", "Startaar", "Slutaar", "TvingNormOpd"})
        if (dropped)
            dropped = step(std::string("ALTER TABLE PDAID DROP COLUMN ") + column);
    if (!dropped)
        Log("Kunne ikke droppe gamle felter i: PDAID");
    // Only this step decides the result; the commit is not tried when the update fails.
    if (!step("UPDATE Version SET Version = 1.2") || !transaction.Commit()) {
        Log("Kunne ikke opdatere version til 1.2");
        return false;
    }
    return true;
}

} // namespace kv::pocksync
