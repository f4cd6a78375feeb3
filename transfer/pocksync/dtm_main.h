// TdtmMain: the synchroniser's database logic without a window: the settings database of
// handhelds and their properties (structure version 1.2), the norm version text a property is
// sent with, and the decision whether a property's field data and norms go to the handheld again.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "datalayer/odbc/connect_string.h"
#include "transfer/pocksync/closed_norms.h"

namespace kv {
class TRapi;
}

namespace kv::pocksync {

class TSyncDatabase;

// The longest handheld name (PDAID.Navn) the synchroniser reads back: names are typed no longer.
inline constexpr int PdaNameLength = 40;

// A line for the program's run log.
using TSyncLog = std::function<void(const std::string& line)>;

class TdtmMain {
public:
    // Reads the folders of CONFIG.INI (quietly: a base folder without one leaves them unset).
    TdtmMain();

    // The run log; lines are dropped while it is empty.
    TSyncLog OnLog;
    // How long a database another program holds locked is waited for.
    int LockTimeoutMs = DefaultLockTimeoutMs;

    // <arbejddir>\admin\kvSettings.mdb opened, given a Version table (0) when it has none and
    // raised to 1.2; true when it is at 1.2 afterwards. A database that cannot be opened or
    // written is logged and gives false, the file untouched.
    bool openSettingsDatabase();
    // The steps from a version below 1.2, on the open settings database, in one transaction:
    // each failing step is logged and passed over; a failing version update is logged, the
    // whole upgrade rolled back, and the result false.
    bool upgradeSettingsTo12(TSyncDatabase& settings);

    // "<closed>-<open>-<norm set>/<adviser version>" of property p; empty on failure (logged).
    std::string buildNormVersion(const std::string& p);
    // Whether property p's field data and norms must go to handheld pdaId (its row id in the
    // settings database). False when a database could not be opened or the norm query failed.
    bool decidePropertySend(const std::string& p, const std::string& pdaId, TRapi& rapi, bool& sendData,
                            bool& sendNorms);

    // The closed norms of <arbejddir>\mark\Lnorm.xml loaded into ClosedNorms, the lines to addLog
    // (the extraction's log, which counts the "Fejl" lines). Raises EKvUtilError when CONFIG.INI
    // or the file cannot be read, the tables then closed.
    void OpenLukketNorm(const TSyncLog& addLog);
    void CloseLukketNorm(const TSyncLog& addLog);
    TClosedNorms ClosedNorms;

    // The folders as last read.
    const std::string& Ejendomdir() const { return ejendomdir_; }
    const std::string& Normerdir() const { return normerdir_; }
    const std::string& Arbejddir() const { return arbejddir_; }
    const std::string& Markdir() const { return markdir_; }

    // <ejendomdir>\<p>\Zuzi\markdb.mdb; nothing when p is empty or would lead outside ejendomdir.
    std::optional<std::filesystem::path> PropertyDatabaseFile(const std::string& p) const;
    // <normerdir>\mark\m_norm.mdb.
    std::filesystem::path NormDatabaseFile() const;
    // <arbejddir>\admin\kvSettings.mdb.
    std::filesystem::path SettingsFile() const;

    void Log(const std::string& line) const;

private:
    // Raises EKvUtilError when CONFIG.INI cannot be read.
    void ReadFolders();
    // Opens the property's field database for the send decision or the norm version.
    bool OpenPropertyDatabase(TSyncDatabase& db, const std::string& p, std::string& error) const;

    std::string ejendomdir_, normerdir_, arbejddir_, markdir_;
};

} // namespace kv::pocksync
