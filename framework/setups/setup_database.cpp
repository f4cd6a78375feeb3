// The setup database, its buffers, the start check and the conversion of stored setups.
#include "framework/setups/setup_database.h"

#include <QCoreApplication>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/general/file_helpers.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/module_keys.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_login.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "datalayer/odbc/sql_literal.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/host_link.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/mainform/current_records.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/file_bytes.h"
#include "platform/ipc/named_mutex.h"
#include "platform/win_path.h"

#include "framework/setups/setup_text_format.h"

namespace kv {

namespace {

// Keeps a user's setups and their version numbers in an ODBC database, and the system setups that
// come with a module in its sysop file. TSetupDatabase owns the connection and three buffers,
// which are filled from these two sources and searched in memory. At program start
// CheckSetupDatabase tests the files, lifts stored setups to the current text format through
// ConvertSetups and settles the module's version; it needs the buffers to exist already. Closing
// frees the buffers, drops the connection and copies the working database to the user's own file
// under a named lock. A library module passes opening, closing and buffer access on to its host
// program.
constexpr int MenuFormatKey = -1;

// The ODBC codes for success and for success with information; 100, no more data, is tested
// separately where a loop has to end.
bool Ok(RETCODE rc) {
    return rc == 0 || rc == 1;
}

// A text that fills its column has no terminating zero, so the field's size bounds the search.
std::string Field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

// The rows of one setup in running order, the text they hold and the first row's record.
struct TStoredSetup {
    // Supplies the key for reading the remaining rows and is the template for the rewritten ones,
    // so columns the conversion does not set keep their values.
    TSetupRow first{};
    std::vector<TSetupRow> rows;
    std::string text;
};

// Leaves OPS_LOBENR out of the condition to catch the setup's rows together, and sorts by it
// because the text is their contents joined in that order. The character columns are converted
// from code page 1252 to UTF-8 before they are quoted.
std::string SetupWhere(const TSetupRow& row) {
    return " WHERE OPS_FAG = " + std::to_string(row.OPS_FAG) +
           " AND OPS_BRUGER = " + SQLQuote(Cp1252ToUtf8(Field(row.OPS_BRUGER, sizeof row.OPS_BRUGER))) +
           " AND OPS_ID = " + std::to_string(row.OPS_ID) +
           " AND OPS_KONTEKST = " + std::to_string(row.OPS_KONTEKST) +
           " AND OPS_NAVN = " + SQLQuote(Cp1252ToUtf8(Field(row.OPS_NAVN, sizeof row.OPS_NAVN))) +
           " ORDER BY OPS_LOBENR";
}

// Gives two lowercase digits per byte, so "ABC" becomes "414243". The loop variable must be
// unsigned: a negative char would index outside the digits.
std::string HexName(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Without an application object, as in a console run, there is no event queue and nothing happens.
void ProcessPendingMessages() {
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::processEvents();
}

} // namespace

// The format versions share the version table with the modules' own versions, so their keys are
// negative: module 10 gets -12, module 1 gets -3 and module 0 gets -100. -1 stays reserved for
// MenuFormatKey.
int SetupFormatKey(int moduleNumber) {
    return moduleNumber == 0 ? -100 : -moduleNumber - 2;
}

// ---- buffers

TDBBSysOps::TDBBSysOps(TSetupDatabase& owner, int moduleNumber, std::string userInitials)
    : TDBBuffer(owner.ConnVar(), OPSDB_OPSAET, "opsaet", 1, owner.Layer()), ModuleNumber(moduleNumber),
      UserInitials(std::move(userInitials)), owner_(owner) {}

// The sysop file must be read before the database, because ReadSysopFile clears this buffer and
// would discard rows read earlier.
void TDBBSysOps::Load() {
    TDBBuffer::Load();
    if (ModuleNumber >= -1 && !UserInitials.empty())
        owner_.ReadSysopFile(ModuleNumber);
    // A stable order, so that a setup keeps its place in the lists when its rows are rewritten.
    const std::string order = " ORDER BY OPS_FAG, OPS_ID, OPS_KONTEKST, OPS_NAVN, OPS_LOBENR";
    // With a module and a user known, system setups are the sysop file's business, so only the
    // user's own rows marked 'N' are taken from the database. Otherwise its rows are read without
    // a filter.
    if (ModuleNumber >= 0 && !UserInitials.empty())
        ReadODBC(" WHERE OPS_SYSTEM = 'N' AND OPS_BRUGER = " + SQLQuote(Cp1252ToUtf8(UserInitials)) + order,
                 200);
    else
        ReadODBC(order, 200);
}

TDBBVersionOps::TDBBVersionOps(TSetupDatabase& owner, int moduleNumber)
    : TDBBuffer(owner.ConnVar(), OPSDB_VERSION, "opsaet version", 1, owner.Layer()),
      ModuleNumber(moduleNumber) {}

void TDBBVersionOps::Load() {
    TDBBuffer::Load();
    ReadODBC(" ORDER BY VER_FAG", 100);
}

TDBBVersionSysOps::TDBBVersionSysOps(TSetupDatabase& owner, int moduleNumber)
    : TDBBuffer(owner.ConnVar(), OPSDB_VERSION, "sysop opsaet version", 1, owner.Layer()),
      ModuleNumber(moduleNumber), owner_(owner) {}

// Runs no query of its own: the rows come from the sysop file through the owner, which fills the
// setup buffer from the same file.
void TDBBVersionSysOps::Load() {
    TDBBuffer::Load();
    owner_.ReadSysopFile(ModuleNumber);
}

// Record numbers run from 1 to RecCount; anything outside raises EKvMissingData before the buffer
// is touched.
void GetSetupRow(TDBBuffer& buffer, int32_t number, TSetupRow& row) {
    if (number < 1 || number > buffer.RecCount())
        throw EKvMissingData(buffer.GetTableName() + " has no entre with number " + std::to_string(number));
    buffer.GetRec(&row, number);
}

void GetVersionRow(TDBBuffer& buffer, int32_t number, TVersionRow& row) {
    if (number < 1 || number > buffer.RecCount())
        throw EKvMissingData(buffer.GetTableName() + " has no entry with number " + std::to_string(number));
    buffer.GetRec(&row, number);
}

// The row is both key and result: its key columns are compared, and on a match the whole record is
// copied over it. OPS_BRUGER is not compared, so the first row in the buffer with the key wins
// whoever owns it. Without a match the row is left as it was and index is 0, which is no valid
// record number.
bool FindSetupRow(TDBBuffer& buffer, TSetupRow& row, int32_t& index) {
    const int32_t count = buffer.RecCount();
    for (int32_t i = 1; i <= count; ++i) {
        const auto* r = static_cast<const TSetupRow*>(buffer.GetRecPtr(i));
        if (r->OPS_ID == row.OPS_ID && r->OPS_KONTEKST == row.OPS_KONTEKST && r->OPS_FAG == row.OPS_FAG &&
            r->OPS_LOBENR == row.OPS_LOBENR &&
            std::strncmp(r->OPS_NAVN, row.OPS_NAVN, sizeof row.OPS_NAVN) == 0) {
            row = *r;
            index = i;
            return true;
        }
    }
    index = 0;
    return false;
}

// ---- conversion

bool ConvertSetups(ODBCdbCl& opsdb, int fag, int fromVersion, int& toVersion) {
    // -1 asks for the current format. The parameter is a reference, so the caller learns which
    // version was aimed at and can store it.
    if (toVersion == -1)
        toVersion = CurrentSetupFormat;
    // The setups are listed first and the statement is closed before rewriting starts, so rows are
    // not deleted and inserted under an open cursor.
    std::vector<TStoredSetup> setups;
    {
        ODBCSTMT stmt(opsdb);
        if (!stmt.Succeeded())
            return false;
        TSetupRow row{};
        // Each setup has one row with running number 1, so this finds every setup once; -1 takes
        // the setups of all modules.
        const std::string where = fag == -1
                                      ? " WHERE (OPS_LOBENR = 1)"
                                      : " WHERE (OPS_LOBENR = 1) and (OPS_FAG = " + std::to_string(fag) + ")";
        const RETCODE rc = stmt.SQLSelectEach(OPSDB_OPSAET, &row, where, [&] {
            TStoredSetup setup;
            // The fetch reuses the same row variable, so the record has to be copied out here.
            setup.first = row;
            setups.push_back(setup);
            return true;
        });
        // 100 means the rows were read to their end; any other code is an error, and a partial
        // list must not be converted.
        if (rc != 100)
            return false;
    }
    // With nothing stored there is nothing to convert, and this succeeds before fromVersion is
    // even checked.
    if (setups.empty())
        return true;
    int reached = fromVersion;
    // A format the framework cannot convert is left alone: nothing is rewritten.
    if (fromVersion < 1 || fromVersion > CurrentSetupFormat)
        return false;
    // Every return false below leaves without Commit. A setup is deleted and inserted again, so an
    // interruption between the two must not be made permanent.
    TODBCTransaction transaction(opsdb);
    for (TStoredSetup& setup : setups) {
        ODBCSTMT stmt(opsdb);
        TSetupRow row{};
        for (RETCODE rc = stmt.SQLSelect(OPSDB_OPSAET, &row, SetupWhere(setup.first)); Ok(rc);
             rc = stmt.SQLFetch()) {
            setup.rows.push_back(row);
            setup.text += Field(row.OPS_SATOP, sizeof row.OPS_SATOP);
        }
        // Tells the end of the rows from a failed fetch; converting a text cut short would lose
        // the rest of the setup.
        if (stmt.LastReturnCode() != 100)
            return false;
        // The conversion gets the joined text, since a row boundary may fall anywhere inside it.
        const std::string converted = ConvertSetupText(setup.text, fromVersion, toVersion, reached);
        // The format did not change for this setup, so its rows stay untouched.
        if (reached == fromVersion)
            continue;
        // The old rows go first because the new ones reuse their keys from running number 1, and
        // there may be more or fewer of them.
        for (const TSetupRow& old : setup.rows) {
            ODBCSTMT remove(opsdb);
            if (!Ok(remove.SQLDelete(OPSDB_OPSAET, &old)))
                return false;
        }
        const std::vector<std::string> parts = SplitSetupRows(converted);
        TSetupRow out = setup.first;
        // The part count and the total text length are repeated in each row: a text split in three
        // gives rows 1, 2 and 3, all with OPS_NUMOPSAET 3.
        out.OPS_NUMOPSAET = static_cast<int32_t>(parts.size());
        out.OPS_TABELLAENGDE = static_cast<int32_t>(converted.size());
        for (size_t k = 0; k < parts.size(); ++k) {
            out.OPS_LOBENR = static_cast<int32_t>(k + 1);
            // Clears what the previous part left, since a shorter last part would otherwise be
            // followed by old characters when the rows are joined again.
            std::memset(out.OPS_SATOP, 0, sizeof out.OPS_SATOP);
            std::memcpy(out.OPS_SATOP, parts[k].data(), parts[k].size());
            ODBCSTMT insert(opsdb);
            if (!Ok(insert.SQLInsert(OPSDB_OPSAET, &out)))
                return false;
        }
    }
    if (!transaction.Commit())
        return false;
    return reached == toVersion;
}

// ---- the user's lock

struct TUserDatabaseLock::TImpl {
    // Stays null when the mutex could not be created, which Held and the destructor test for.
    std::unique_ptr<ipc::NamedMutex> mutex;
};

// Does not throw when the mutex cannot be made or obtained, so the caller must ask Held. It tries
// up to 500 times with 10 ms between, about 5 seconds, and then gives up.
TUserDatabaseLock::TUserDatabaseLock(const std::string& initials) : impl_(std::make_unique<TImpl>()) {
    try {
        impl_->mutex = std::make_unique<ipc::NamedMutex>("kv_brug_" + HexName(initials));
    } catch (const std::exception&) {
        return;
    }
    // Another program of the user holds it only for one copy or one save.
    for (int attempt = 0; attempt < 500 && !impl_->mutex->TryLock(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Unlocks only what was obtained; after a timed-out wait the mutex belongs to another program.
TUserDatabaseLock::~TUserDatabaseLock() {
    if (impl_->mutex && impl_->mutex->Held())
        impl_->mutex->Unlock();
}

bool TUserDatabaseLock::Held() const {
    return impl_->mutex && impl_->mutex->Held();
}

// ---- the setup database

std::string WorkingSetupDatabaseName() {
    return GetUserArbejdDir() + "admin/opsdb.mdb";
}

std::string UserSetupDatabaseName(const std::string& initials) {
    return GetUserBrugerDir() + "brug_" + Cp1252ToUtf8(initials) + ".mdb";
}

TSetupDatabase::TSetupDatabase(TODBCLayer& layer) : layer_(layer) {}

// The buffers refer to the connection variable of this object, so they go while it still exists.
TSetupDatabase::~TSetupDatabase() {
    FreeSetupBuffers();
}

// Can be called repeatedly. The new connection is kept only once it has succeeded, so after a
// failure connection_ is still empty and a later call tries again.
bool TSetupDatabase::Connect() {
    if (connection_)
        return true;
    const TODBCLogin login = ReadODBCLogin(DefaultODBCPasswordFile());
    auto db = std::make_unique<ODBCdbCl>("opsdb", login.userName, login.password, layer_);
    if (!db->Succeeded())
        return false;
    connection_ = std::move(db);
    return true;
}

void TSetupDatabase::CreateSetupBuffers(int moduleNumber, const std::string& userInitials) {
    FreeSetupBuffers();
    versionOps_ = std::make_unique<TDBBVersionOps>(*this, moduleNumber);
    versionSysOps_ = std::make_unique<TDBBVersionSysOps>(*this, moduleNumber);
    sysOps_ = std::make_unique<TDBBSysOps>(*this, moduleNumber, userInitials);
}

// Leaves the connection open; the next OpenSetupDatabase creates new buffers on it.
void TSetupDatabase::FreeSetupBuffers() {
    sysOps_.reset();
    versionSysOps_.reset();
    versionOps_.reset();
}

void TSetupDatabase::OpenSetupDatabase() {
    // A library module in another program's process shares its host's setup database.
    if (!IsLocalApplication()) {
        // The second argument tells the host what is wanted: 0 opens, 1 closes and 2 asks for the
        // setup buffer.
        PerformOnHostMainForm(KV_HOSTSETUPDB, 0);
        return;
    }
    Connect();
    // Existing buffers are kept, so repeated opening does not discard what is loaded. Module 0 is
    // used when no module query has been installed.
    if (!HasBuffers())
        CreateSetupBuffers(MainFormQueries().moduleNumber ? MainFormQueries().moduleNumber() : 0,
                           CurrentUserInitials());
}

// The order matters: buffers first, as they use the connection, then the connection, and only then
// the file copy, so the database is no longer open here while it is copied. Without a connection
// nothing is saved.
void TSetupDatabase::CloseSetupDatabase() {
    if (!IsLocalApplication()) {
        PerformOnHostMainForm(KV_HOSTSETUPDB, 1);
        return;
    }
    FreeSetupBuffers();
    if (!connection_)
        return;
    connection_.reset();
    SaveUserDatabase(CurrentUserInitials());
}

TDBBSysOps& TSetupDatabase::SetupSysOps() {
    if (!IsLocalApplication()) {
        // The buffer's address comes back as the message result, which works because host and
        // library share one process. The reference lasts only until the host frees its buffers.
        auto* host = reinterpret_cast<TDBBSysOps*>(PerformOnHostMainForm(KV_HOSTSETUPDB, 2));
        if (host == nullptr)
            throw EKvFatalErr("The host program has no setup database");
        return *host;
    }
    OpenSetupDatabase();
    return *sysOps_;
}

std::string TSetupDatabase::SysopFileName(int moduleNumber) const {
    return GetModuleDir(std::string(ModuleKeys[moduleNumber])) + "data/sysop.bin";
}

void TSetupDatabase::ReadSysopFile(int moduleNumber) {
    const std::filesystem::path path = ResolvePath(SysopFileName(moduleNumber));
    std::error_code ec;
    // Without the file, or with either buffer missing, both are left as they are.
    if (!std::filesystem::is_regular_file(path, ec) || !sysOps_ || !versionSysOps_)
        return;
    TBinFile file(path.string());
    file.OpenRead();
    // The file holds the setups first and the versions after them, so the two reads must keep this
    // order.
    sysOps_->Clear();
    sysOps_->ReadBinFile(file);
    versionSysOps_->Clear();
    versionSysOps_->ReadBinFile(file);
    file.CloseRead();
}

// Gives MissingInt when the sysop file has no row for the key. The buffers must have been created,
// as the pointer is used unchecked.
int32_t TSetupDatabase::SysSetupVersion(int fag) {
    const int32_t count = versionSysOps_->RecCount();
    for (int32_t i = 1; i <= count; ++i) {
        const auto* row = static_cast<const TVersionRow*>(versionSysOps_->GetRecPtr(i));
        if (row->VER_FAG == fag)
            return row->VER_BRUGERVERSION;
    }
    return MissingInt;
}

int32_t TSetupDatabase::UserSetupVersion(int fag) {
    const int32_t count = versionOps_->RecCount();
    for (int32_t i = 1; i <= count; ++i) {
        const auto* row = static_cast<const TVersionRow*>(versionOps_->GetRecPtr(i));
        if (row->VER_FAG == fag)
            return row->VER_BRUGERVERSION;
    }
    return MissingInt;
}

void TSetupDatabase::InsertUserSetupVersion(int fag, int32_t version) {
    TVersionRow row{fag, version};
    versionOps_->SQLInsert(&row);
}

// Changes the first row with the key; when there is none, nothing is written, so a new key has to
// go through InsertUserSetupVersion.
void TSetupDatabase::UpdateUserSetupVersion(int fag, int32_t version) {
    const int32_t count = versionOps_->RecCount();
    for (int32_t i = 1; i <= count; ++i) {
        TVersionRow row = *static_cast<const TVersionRow*>(versionOps_->GetRecPtr(i));
        if (row.VER_FAG == fag) {
            row.VER_BRUGERVERSION = version;
            versionOps_->SQLUpdate(&row, i);
            return;
        }
    }
}

// The file checks come before the connection, so a missing or write-protected file gives its own
// message and false; only a failing Connect raises an exception. The accept callback is asked when
// the stored version of the module differs from v.
bool TSetupDatabase::CheckSetupDatabase(int m, int v, const std::function<bool(int version)>& accept) {
    const std::string key(ModuleKeys[m]);
    const auto message = [&](const char* text, const std::string& path = {}) {
        KvError(Format(Translate(text), {key, path}));
    };
    const char* systemFault = "¤0 %0:s-programmet kan desværre ikke arbejde på grund af en systemfejl i "
                              "opsætnings-data. Forsøg geninstallation eller søg assistance";
    const char* writeProtected =
        "¤0 %0:s-programmet kan desværre ikke arbejde fordi filen %1:s er skrivebeskyttet";
    const std::filesystem::path sysop = ResolvePath(SysopFileName(m));
    std::error_code ec;
    if (std::filesystem::exists(sysop, ec)) {
        if (IsReadOnlyFile(sysop)) {
            message(writeProtected, sysop.string());
            return false;
        }
        // An existing sysop file must carry both the program's version v and the current text
        // format. System setups are not converted here, so a difference stops the program.
        if (SysSetupVersion(m) != v || SysSetupVersion(SetupFormatKey(m)) != CurrentSetupFormat) {
            message(systemFault);
            return false;
        }
    }
    const std::filesystem::path working = ResolvePath(WorkingSetupDatabaseName());
    if (!std::filesystem::exists(working, ec)) {
        message("¤0 %0:s-programmet kan desværre ikke arbejde fordi filen %1:s mangler", working.string());
        return false;
    }
    if (IsReadOnlyFile(working)) {
        message(writeProtected, working.string());
        return false;
    }
    if (!Connect())
        throw EKvFatalErr("The setup database opsdb cannot be opened");
    const int formatKey = SetupFormatKey(m);
    {
        // The format row, the conversion and its new version go in together or not at all.
        TODBCTransaction transaction(*connection_);
        bool converted = false;
        try {
            if (UserSetupVersion(formatKey) == MissingInt) {
                // A module without a format row of its own takes over the menu program's, the row
                // with key -1, as the format its stored setups are in. If that is missing too, the
                // starting format is unknown and nothing can be converted.
                const int32_t menuFormat = UserSetupVersion(MenuFormatKey);
                if (menuFormat == MissingInt) {
                    message(
                        "¤0 %0:s-programmet kan desværre ikke arbejde på grund af manglende information om "
                        "menu-program version");
                    ProcessPendingMessages();
                    return false;
                }
                InsertUserSetupVersion(formatKey, menuFormat);
            }
            // -1 lets ConvertSetups fill in the current format, which is then stored as the
            // module's new one.
            int target = -1;
            converted = ConvertSetups(*connection_, m, UserSetupVersion(formatKey), target);
            if (converted) {
                if (UserSetupVersion(formatKey) != target)
                    UpdateUserSetupVersion(formatKey, target);
                // A failed commit counts as a failed conversion and leads to the same message.
                converted = transaction.Commit();
            }
        } catch (...) {
            versionOps_->Load();
            throw;
        }
        if (!converted) {
            versionOps_->Load();
            message("¤0 %0:s-programmet kan desværre ikke arbejde på grund af en systemfejl vedr. "
                    "opsætnings-data "
                    "i menu-programmet. Søg assistance.");
            ProcessPendingMessages();
            return false;
        }
    }
    // From here it concerns the module's own version, not the text format. A first start records
    // v, an equal version passes, and a different one needs a yes from accept; without a callback
    // it is refused.
    const int32_t stored = UserSetupVersion(m);
    if (stored == MissingInt) {
        InsertUserSetupVersion(m, v);
    } else if (stored != v) {
        if (!accept || !accept(v)) {
            message(systemFault);
            return false;
        }
        UpdateUserSetupVersion(m, v);
    }
    return true;
}

// A write-protected target gives false without a message, while a missing lock or a failed copy
// shows one that names both files. The copy is tried only with the lock held, so two of the user's
// programs do not write the file at once.
bool TSetupDatabase::SaveUserDatabase(const std::string& initials) {
    const std::filesystem::path source = ResolvePath(WorkingSetupDatabaseName());
    const std::filesystem::path target = ResolvePath(UserSetupDatabaseName(initials));
    // A user's file made write-protected on purpose is kept.
    if (IsReadOnlyFile(target))
        return false;
    TUserDatabaseLock lock(initials);
    if (lock.Held() && SafeCopyFile(source.string(), target.string(), false))
        return true;
    KvError(Format(Translate("¤0 Brugeropsætningen kunne ikke gemmes i filen %0:s. Ændringerne findes "
                             "fortsat i arbejdskopien %1:s."),
                   {target.string(), source.string()}));
    return false;
}

// ---- the program's instance

TSetupDatabase& SetupDatabase() {
    // Created at the first call and shared by the free functions below.
    static TSetupDatabase database;
    return database;
}

void OpenSetupDatabase() {
    SetupDatabase().OpenSetupDatabase();
}

void CloseSetupDatabase() {
    SetupDatabase().CloseSetupDatabase();
}

TDBBSysOps& SetupSysOps() {
    return SetupDatabase().SetupSysOps();
}

} // namespace kv
