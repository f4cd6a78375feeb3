// The database manager.
#include "evledger/shell/dm_ev_main.h"

#include <thread>

#include "datalayer/general/file_helpers.h"
#include "datalayer/general/user_message_hooks.h"
#include "evledger/shell/ev_files.h"
#include "evledger/shell/period_selection.h"
#include "platform/dao/dao_engine.h"
#include "platform/dao/dao_engine_choice.h"
#include "platform/folder_lock.h"
#include "platform/ini_file.h"
#include "platform/number_text.h"
#include "platform/win_path.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

const char* kLockName = ".evledger.lock";
const char* kPropertyBackupName = "Ev_EJD.BAK";
const char* kNormBackupName = "Ev_NORM.BAK";

// One norm table whose id counters RecomputeNormCounters sets. The two names are put straight into
// the SQL text, so they must be plain identifiers.
struct CounterTable {
    const char* table;
    const char* idColumn;
    // 'B' both counters (_v then _l); 'L' or 'V' one counter named after the table.
    char counters;
};

// A 'B' row such as tbl_norm_aeg stands for the counters tbl_norm_aeg_v and tbl_norm_aeg_l; an 'L'
// or 'V' row such as tbl_norm_niveau has one counter, named tbl_norm_niveau.
const CounterTable kCounterTables[] = {
    {"tbl_norm_aeg", "f_aeg_id", 'B'},
    {"tbl_norm_affald_bortskaffelse", "f_afb_id", 'B'},
    {"tbl_norm_affald_opbevaring", "f_afo_id", 'B'},
    {"tbl_norm_afgroedeprodukter", "f_afp_id", 'B'},
    {"tbl_norm_afgroeder", "f_afg_id", 'B'},
    {"tbl_norm_amt", "f_amt_id", 'B'},
    // Fuel kinds have no levels: one counter, named by the table, that new rows draw from.
    {"tbl_norm_braendstofart", "f_brt_id", 'L'},
    {"tbl_norm_braendstoftype", "f_bra_id", 'B'},
    {"tbl_norm_deposition", "f_dep_id", 'B'},
    {"tbl_norm_enheder", "f_enh_id", 'B'},
    {"tbl_norm_foderhalm", "f_fdh_id", 'B'},
    {"tbl_norm_fodermiddel", "f_fdm_id", 'B'},
    {"tbl_norm_goedningsgruppe", "f_gdg_id", 'L'},
    {"tbl_norm_goedningsnormgruppe", "f_gdn_id", 'B'},
    {"tbl_norm_goednnorm_afgroede", "f_gna_id", 'B'},
    {"tbl_norm_handelsgoedning", "f_han_id", 'B'},
    {"tbl_norm_husdyr", "f_hsd_id", 'B'},
    {"tbl_norm_husdyrart", "f_hsa_id", 'B'},
    {"tbl_norm_husdyrart_tbl_norm_staldsystem", "f_hsasta_id", 'B'},
    {"tbl_norm_jordtype", "f_jrd_id", 'B'},
    {"tbl_norm_kommune", "f_kom_id", 'B'},
    {"tbl_norm_kvaelstoffiks_afgr", "f_kva_id", 'B'},
    {"tbl_norm_kvaelstofoverskud", "f_kvo_id", 'B'},
    {"tbl_norm_maelk", "f_mlk_id", 'B'},
    {"tbl_norm_niveau", "f_niv_id", 'V'},
    {"tbl_norm_organisk_goedntype", "f_org_id", 'B'},
    {"tbl_norm_sproejtemiddel", "f_spr_id", 'B'},
    {"tbl_norm_staldsystem", "f_sta_id", 'B'},
    {"tbl_norm_stroelse", "f_str_id", 'B'},
    {"tbl_norm_tekster", "f_tek_id", 'B'},
    {"tbl_norm_tekstgruppe", "f_teg_id", 'V'},
    {"tbl_norm_udsaed", "f_uds_id", 'B'},
    {"tbl_norm_vandingsvand", "f_van_id", 'B'},
    {"tbl_norm_varetype", "f_var_id", 'B'},
};

void Report(const std::string& text) { KvError(text); }

} // namespace

// Copies one database file over another and tells whether it worked. A missing source gives false
// before the target or its journal is touched.
bool CopyDatabaseFile(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        return false;
    }
    // A journal left beside the old target belongs to the old contents and must not be met
    // together with the new ones.
    RemoveStaleJournal(target);
    // The target's read-only attribute is cleared first, as a forced delete would.
    if (fs::is_regular_file(target, ec)) {
        fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    return SafeCopyFile(source.string(), target.string(), false);
}

// Only reads text: a missing key becomes an empty string, and the folders are resolved later, in
// Create. The member number comes from the start file, the folders from the configuration.
EvMainSettings ReadEvMainSettings(const fs::path& configIni, const fs::path& startFile) {
    const TIniFile config(configIni);
    EvMainSettings s;
    s.arbejdDir = config.ReadString("ARBEJD", "arbejddir", "");
    s.normerDir = config.ReadString("NORMER", "normerdir", "");
    s.ejendomDir = config.ReadString("EJENDOM", "ejendomdir", "");
    s.intervalDir = config.ReadString("EJENDOM", "intervaldir", "");
    s.moduleDir = config.ReadString("MODULER", "evledger", "");
    s.markModuleDir = config.ReadString("MODULER", "mark", "");
    s.memberNumber = TIniFile(startFile).ReadString("MEDLEM", "medlemnummer", "");
    return s;
}

TdmEvMain::TdmEvMain(EvMainSettings settings) : settings_(std::move(settings)) {
    qryGetPerioder.SetDatabase(&dbEvEjendom);
    qryGetPerioder.SetSQL("SELECT F_PER_ID, F_PER_PERIODE_START, F_PER_PERIODE_SLUT FROM TBL_PERIODE WHERE " +
                          ThreeLatestPeriodsCondition("TBL_PERIODE", "periodeSlut", "medlemsID") + " ORDER BY " +
                          ThreeLatestPeriodsOrder("TBL_PERIODE"));
    // A failed start does not leave the constructor as an exception. The object exists with the
    // reason in createError_, ready_ is set only when Create has run to its end, and the
    // destructor still runs to close and release what was reached.
    try {
        Create();
        ready_ = true;
    } catch (const std::exception& e) {
        createError_ = e.what();
        Report(createError_);
    }
}

TdmEvMain::~TdmEvMain() { Destroy(); }

// The order matters: paths, locks, repair after the last run, norm database, working copy,
// property database and finally the guard file. A step that fails throws, and the later ones are
// not reached.
void TdmEvMain::Create() {
    // Paths: each CONFIG.INI folder followed by the text as written.
    const fs::path ejendomDir = ResolvePath(settings_.ejendomDir);
    // The member number becomes a folder name, so it is checked before the store path is built
    // from it; without a result the start ends before any lock is taken.
    const std::optional<fs::path> memberDir = PathInside(ejendomDir, settings_.memberNumber);
    if (!memberDir) {
        throw EDatabaseError("Medlemsnummeret '" + settings_.memberNumber + "' kan ikke bruges som mappenavn");
    }
    // This path does not contain the member number: runs for different members share one working
    // file, which is why the folder has to be locked.
    WorkPropertyDbName = ResolvePath(WithTrailingSeparator(settings_.arbejdDir) + "EvLedger/Ev.MDB");
    StorePropertyDbName = ResolveNativePath(*memberDir / "EvLedger" / "Ev.MDB");
    NormDbName = ResolvePath(WithTrailingSeparator(settings_.normerDir) + "EvLedger/Ev_NORM.MDB");
    templateDb_ = ResolvePath(WithTrailingSeparator(settings_.moduleDir) + "Data/ev.mdb");
    fieldLNorm_ = ResolvePath(WithTrailingSeparator(settings_.normerDir) + "Zuzi/lnorm.MDB");
    fieldMNorm_ = ResolvePath(WithTrailingSeparator(settings_.normerDir) + "Zuzi/M_norm.MDB");
    IntervalDir = ResolvePath(settings_.intervalDir);
    GuardIniName = ResolvePath(WithTrailingSeparator(settings_.intervalDir) + "Ev_INI.INI");

    // A second program on the same folders would overwrite this one's copies: it stops here.
    // Asked once the work lock has made the folder: an absent folder is equivalent to nothing.
    bool oneFolder = false;
    bool givenUp = false;
    // The steady clock keeps the wait correct when the system time is changed. The deadline is
    // tested after an attempt, so even a wait of zero tries the locks once.
    const auto deadline = std::chrono::steady_clock::now() + settings_.lockWait;
    auto nextReport = std::chrono::steady_clock::now();
    for (;;) {
        workLock_ = FolderLock::TryAcquire(WorkPropertyDbName.parent_path(), kLockName);
        std::error_code same;
        // When work and interval folder are the same, one lock serves both; a second attempt on
        // the same lock file would meet this program's own lock. An error from equivalent counts
        // as two folders.
        oneFolder = fs::equivalent(WorkPropertyDbName.parent_path(), IntervalDir, same);
        if (workLock_ && !oneFolder) {
            intervalLock_ = FolderLock::TryAcquire(IntervalDir, kLockName);
        }
        if ((workLock_ && (oneFolder || intervalLock_)) || std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        // The work lock is not kept during the pause when only the interval lock is missing, so a
        // waiting program does not block the folder for others.
        workLock_.reset();
        // The first failed attempt calls whileWaiting at once, later ones about once a second,
        // though the locks are tried roughly every 100 ms. A callback that returns false ends the
        // wait.
        if (std::chrono::steady_clock::now() >= nextReport) {
            nextReport += std::chrono::seconds(1);
            if (settings_.whileWaiting && !settings_.whileWaiting()) {
                givenUp = true;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Reached after success as well as after a timeout or a cancelled wait; the last two differ
    // only in the message.
    if (!workLock_ || (!oneFolder && !intervalLock_)) {
        workLock_.reset();
        const std::string folders = "samme arbejdsmappe (" + WorkPropertyDbName.parent_path().string() +
                                    ") eller intervalmappe (" + IntervalDir.string() + ")";
        if (givenUp) {
            throw EDatabaseError("Evledger blev afbrudt, mens det ventede på et andet Evledger med " +
                                 folders + ".");
        }
        throw EDatabaseError("Evledger kører allerede med " + folders +
                             ". Luk det andet Evledger, før du starter igen.");
    }

    // Runs under the locks and before any database is opened, because it may replace the very
    // files that are opened below.
    RestoreAfterCrash();
    // Set only after the repair has succeeded. If it throws, the discard branch of Destroy leaves
    // the guard file and its backups in place for the next start.
    guardHandled_ = true;
    SetDaoEngineVersion(2);
    dbEvNormer.Close();
    dbEvEjendom.Close();
    dbEvNormer.DatabaseName = NormDbName;
    dbEvNormer.Open();
    // The norm version is read before CopyIn, so a norm database that cannot be read ends the
    // start before a working copy is made.
    NormVersion = ReadVersion(dbEvNormer, "tbl_norm_diverse", "normdatabasen");
    CopyIn();
    dbEvEjendom.DatabaseName = WorkPropertyDbName;
    dbEvEjendom.Open();
    CheckMember();
    PropertyVersion = ReadVersion(dbEvEjendom, "tbl_diverse", "ejendomsdatabasen");
    // Written last: from here on, a guard file found at the next start means that this run did not
    // end normally.
    WriteGuard();
}

// The guard file describes how the last run ended. Without it there is nothing to do; with an
// Arbejdskopi entry whose file exists, that copy goes into the store; otherwise the interval
// backups are put back.
void TdmEvMain::RestoreAfterCrash() {
    std::error_code ec;
    if (!fs::exists(GuardIniName, ec)) {
        return;
    }
    std::string member, storeName, workCopy, propertyBackup, normName, normBackup;
    ReadIniString(GuardIniName, "Ejendom", "Ejendom", member);
    ReadIniString(GuardIniName, "Ejendom", "DatabaseNavn", storeName);
    ReadIniString(GuardIniName, "Ejendom", "Arbejdskopi", workCopy);
    ReadIniString(GuardIniName, "Ejendom", "IntervalNavn", propertyBackup);
    ReadIniString(GuardIniName, "Normer", "DatabaseNavn", normName);
    ReadIniString(GuardIniName, "Normer", "IntervalNavn", normBackup);
    const fs::path ejendomDir = ResolvePath(settings_.ejendomDir);

    // A working copy that the last exit could not copy back holds the newest data: it goes into
    // its store before anything else, and nothing goes on until it is there.
    if (!workCopy.empty() && fs::exists(workCopy, ec)) {
        // The names come from a file on disk, so both paths must lie below their expected folders
        // before anything is created or copied; the && chain stops at the first failure.
        const bool ok = IsBelow(workCopy, WorkPropertyDbName.parent_path()) &&
                        IsBelow(storeName, ejendomDir) && ForceDirectory(fs::path(storeName).parent_path()) &&
                        CopyDatabaseFile(workCopy, storeName);
        if (!ok) {
            // The throw ends Create before CopyIn, which would delete this working copy and the
            // changes in it.
            throw EDatabaseError("Arbejdskopien " + workCopy + " fra sidste gang kunne ikke gemmes i " + storeName +
                                 ". Intet er slettet; start Evledger igen, når ejendomsmappen kan nås.");
        }
        // Deleted only after the copy into the store has succeeded.
        DeleteFileForced(workCopy);
        Report("Ændringerne til ejendom nummer " + member +
               ", som ikke kunne gemmes sidste gang Evledger blev afsluttet, er nu gemt i ejendomsdatabasen.");
        return;
    }
    // Copies stop at the first that fails; a backup or target outside its folder is not used.
    const struct {
        // These refer to the strings read above, which outlive the array.
        const std::string& backup;
        const std::string& target;
        fs::path targetFolder;
    } restores[] = {{propertyBackup, storeName, ejendomDir},
                    {normBackup, normName, ResolvePath(settings_.normerDir)}};
    for (const auto& r : restores) {
        // A backup that was never made is no failure: the property part may be missing and the
        // norm part is still restored.
        if (r.backup.empty() || !fs::exists(r.backup, ec)) {
            continue;
        }
        if (!IsBelow(r.backup, IntervalDir) || !IsBelow(r.target, r.targetFolder) ||
            !ForceDirectory(fs::path(r.target).parent_path()) || !CopyDatabaseFile(r.backup, r.target)) {
            break;
        }
    }
    // Shown whether or not a backup was copied, since changes made after the latest one are lost
    // either way.
    Report("Evledger blev ikke afsluttet korrekt sidste gang du arbejdede med ejendom nummer " + member + ". " +
           " Derfor kan du have mistet de ejendoms- og/eller normdata, du redigerede i det sidste" +
           " skærmbillede, hvori du ændrede data.");
}

// Makes a fresh working copy of the stored property, or of the template when the member has no
// store yet. The store itself then first comes into being when Destroy copies the working file
// back.
void TdmEvMain::CopyIn() {
    ForceDirectory(WorkPropertyDbName.parent_path());
    ForceDirectory(StorePropertyDbName.parent_path());
    // RestoreAfterCrash has already saved a leftover working copy that the guard names, so what is
    // deleted here is not awaited by the next start.
    if (!DeleteFileForced(WorkPropertyDbName)) {
        throw EDatabaseError("Den gamle arbejdskopi " + WorkPropertyDbName.string() + " kan ikke slettes");
    }
    std::error_code ec;
    const fs::path source = fs::exists(StorePropertyDbName, ec) ? StorePropertyDbName : templateDb_;
    if (!CopyDatabaseFile(source, WorkPropertyDbName)) {
        throw EDatabaseError("Ejendomsdatabasen " + source.string() + " kan ikke kopieres til " +
                             WorkPropertyDbName.string());
    }
    // Destroy copies back or deletes the working file only when this is set. A start that failed
    // earlier, for instance for want of a lock, therefore leaves the store alone.
    workCopyMade_ = true;
    // The copy takes the store's mode; a read-only store must still give a working copy to work in.
    fs::permissions(WorkPropertyDbName, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
}

// Sees to it that the property has a member row and that its first period belongs to that member.
// Only the period with the lowest rowid is examined; others are left as they are.
void TdmEvMain::CheckMember() {
    TDAOQuery q("qryOpdaterDB");
    q.SetDatabase(&dbEvEjendom);
    q.SetSQL("SELECT F_MED_ID FROM TBL_MEDLEM ORDER BY rowid LIMIT 1");
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        q.SetSQL("INSERT INTO TBL_MEDLEM(F_MED_KOM_ID) VALUES(NULL)");
        q.ExecSQL();
        // The id of the inserted row is not known here, so the first query is run again to fetch
        // it.
        q.SetSQL("SELECT F_MED_ID FROM TBL_MEDLEM ORDER BY rowid LIMIT 1");
        q.Open();
    }
    const Variant memberId = q.FieldByName("F_MED_ID").Value();
    q.Close();
    q.SetSQL("SELECT F_PER_ID, F_PER_MED_ID FROM TBL_PERIODE ORDER BY rowid LIMIT 1");
    q.Open();
    if (!q.IsEmpty() && !SameValue(q.FieldByName("F_PER_MED_ID").Value(), memberId)) {
        // The id is taken out before Close, as the record can no longer be read afterwards.
        const Variant periodId = q.FieldByName("F_PER_ID").Value();
        q.Close();
        q.SetSQL("UPDATE TBL_PERIODE SET F_PER_MED_ID = :med WHERE F_PER_ID = :per");
        q.ParamByName("med").Value = memberId;
        q.ParamByName("per").Value = periodId;
        q.ExecSQL();
    }
}

// Returns the number in the STRUKTURVERSION row, or 0 when there is no such row, which is not an
// error. The table name is joined into the SQL because a name cannot be a bound parameter, so
// callers must pass fixed names.
int TdmEvMain::ReadVersion(TDAODatabase& db, const std::string& table, const std::string& which) {
    try {
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL("SELECT f_div_vaerdi, f_div_beskrivelse FROM " + table +
                 " WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
        q.Open();
        if (q.IsEmpty()) {
            return 0;
        }
        int32_t v = 0;
        if (!TryStrToInt(q.FieldByName("f_div_vaerdi").AsString(), v)) {
            // This text does not reach the caller: the catch below replaces it, like other
            // standard exceptions, with one message naming the database.
            throw EDatabaseError("'" + q.FieldByName("f_div_vaerdi").AsString() + "' is not a valid integer value");
        }
        return v;
    } catch (const std::exception&) {
        // A database whose structure is unknown cannot be worked in: the start ends here.
        throw EDatabaseError("Alvorlig fejl: Kan ikke læse strukturversion af " + which);
    }
}

// Looks for the version row first and then inserts or updates, so that a database without the row
// gets one. Both statements use the same parameter name, and one binding below serves either.
void TdmEvMain::WriteVersion(TDAODatabase& db, const std::string& table, int version) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL("SELECT f_div_vaerdi, f_div_beskrivelse FROM " + table + " WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
    q.Open();
    const bool missing = q.IsEmpty();
    q.Close();
    q.SetSQL(missing ? "INSERT INTO " + table + " (f_div_beskrivelse, f_div_vaerdi) VALUES ('STRUKTURVERSION', :par_db_version)"
                     : "UPDATE " + table + " SET f_div_vaerdi = :par_db_version WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
    q.ParamByName("par_db_version").SetAsString(std::to_string(version));
    q.ExecSQL();
}

void TdmEvMain::SetNormVersion(int version) { WriteVersion(dbEvNormer, "tbl_norm_diverse", version); }

void TdmEvMain::SetPropertyVersion(int version) { WriteVersion(dbEvEjendom, "tbl_diverse", version); }

void TdmEvMain::RemoveGuard() {
    std::error_code ec;
    if (!fs::exists(GuardIniName, ec)) {
        return;
    }
    // The backups go before the guard file, because their names are read from it. A name that
    // points outside IntervalDir is left untouched.
    for (const char* section : {"Ejendom", "Normer"}) {
        std::string backup;
        ReadIniString(GuardIniName, section, "IntervalNavn", backup);
        if (!backup.empty() && IsBelow(backup, IntervalDir)) {
            DeleteFileForced(backup);
        }
    }
    DeleteFileForced(GuardIniName);
}

void TdmEvMain::WriteGuard() {
    // Starting from an empty file drops an old Arbejdskopi entry, which the next start would
    // otherwise take for unsaved work.
    DeleteFileForced(GuardIniName);
    WriteIniString(GuardIniName, "Ejendom", "DatabaseNavn", StorePropertyDbName.string());
    WriteIniString(GuardIniName, "Ejendom", "IntervalNavn", (IntervalDir / kPropertyBackupName).string());
    WriteIniString(GuardIniName, "Ejendom", "Ejendom", settings_.memberNumber);
    WriteIniString(GuardIniName, "Normer", "DatabaseNavn", NormDbName.string());
    WriteIniString(GuardIniName, "Normer", "IntervalNavn", (IntervalDir / kNormBackupName).string());
}

// Copies a closed database to the backup named in the guard file: kind 0 is the norm database,
// kind 1 the property. Returns 1 when that database is still open, 2 when the copy fails or no
// usable target is named, and 0 when done, but also 0 for an unknown kind.
int TdmEvMain::MakeIntervalBackup(int kind) {
    if (kind != 0 && kind != 1) {
        return 0;
    }
    try {
        // The file is copied as a whole, so its connection has to be closed first; the caller does
        // that and opens it again.
        if ((kind == 0 ? dbEvNormer : dbEvEjendom).Connected()) {
            return 1;
        }
        // The property backup is taken from the working copy, while RestoreAfterCrash puts it back
        // into the store.
        const fs::path source = kind == 0 ? NormDbName : WorkPropertyDbName;
        std::string target;
        ReadIniString(GuardIniName, kind == 0 ? "Normer" : "Ejendom", "IntervalNavn", target);
        if (target.empty() || !IsBelow(target, IntervalDir) || !DeleteFileForced(target)) {
            return 2;
        }
        return ForceDirectory(fs::path(target).parent_path()) && CopyDatabaseFile(source, target) ? 0 : 2;
    } catch (...) {
        return 2;
    }
}

// Sets each counter to one above the highest id in use, or to the first id of its level. Only
// existing counter rows are updated: a name without a row changes nothing.
void TdmEvMain::RecomputeNormCounters() {
    TDAOQuery max("qryOpdaterDB");
    max.SetDatabase(&dbEvNormer);
    TDAOQuery set("qrySetNormDiverse");
    set.SetDatabase(&dbEvNormer);
    set.SetSQL("UPDATE tbl_norm_diverse SET f_div_vaerdi = :vaerdi WHERE f_div_beskrivelse = :navn COLLATE NOCASE");
    for (const CounterTable& t : kCounterTables) {
        const std::string table = t.table;
        if (!dbEvNormer.TableExists(table)) {
            continue; // its counters stay as they are
        }
        const std::string counters = t.counters == 'B' ? "VL" : std::string(1, t.counters);
        for (char level : counters) {
            std::string sql = std::string("SELECT MAX(") + t.idColumn + ") AS maks FROM " + table;
            // Ids from 100000000 up belong to the 'L' counters; without this limit one such row
            // would lift the 'V' counter into their range.
            if (level == 'V') {
                sql += std::string(" WHERE (") + t.idColumn + " < 100000000)";
            }
            max.SetSQL(sql);
            max.Open();
            const Variant m = max.FieldByName("maks").Value();
            max.Close();
            const int64_t floor = level == 'V' ? 1000000 : 100000000;
            // For 'V', a highest id of 1000040 gives 1000041, while an empty table or a highest id
            // of 57 gives 1000001. For 'L', that same 1000040 lies below the floor and gives
            // 100000001.
            const int64_t next = (m.IsNull() || m.AsInt() < floor) ? floor + 1 : m.AsInt() + 1;
            const std::string name = t.counters == 'B' ? table + (level == 'V' ? "_v" : "_l") : table;
            // Caught for each counter on its own, so one failed update is reported and the
            // remaining counters are still set. An error from the MAX query is not caught here.
            try {
                set.ParamByName("vaerdi").SetAsString(std::to_string(next));
                set.ParamByName("navn").SetAsString(name);
                set.ExecSQL();
            } catch (const EDatabaseError& e) {
                Report(e.Message());
            }
        }
    }
}

// Opens the two field norm databases read-only and returns true when at least one of the files
// exists and is open. Connections that are already open are kept, so it can be called repeatedly.
bool TdmEvMain::OpenFieldProgramNorms() {
    if (!settings_.translationAdministrator) {
        return false;
    }
    bool result = false;
    std::error_code ec;
    try {
        if (fs::exists(fieldLNorm_, ec)) {
            if (!dbMarkLNormer.Connected()) {
                dbMarkLNormer.DatabaseName = fieldLNorm_;
                dbMarkLNormer.ReadOnly = true;
                dbMarkLNormer.Open();
            }
            result = true;
        }
    } catch (const std::exception&) {
        return false;
    }
    try {
        if (fs::exists(fieldMNorm_, ec)) {
            if (!dbMarkMNormer.Connected()) {
                dbMarkMNormer.DatabaseName = fieldMNorm_;
                dbMarkMNormer.ReadOnly = true;
                dbMarkMNormer.Open();
            }
            result = true;
        }
    } catch (const std::exception&) {
        // A failure on the second database closes the first as well, so that a false result here
        // does not leave it open.
        dbMarkLNormer.Close();
        return false;
    }
    return result;
}

void TdmEvMain::CloseFieldProgramNorms() {
    dbMarkLNormer.Close();
    dbMarkMNormer.Close();
}

// Ends the run: stores the member number, closes the databases, copies the working file back,
// clears the guard and releases the locks. Exceptions are swallowed, because one that left the
// destructor would end the program.
void TdmEvMain::Destroy() {
    if (destroyed_) {
        return;
    }
    // Set before the work begins, so a second call, such as the one from the destructor, does
    // nothing.
    destroyed_ = true;
    if (discard_) {
        // The databases were never usable: nothing of this run goes over the stored property,
        // and the work copy, which holds nothing new, must not be taken for the newest data at
        // the next start.
        try {
            CloseFieldProgramNorms();
            dbEvEjendom.Close();
            dbEvNormer.Close();
            if (workCopyMade_) {
                DeleteFileForced(WorkPropertyDbName);
            }
            // If the repair at the start did not finish, the guard still describes an earlier run
            // and is kept.
            if (guardHandled_) {
                RemoveGuard();
            }
        } catch (...) {
        }
        intervalLock_.reset();
        workLock_.reset();
        return;
    }
    try {
        // Has to happen while the working copy is open, since the number reaches the store only
        // through the copy made below.
        if (dbEvEjendom.Connected()) {
            TDAOQuery q("qryMedlem");
            q.SetDatabase(&dbEvEjendom);
            q.SetSQL("SELECT * FROM TBL_MEDLEM");
            q.Open();
            if (q.IsEmpty()) {
                q.Append();
            } else {
                q.First();
                q.Edit();
            }
            if (TField* nr = q.FindField("f_med_nr")) {
                nr->SetAsString(settings_.memberNumber);
            }
            q.Post();
        }
    } catch (...) {
        // Storing the member number is a courtesy; the exit goes on.
    }
    try {
        CloseFieldProgramNorms();
        dbEvEjendom.Close();
        dbEvNormer.Close();
        if (workCopyMade_) {
            ForceDirectory(StorePropertyDbName.parent_path());
            // The store is replaced only by a complete copy, so it is never missing.
            bool copied = false;
            // Tries until a copy succeeds or copyBackTries is used up, with a pause between tries
            // but none after the last. With zero tries copied stays false, and the changes are
            // kept through the guard file.
            for (int i = 0; i < settings_.copyBackTries && !copied; ++i) {
                if (settings_.processMessages) {
                    settings_.processMessages();
                }
                copied = CopyDatabaseFile(WorkPropertyDbName, StorePropertyDbName);
                if (!copied && i + 1 < settings_.copyBackTries) {
                    std::this_thread::sleep_for(settings_.copyBackDelay);
                }
            }
            if (copied) {
                for (int i = 0; i < settings_.copyBackTries && !DeleteFileForced(WorkPropertyDbName); ++i) {
                    std::this_thread::sleep_for(settings_.copyBackDelay);
                }
                // Only a successful copy removes the guard. A working file that could not be
                // deleted does not hold this up, as CopyIn deletes it at the next start.
                RemoveGuard();
            } else {
                // The working copy is now the only copy of this run's changes: the guard names it
                // for the next start, and the older interval backups must not replace anything.
                std::string a, b;
                ReadIniString(GuardIniName, "Ejendom", "IntervalNavn", a);
                ReadIniString(GuardIniName, "Normer", "IntervalNavn", b);
                DeleteFileForced(a);
                DeleteFileForced(b);
                // Store name and member are written again because the start may have failed after
                // CopyIn but before WriteGuard; RestoreAfterCrash needs both beside the
                // Arbejdskopi entry.
                WriteIniString(GuardIniName, "Ejendom", "DatabaseNavn", StorePropertyDbName.string());
                WriteIniString(GuardIniName, "Ejendom", "Ejendom", settings_.memberNumber);
                WriteIniString(GuardIniName, "Ejendom", "Arbejdskopi", WorkPropertyDbName.string());
                Report("Ejendomsdatabasen kunne ikke gemmes i " + StorePropertyDbName.string() +
                       ".\r\nDine ændringer ligger i arbejdskopien " + WorkPropertyDbName.string() +
                       " og gemmes, næste gang Evledger starter.");
            }
        }
    } catch (const std::exception& e) {
        // Reporting may itself throw, and the locks below must still be released.
        try {
            Report(e.what());
        } catch (...) {
        }
    } catch (...) {
    }
    // The locks go last, so another program cannot enter the folders while files are still being
    // copied or deleted.
    intervalLock_.reset();
    workLock_.reset();
}

} // namespace kv
