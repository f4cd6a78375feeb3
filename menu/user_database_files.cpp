// The user list's operations on the users' settings files.
#include "menu/user_database_files.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_login.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/sql_literal.h"
#include "framework/core/suite_config.h"
#include "menu/user_settings_database.h"
#include "platform/code_page.h"
#include "platform/win_path.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// ODBC's two success codes, plain (0) and with information (1). "No data" (100) is not among them,
// so a caller that accepts it tests for it itself.
bool Ok(RETCODE rc) {
    return rc == 0 || rc == 1;
}

// Copies source to a new target: the copy is made beside it and linked in, which fails when the
// target exists, so an existing file is never replaced, not even by a second menu at once.
bool CopyToNew(const fs::path& source, const fs::path& target, std::string& error) {
    std::error_code ec;
    if (!fs::exists(source, ec)) {
        error = source.string() + " findes ikke";
        return false;
    }
    // The temporary file lies in the target's own folder because a hard link cannot cross file
    // systems. The process id keeps two menus copying to the same target off each other's
    // temporary file.
    fs::path temporary = target;
    temporary += ".ny" + std::to_string(::getpid());
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "Kan ikke kopiere " + source.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    const bool linked = ::link(temporary.c_str(), target.c_str()) == 0;
    // Saved at once, since the removal below may change errno before the message is built.
    const int reason = errno;
    // Removed whether or not the link was made: after a successful link the data lives on under
    // the target's name.
    fs::remove(temporary, ec);
    if (!linked)
        error = target.string() + ": " + std::strerror(reason);
    return linked;
}

// Runs work on a connection of its own to the working settings database, closed when it returns.
template <class Work> bool OnWorkingDatabase(Work work) {
    TODBCLayer layer;
    layer.RaiseODBCErrors = false;
    const std::string connect = SQLiteConnectString(ResolvePath(WorkingSettingsDatabaseName()));
    // Gives the same connect string whatever arguments it is called with. It holds connect by
    // reference, which works because connect is declared before db and so outlives it.
    layer.GetODBCConnectString = [&](const std::string&, const std::string&, const std::string&) {
        return std::optional<std::string>(connect);
    };
    const TODBCLogin login = ReadODBCLogin(DefaultODBCPasswordFile());
    ODBCdbCl db("OPSDB", login.userName, login.password, layer);
    return db.Succeeded() && work(db);
}

// Gives the user's file name, or an empty string with the reason in error when the initials are
// refused; the callers test for empty.
std::string ValidatedName(const std::string& initials, std::string& error) {
    if (!ValidUserInitials(initials)) {
        error = "Ugyldige initialer: \"" + Cp1252ToUtf8(initials) + "\"";
        return {};
    }
    return UserDatabaseName(initials);
}

} // namespace

bool CopyUserDatabase(const std::string& sourceInitials, const std::string& newInitials, std::string& error) {
    const std::string source = ValidatedName(sourceInitials, error);
    // A refused source skips the check of the new initials, so error keeps the first reason.
    const std::string target = source.empty() ? std::string() : ValidatedName(newInitials, error);
    return !target.empty() && CopyToNew(ResolvePath(source), ResolvePath(target), error);
}

bool DeleteUserDatabase(const std::string& initials, std::string& error) {
    const std::string name = ValidatedName(initials, error);
    if (name.empty())
        return false;
    std::error_code ec;
    // remove gives false both for a real failure, which sets ec, and for a file that was not
    // there, which leaves ec clear; the message tells the two apart.
    if (!fs::remove(ResolvePath(name), ec)) {
        error = name + ": " + (ec ? ec.message() : std::string("findes ikke"));
        return false;
    }
    return true;
}

bool UserDatabaseExists(const std::string& initials) {
    return ValidUserInitials(initials) && FileExists(UserDatabaseName(initials));
}

// Changes the working database only, so the user's file must have been loaded there before and
// must be saved afterwards, as CreateOrCopyUser does.
bool RenameSetupsUser(const std::string& newInitials, const std::string& oldInitials) {
    return OnWorkingDatabase([&](ODBCdbCl& db) {
        // COALESCE makes a NULL owner match as well as an empty one.
        const std::string condition = oldInitials.empty()
                                          ? "COALESCE(OPS_BRUGER, '') = ''"
                                          : "OPS_BRUGER = " + SQLQuote(Cp1252ToUtf8(oldInitials));
        ODBCSTMT stmt(db);
        const RETCODE rc =
            stmt.SQLExecDirect("UPDATE OPSDB_OPSAET SET OPS_BRUGER = " + SQLQuote(Cp1252ToUtf8(newInitials)) +
                               " WHERE " + condition);
        return Ok(rc) || rc == 100; // no setups to rename
    });
}

std::vector<std::string> ListUserInitials() {
    std::vector<std::string> initials;
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields no entries, and the list comes back
    // empty.
    for (const auto& entry : fs::directory_iterator(ResolvePath(SuiteConfig().GetBrugerDir()), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.' || !entry.is_regular_file(ec))
            continue;
        const std::string lower = AnsiLowerCase(name);
        // 9 is the length of "brug_" (5) plus ".mdb" (4). Testing it first keeps size() - 4 from
        // wrapping below zero. "BRUG_AB.MDB" passes, since the comparison uses the lower-cased
        // name.
        if (lower.size() < 9 || lower.compare(0, 5, "brug_") != 0 ||
            lower.compare(lower.size() - 4, 4, ".mdb") != 0)
            continue;
        initials.push_back(AnsiUpperCase(InitialsFromUserFileName(name)));
    }
    return initials;
}

} // namespace kv
