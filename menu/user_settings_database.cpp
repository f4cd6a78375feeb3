// Loading and reading the user's settings database.
#include "menu/user_settings_database.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "platform/code_page.h"
#include "platform/win_path.h"

namespace kv {

static_assert(sizeof(TMEBruger) == sizeof(TRec_OPSDB_BRUGER));

bool ValidUserInitials(const std::string& initials) {
    if (initials.empty() || initials.size() > 3)
        return false;
    for (unsigned char c : initials)
        if (!std::isalnum(c))
            return false;
    return true;
}

std::string UserDatabaseName(const std::string& initials) {
    return SuiteConfig().GetUserBrugerDir() + "brug_" + initials + ".mdb";
}

std::string WorkingSettingsDatabaseName() {
    return SuiteConfig().GetUserArbejdDir() + "admin\\opsdb.mdb";
}

bool LoadUserDatabase(const std::string& initials, std::string& error) {
    if (!ValidUserInitials(initials)) {
        error = "Ugyldige initialer: \"" + initials + "\"";
        return false;
    }
    const std::filesystem::path source = ResolvePath(UserDatabaseName(initials));
    const std::filesystem::path target = ResolvePath(WorkingSettingsDatabaseName());
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    std::filesystem::path temporary = target;
    temporary += ".ny" + std::to_string(::getpid());
    std::filesystem::copy_file(source, temporary, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec)
        std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::filesystem::remove(temporary);
        error = "Kan ikke indlæse brugerfilen " + source.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool ReadUserRecord(TMEBruger& rec, const std::string& fileInitials, std::string& message) {
    message.clear();
    TODBCLayer layer;
    layer.RaiseODBCErrors = false;
    const std::string connect = SQLiteConnectString(ResolvePath(WorkingSettingsDatabaseName()));
    layer.GetODBCConnectString = [&](const std::string&, const std::string&, const std::string&) {
        return std::optional<std::string>(connect);
    };
    ODBCdbCl db("OPSDB", "admin", "", layer);
    if (!db.Succeeded())
        return false;
    ODBCSTMT stmt(db);
    TRec_OPSDB_BRUGER row{};
    if (!stmt.Succeeded() || stmt.SQLSelect(OPSDB_BRUGER, &row, "") != 0)
        return false;
    std::memcpy(static_cast<void*>(&rec), &row, sizeof row);
    const std::string initials = AnsiUpperCase1252(fileInitials);
    if (!AnsiSameText(Cp1252ToUtf8(rec.initialer), Cp1252ToUtf8(initials))) {
        std::memset(rec.initialer, 0, sizeof rec.initialer);
        std::strncpy(rec.initialer, initials.c_str(), sizeof rec.initialer - 1);
        std::memcpy(row.BRU_INITIALER, rec.initialer, sizeof rec.initialer);
        ODBCSTMT update(db);
        update.SQLExecDirect("DELETE FROM OPSDB_BRUGER");
        update.SQLInsert(OPSDB_BRUGER, &row);
        message = Translate("¤0 Der er inkonsistens mellem Filnavn og initialer registreret i brugerfilen opdatering "
                            "udføres automatisk");
    }
    return true;
}

} // namespace kv
