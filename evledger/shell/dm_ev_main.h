// The database manager: where the property and norm databases live, the private working copy of
// the property database copied in at start and back at exit, the crash guard with its interval
// backups, structure versions, the norm id counters and the field program's norm databases.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "evledger/shell/ev_instances.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "evledger/shell/structure_upgrade.h"

namespace kv {

class FolderLock;

struct EvMainSettings {
    // CONFIG.INI: ARBEJD arbejddir, NORMER normerdir, EJENDOM ejendomdir and intervaldir, MODULER
    // evledger (the module folder); suite paths, joined as written.
    std::string arbejdDir, normerDir, ejendomDir, intervalDir, moduleDir;
    // MODULER mark: the field program's module folder, where its transfer library lies.
    std::string markModuleDir;
    // The start file's MEDLEM medlemnummer.
    std::string memberNumber;
    // The user holds the translation-administrator right (opens the field program's norms).
    bool translationAdministrator = false;
    int copyBackTries = 10;
    // How long the start waits for another program's hold on the work folder to end (a restart:
    // the last program still copies its work back).
    std::chrono::milliseconds lockWait{0};
    // Asked about once a second while the start waits for the folders: it tells the menu, and
    // answers false when the wait is to give up (the program was asked to end).
    std::function<bool()> whileWaiting;
    std::chrono::milliseconds copyBackDelay{1000};
    // Runs pending window messages before each copy-back try.
    std::function<void()> processMessages;
};

// The settings from CONFIG.INI and the start file (EvLedger.str).
EvMainSettings ReadEvMainSettings(const std::filesystem::path& configIni, const std::filesystem::path& startFile);

class TdmEvMain : public TEvInstance {
public:
    // The creation handler: restores after an unclean exit, opens the norm database, copies the
    // property database in and opens it, checks the member row, reads both versions and writes
    // the crash guard. A failing step ends it there, shown through the error box; the object is
    // still made. A second program on the same work or interval folder stops it before any file
    // is touched (Ready() false).
    explicit TdmEvMain(EvMainSettings settings);
    // The destroy handler (Destroy); never raises.
    ~TdmEvMain() override;
    TdmEvMain(const TdmEvMain&) = delete;
    TdmEvMain& operator=(const TdmEvMain&) = delete;

    TDAODatabase dbEvEjendom{"dbEvEjendom"};
    TDAODatabase dbEvNormer{"dbEvNormer"};
    TDAODatabase dbMarkLNormer{"dbMarkLNormer"};
    TDAODatabase dbMarkMNormer{"dbMarkMNormer"};
    // The periods of :medlemsID among the three latest end dates of its periods on or before
    // :periodeSlut (ties kept), newest first (ThreeLatestPeriodsCondition).
    TDAOQuery qryGetPerioder{"qryGetPerioder"};

    std::filesystem::path WorkPropertyDbName, StorePropertyDbName, NormDbName, IntervalDir, GuardIniName;
    int PropertyVersion = 0;
    int NormVersion = 0;

    // Whether the creation ran to its end, and the error that stopped it otherwise.
    bool Ready() const { return ready_; }
    const std::string& CreateError() const { return createError_; }

    // Kind 0 norm database, 1 property database: 0 copied (or another kind), 1 the database is
    // open, 2 failed. Never raises.
    int MakeIntervalBackup(int kind);
    void SetNormVersion(int version);
    void SetPropertyVersion(int version);
    // Sets every existing next-id counter of tbl_norm_diverse from the largest id of its table.
    void RecomputeNormCounters();
    // Raises dbEvNormer (target 13) or dbEvEjendom (target 9) from its stored version by the
    // upgrade steps, with the status form and the log konvertering.ev beside the norm database or
    // in the property's store folder. A version without an index entry raises EConvertError
    // before anything is written; statements that failed are counted and shown after the target
    // version has been written.
    TUpgradeResult RunUpgrade(TDAODatabase& database, int currentVersion, int targetVersion);
    // Makes the upgrade's status form with its caption; none when unset (tests, batch).
    std::function<std::unique_ptr<TUpgradeProgress>(const std::string& caption)> UpgradeProgressFactory;
    // Never raises.
    bool OpenFieldProgramNorms();
    void CloseFieldProgramNorms();
    // The translation-administrator right, known once the start values are read.
    void SetTranslationAdministrator(bool value) { settings_.translationAdministrator = value; }

    // The databases could not be used: Destroy only closes them and removes the working copy,
    // leaving the stored property as it was. A start refused so has dealt with an earlier crash
    // when it got that far: the guard goes, and the next start gives no notice of it.
    void DiscardWorkCopy() { discard_ = true; }

    // Stores the member number, closes the databases and copies the working copy back through a
    // temporary file in the store folder; a copy back that keeps failing leaves the working copy
    // in place, says so, and names it in the guard for the next start. Runs once; never raises.
    void Destroy();

private:
    void Create();
    void RestoreAfterCrash();
    void CopyIn();
    void CheckMember();
    int ReadVersion(TDAODatabase& db, const std::string& table, const std::string& which);
    void WriteVersion(TDAODatabase& db, const std::string& table, int version);
    void WriteGuard();
    // The guard and the interval backups it names go (the backups only inside their folder).
    void RemoveGuard();

    EvMainSettings settings_;
    std::filesystem::path templateDb_, fieldLNorm_, fieldMNorm_;
    std::unique_ptr<FolderLock> workLock_, intervalLock_;
    bool ready_ = false;
    bool workCopyMade_ = false;
    bool destroyed_ = false;
    bool discard_ = false;
    // The guard is this run's: an earlier crash it named has been dealt with, or there was none.
    bool guardHandled_ = false;
    std::string createError_;
};

// Copies a closed database file over another through a temporary file beside the target and a
// rename, after removing a stale journal beside the target and clearing its read-only bit.
// False when the copy failed; the target's content is then as it was.
bool CopyDatabaseFile(const std::filesystem::path& source, const std::filesystem::path& target);

} // namespace kv
