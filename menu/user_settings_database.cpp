// Loading and reading the user's settings database.
#include "menu/user_settings_database.h"


#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_login.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/sql_literal.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/win_path.h"

namespace kv {

// UpdateUserRow and ReadUserRecord copy between the two records with memcpy, so a field added to
// one must be added to the other. The assertion compares sizes alone: two fields of equal size
// swapped in one record would still pass, so their order has to be kept in step by hand.
static_assert(sizeof(TMEBruger) == sizeof(TRec_OPSDB_BRUGER));

namespace {

// Shared by the whole process and empty until SetConvertSetups is called; UpgradeUserSetups takes
// a different path while it is empty.
TConvertSetups convertSetups;

// These numbers key the rows in both VER_FAG and OPS_FAG. After the takeover the old menu keeps
// its version row, while its setups are stored under the menu's number.
constexpr int OldMenu = -1;
constexpr int Menu = -2;

// 0 is SQL_SUCCESS and 1 is SQL_SUCCESS_WITH_INFO. 100, SQL_NO_DATA, counts as failure here, so
// callers for whom no rows is acceptable test for 100 themselves.
bool Ok(RETCODE rc) {
    return rc == 0 || rc == 1;
}

// The version row of a module; nothing when there is none.
std::optional<int> ReadVersion(ODBCdbCl& db, int module) {
    ODBCSTMT stmt(db);
    TRec_OPSDB_VERSION row{};
    if (!Ok(stmt.SQLSelect(OPSDB_VERSION, &row, " WHERE VER_FAG = " + std::to_string(module))))
        return std::nullopt;
    return row.VER_BRUGERVERSION;
}

bool InsertVersion(ODBCdbCl& db, int module, int version) {
    ODBCSTMT stmt(db);
    // Filled by position, so it depends on the record declaring the module before the version.
    TRec_OPSDB_VERSION row{module, version};
    return Ok(stmt.SQLInsert(OPSDB_VERSION, &row));
}

bool SetVersion(ODBCdbCl& db, int module, int version) {
    ODBCSTMT stmt(db);
    return Ok(stmt.SQLExecDirect("UPDATE OPSDB_VERSION SET VER_BRUGERVERSION = " + std::to_string(version) +
                                 " WHERE VER_FAG = " + std::to_string(module)));
}

// One fetched row is enough for the answer; the rest of the result is not read.
bool HasSetups(ODBCdbCl& db, int module) {
    ODBCSTMT stmt(db);
    TRec_OPSDB_OPSAET row{};
    return Ok(stmt.SQLSelect(OPSDB_OPSAET, &row, " WHERE OPS_FAG = " + std::to_string(module)));
}

// Brings one module's setups from version from to target and tells in reached which version to
// store. A version already at or above the target is kept as it is: from 4 with target 4 gives
// reached 4 without calling the converter.
bool UpgradeUserSetups(ODBCdbCl& db, int module, int from, int target, int& reached, std::string& message) {
    if (from >= target) { // nothing to do
        reached = from;
        return true;
    }
    bool ok;
    if (convertSetups) {
        // The converter reads its goal from reached and writes back how far it came. The
        // comparison afterwards catches one that reports success but stopped early, say at 3 when
        // the goal was 4.
        reached = target;
        ok = convertSetups(db, module, from, reached) && reached == target;
    } else {
        // With no converter installed, stored setups block the upgrade. A module without any has
        // nothing to convert and simply moves to the target version.
        ok = !HasSetups(db, module);
        reached = target;
    }
    if (!ok)
        message = Translate("¤0 Bruger-databasen for den valgte bruger er forældet og kan ikke konverteres "
                            "automatisk. Angiv et andet sæt initialer og opret herefter denne bruger på ny");
    return ok;
}

// The version rows and the setups brought up to date.
bool UpgradeVersions(ODBCdbCl& db, std::string& message) {
    // A row inserted here is version 1 and gets the same look as one that was there.
    if (!ReadVersion(db, OldMenu))
        InsertVersion(db, OldMenu, 1);
    // Covers a file that had the menu's row alone: with -2 at 4, the old menu's row inserted above
    // at 1 is lifted to 3, the version at which the old menu's setups are handed over.
    if (ReadVersion(db, OldMenu) == 1 && ReadVersion(db, Menu) == 4)
        SetVersion(db, OldMenu, 3);
    // Takeover from the old menu. The setups are converted while still stored under -1, and then
    // moved to -2. With -1 at 1, the setups go from 1 to 3, -2 is inserted at 3, and the upgrade
    // below takes them from 3 to 4.
    if (!ReadVersion(db, Menu)) {
        int reached = 0;
        if (!UpgradeUserSetups(db, OldMenu, ReadVersion(db, OldMenu).value_or(1), 3, reached, message))
            return false;
        SetVersion(db, OldMenu, reached);
        // The menu's row starts at the version the setups have really reached, not at 4; otherwise
        // the step below would find nothing to do and leave them in the old format.
        InsertVersion(db, Menu, reached);
        ODBCSTMT(db).SQLExecDirect("UPDATE OPSDB_OPSAET SET OPS_FAG = " + std::to_string(Menu) +
                                   " WHERE OPS_FAG = " + std::to_string(OldMenu));
    }
    // Read again because the row may have been inserted just above. Without one the result is
    // false and message stays empty.
    const std::optional<int> current = ReadVersion(db, Menu);
    if (!current)
        return false;
    int reached = 0;
    if (!UpgradeUserSetups(db, Menu, *current, 4, reached, message))
        return false;
    // A version above 4 is written back unchanged, since reached is then the version that was
    // read.
    return SetVersion(db, Menu, reached);
}

// The copy replaces target in one rename through the suite's one replacement file: a read-only
// target is refused and left as it is, an existing one keeps its permission bits.
bool CopyThroughTemporary(const std::filesystem::path& source, const std::filesystem::path& target,
                          std::string& error) {
    const std::string failed = "Kan ikke kopiere " + source.string() + " til " + target.string() + ": ";
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    std::string bytes;
    // The source is read whole before the replacement is begun, so an unreadable one, such as the
    // file of a user who does not exist, leaves the target as it was.
    if (const int e = ReadWholeFile(source, bytes); e != 0) {
        error = failed + std::strerror(e);
        return false;
    }
    try {
        TReplacementFile copy(target);
        if (const int e = copy.Write(bytes.data(), bytes.size()); e != 0) {
            error = failed + std::strerror(e);
            return false;
        }
        copy.Commit();
    } catch (const std::exception& e) {
        // The read-only state is looked up after the failure, merely to choose a clearer text than
        // the exception's.
        error = failed + (IsReadOnlyFile(target) ? std::string("filen er skrivebeskyttet") : std::string(e.what()));
        return false;
    }
    return true;
}

// A connection of its own to the working settings database, closed before the file is copied.
class TWorkingDatabase {
public:
    TWorkingDatabase()
        : connect_(SQLiteConnectString(ResolvePath(WorkingSettingsDatabaseName()))), login_(ReadLogin()) {
        layer_.RaiseODBCErrors = false;
        // The handler captures this, so the object must stay where it was built; it is used as a
        // local variable.
        layer_.GetODBCConnectString = [this](const std::string&, const std::string&, const std::string&) {
            return std::optional<std::string>(connect_);
        };
        // Built in the body rather than the initializer list, because the layer needs its handler
        // and error setting before the connection is opened. Declared last, db_ is also closed
        // before the layer it was given is destroyed.
        db_ = std::make_unique<ODBCdbCl>("OPSDB", login_.userName, login_.password, layer_);
    }
    ODBCdbCl& Db() { return *db_; }
    bool Succeeded() const { return db_->Succeeded(); }

private:
    static TODBCLogin ReadLogin() { return ReadODBCLogin(DefaultODBCPasswordFile()); }

    TODBCLayer layer_;
    std::string connect_;
    TODBCLogin login_;
    std::unique_ptr<ODBCdbCl> db_;
};

} // namespace

bool UpdateUserRow(const TMEBruger& rec) {
    TWorkingDatabase working;
    if (!working.Succeeded())
        return false;
    TRec_OPSDB_BRUGER row{};
    std::memcpy(&row, &rec, sizeof row);
    ODBCSTMT update(working.Db());
    // 100 means that the update met no row, which is no error here: it leads on to the insert
    // below. Any other failure ends the function.
    if (!Ok(update.SQLUpdate(OPSDB_BRUGER, &row)) && update.LastReturnCode() != 100)
        return false;
    // A file made from a template without a user row gets the row.
    return update.RowsChanged() > 0 || Ok(ODBCSTMT(working.Db()).SQLInsert(OPSDB_BRUGER, &row));
}

// An empty function, such as one made from nullptr, brings back the behaviour without a converter.
void SetConvertSetups(TConvertSetups convert) {
    convertSetups = std::move(convert);
}

std::string UserDatabaseName(const std::string& initials) {
    // The record's initials are Windows-1252; file names on disk are UTF-8.
    return SuiteConfig().GetUserBrugerDir() + "brug_" + Cp1252ToUtf8(initials) + ".mdb";
}

std::string WorkingSettingsDatabaseName() {
    return SuiteConfig().GetUserArbejdDir() + "admin/opsdb.mdb";
}

bool CreateUserDatabase(const std::string& initials, std::string& error) {
    // The initials become part of a file name, so they are checked before any path is built from
    // them.
    if (!ValidUserInitials(initials)) {
        error = "Ugyldige initialer: \"" + initials + "\"";
        return false;
    }
    const std::filesystem::path target = ResolvePath(UserDatabaseName(initials));
    std::error_code ec;
    // CopyThroughTemporary would replace an existing file, so this test is what keeps a user's
    // settings from being overwritten by the template.
    if (std::filesystem::exists(target, ec)) {
        error = target.string() + " findes i forvejen";
        return false;
    }
    return CopyThroughTemporary(ResolvePath(SuiteConfig().GetBrugerDir() + "nybruger.mdb"), target, error);
}

bool LoadUserDatabase(const std::string& initials, std::string& error) {
    if (!ValidUserInitials(initials)) {
        error = "Ugyldige initialer: \"" + initials + "\"";
        return false;
    }
    return CopyThroughTemporary(ResolvePath(UserDatabaseName(initials)),
                                ResolvePath(WorkingSettingsDatabaseName()), error);
}

bool SaveUserDatabase(const std::string& initials, std::string& error) {
    if (!ValidUserInitials(initials)) {
        error = "Ugyldige initialer: \"" + initials + "\"";
        return false;
    }
    return CopyThroughTemporary(ResolvePath(WorkingSettingsDatabaseName()),
                                ResolvePath(UserDatabaseName(initials)), error);
}

bool ReadUserRecord(TMEBruger& rec, const std::string& fileInitials, std::string& message) {
    message.clear();
    {
        // The inner block ends this connection before SaveUserDatabase copies the file, so the
        // copy is taken from a closed database with the updates in it.
        TWorkingDatabase working;
        if (!working.Succeeded())
            return false;
        ODBCdbCl& db = working.Db();
        TRec_OPSDB_BRUGER row{};
        if (!Ok(ODBCSTMT(db).SQLSelect(OPSDB_BRUGER, &row, "")))
            return false;
        if (!UpgradeVersions(db, message))
            return false;
        std::memcpy(static_cast<void*>(&rec), &row, sizeof row);
        // The initials are compared without regard to case, so "dem" fits a row holding DEM and
        // nothing is rewritten. When they do differ, the upper-case form is what gets stored.
        const std::string initials = AnsiUpperCase1252(fileInitials);
        if (!AnsiSameText(Cp1252ToUtf8(rec.initialer), Cp1252ToUtf8(initials))) {
            const std::string old = rec.initialer;
            const TRec_OPSDB_BRUGER original = row;
            std::memset(rec.initialer, 0, sizeof rec.initialer);
            // The field was zeroed just before and one byte is left out of the copy, so the text
            // stays terminated and no remains of longer old initials follow it.
            std::strncpy(rec.initialer, initials.c_str(), sizeof rec.initialer - 1);
            std::memcpy(row.BRU_INITIALER, rec.initialer, sizeof rec.initialer);
            message =
                Translate("¤0 Der er inkonsistens mellem Filnavn og initialer registreret i brugerfilen "
                          "opdatering udføres automatisk");
            // The table's one row is rewritten; the old initials' setups follow.
            ODBCSTMT update(db);
            if (!Ok(update.DoSQLUpdate(OPSDB_BRUGER, &row, &original)))
                return false;
            ODBCSTMT rename(db);
            // The SQL text is UTF-8 while the record is Windows-1252, hence the conversions.
            // Setups of other owners are left alone, and 100 is accepted because the old initials
            // may own none.
            if (!Ok(rename.SQLExecDirect(
                    "UPDATE OPSDB_OPSAET SET OPS_BRUGER = " + SQLQuote(Cp1252ToUtf8(rec.initialer)) +
                    " WHERE OPS_BRUGER = " + SQLQuote(Cp1252ToUtf8(old)))) &&
                rename.LastReturnCode() != 100)
                return false;
        }
    }
    std::string error;
    // Saved even when the initials matched, so upgraded versions and setups reach the user's own
    // file and need no second conversion at the next sign-on.
    return SaveUserDatabase(fileInitials, error);
}

} // namespace kv
