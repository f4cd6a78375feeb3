// Building the demo installation from the catalogue's empty databases and rows of our own.
#include "menu/demo_base_folder.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <system_error>

#include "datalayer/catalogue/database_kinds.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/crc32_seal.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/schemadatabase/schema_database.h"
#include "evledger/schema/ev_schema.h"
#include "menu/demo_farm_picture.h"
#include "platform/code_page.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// Builds a complete demo installation on disk and lets it appear under its final name only when it
// is whole. CreateDemoBaseFolder checks both paths, has Build fill a work folder beside the
// target, and renames that folder at the end. Build writes and seals the configuration, makes the
// folders and databases, runs the caller's hook, inserts the member and user rows, and finishes
// with the module's link and the picture. Files go under work while the paths written into the
// configuration start with base, so the two roots must not be mixed. Helpers report failure as
// false with a reason in error; exceptions are caught at the top.
bool CreateDatabase(const char* kindName, const fs::path& file, std::string& error) {
    const TDatabaseKind* kind = FindDatabaseKind(kindName);
    if (kind == nullptr) {
        error = std::string("ukendt databasetype ") + kindName;
        return false;
    }
    // Makes the folder on demand: bruger and admin are not in Build's folder list and come into
    // being here.
    fs::create_directories(file.parent_path());
    if (!CreateSchemaDatabase(*kind, TSchemaGeneration::Gen6, file, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

// Writes one row into a database file through the data layer's own connection.
bool InsertRow(const fs::path& file, ODBCTableNo table, void* rec, std::string& error) {
    TODBCLayer layer;
    // Failures are to be read from Succeeded and SQLInsert's result below.
    layer.RaiseODBCErrors = false;
    const std::string connect = SQLiteConnectString(file);
    // Ignores its three arguments and answers with this one file, so the name "demo" given to db
    // selects nothing. connect is captured by reference; db and stmt are declared after it and so
    // are gone before it is.
    layer.GetODBCConnectString = [&](const std::string&, const std::string&, const std::string&) {
        return std::optional<std::string>(connect);
    };
    ODBCdbCl db("demo", "admin", "", layer);
    ODBCSTMT stmt(db);
    // The order of the tests matters: the insert is tried only on an open connection with a
    // working statement. A result other than 0 counts as failure.
    if (!db.Succeeded() || !stmt.Succeeded() || stmt.SQLInsert(table, rec) != 0) {
        error = "kan ikke skrive demodata i " + file.string();
        return false;
    }
    return true;
}

// Converts before cutting, so the limit counts code page bytes: "Demogården" is 11 bytes in UTF-8
// but 10 here. A longer text is cut to size - 1 bytes. strncpy then adds no terminator and the
// last byte is left alone, so the record must be zeroed beforehand, as the callers do with {}.
// size must be at least 1.
void Copy(char* dest, std::size_t size, const std::string& utf8) {
    const std::string bytes = Utf8ToCp1252(utf8);
    std::strncpy(dest, bytes.c_str(), size - 1);
}

// Callers pass bare \n, which becomes \r\n here; a text that already had \r\n would end up with
// \r\r\n. Binary mode keeps the stream from changing line ends itself. An existing file is
// replaced.
bool WriteText(const fs::path& file, const std::string& utf8, std::string& error) {
    fs::create_directories(file.parent_path());
    std::string bytes;
    for (char c : Utf8ToCp1252(utf8)) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing before the test brings out a write error while it can still be reported. A file
    // that could not be opened is caught here too, since the stream stays in its failed state.
    if (!out.flush()) {
        error = "kan ikke skrive " + file.string();
        return false;
    }
    return true;
}

// Steps that need a file or folder come after the one that makes it, and the first failure ends
// the build. Nothing is cleaned up here; CreateDemoBaseFolder removes the whole work folder.
bool Build(const fs::path& work, const fs::path& base, const fs::path& module, const TDemoEvledgerData& evledgerData,
           std::string& error) {
    const std::string b = base.string() + "/";
    // The module is started by its own file name: EvLedger, or the demonstration module.
    const std::string program = module.filename().string();
    // The installation names its final folder; the databases are made in the work folder.
    const std::string config =
        "[SETUP]\n"
        "flerbruger=N\n"
        "sidstbruger=" + std::string(DemoUserInitials) + "\n"
        "vislogin=ja\n"
        "vismenu=ja\n"
        "kv2datadrev=C\n"
        "kv2programdrev=C\n"
        "loglevel=0\n"
        "[MODULER]\n"
        "menu=" + b + "menu/\n"
        "evledger=" + b + "evledger/\n"
        "[BRUGER]\n"
        "brugerdir=" + b + "bruger/\n"
        "[ARBEJD]\n"
        "arbejddir=" + b + "\n"
        "[NORMER]\n"
        "normerdir=" + b + "normer/\n"
        "[EJENDOM]\n"
        "ejendomdir=" + b + "ejendom/\n"
        "intervaldir=" + b + "interval\n"
        "[SIKKERHEDSKOPIERING]\n"
        "admin=" + b + "admin/\n"
        "arbejd=" + b + "menu/\n"
        "bruger=" + b + "bruger/\n"
        "ejendom=" + b + "ejendom/\n"
        "normer=" + b + "normer/\n"
        "[Databaser]\n"
        "Database=" + b + "menu/data/\n"
        "[ODBCConnectStrings]\n"
        "menudb=" + SQLiteConnectString(base / "menu" / "data" / "menudb.mdb") + "\n"
        "OPSDB=" + SQLiteConnectString(base / "admin" / "opsdb.mdb") + "\n";
    if (!WriteText(work / "CONFIG.INI", config, error))
        return false;
    // Sealed only once the text is on disk, so a later step that changes CONFIG.INI has to seal it
    // again.
    if (!WriteIniSeal((work / "CONFIG.INI").string())) {
        error = "kan ikke forsegle CONFIG.INI";
        return false;
    }
    for (const char* folder : {"normer/EvLedger", "ejendom", "interval", "menu/data", "evledger/Data"})
        fs::create_directories(work / folder);
    // Evledger's norm database and the empty property database every new member starts from.
    if (!CreateEvDatabase(EvDatabase::Norm, work / "normer" / "EvLedger" / "Ev_NORM.MDB", error) ||
        !CreateEvDatabase(EvDatabase::Property, work / "evledger" / "Data" / "ev.mdb", error))
        return false;
    // The hook is optional. It runs after the norm and property databases exist, so it can fill
    // them, but before the menu's and the users' databases are made. It gets the work folder, not
    // the final one.
    if (evledgerData && !evledgerData(work, error))
        return false;

    const fs::path menuDb = work / "menu" / "data" / "menudb.mdb";
    if (!CreateDatabase("menudb", menuDb, error))
        return false;
    // The braces zero the record, which gives the texts set by Copy their terminators.
    TRec_MENUDB_MEDLEM member{};
    Copy(member.MED_MEDLEMNUMMER, sizeof member.MED_MEDLEMNUMMER, DemoMemberNumber);
    Copy(member.MED_NAVN, sizeof member.MED_NAVN, "Demogården");
    Copy(member.MED_ADRESSE1, sizeof member.MED_ADRESSE1, "Markvej 1");
    member.MED_POSTNR = 8000;
    Copy(member.MED_BY, sizeof member.MED_BY, "Aarhus C");
    Copy(member.MED_REDIG3_0, sizeof member.MED_REDIG3_0, "J");
    member.MED_OPTID = {2026, 1, 1, 12, 0, 0, 0};
    if (!InsertRow(menuDb, MENUDB_MEDLEM, &member, error))
        return false;

    const fs::path userDb = work / "bruger" / ("brug_" + std::string(DemoUserInitials) + ".mdb");
    // Three files of the same kind: the demo user's brug_DEM.mdb, the template for new users, and
    // admin/opsdb.mdb. The first two get a row below, the last stays as created.
    if (!CreateDatabase("opsdb", userDb, error) || !CreateDatabase("opsdb", work / "bruger" / "nybruger.mdb", error) ||
        !CreateDatabase("opsdb", work / "admin" / "opsdb.mdb", error))
        return false;
    TRec_OPSDB_BRUGER user{};
    Copy(user.BRU_INITIALER, sizeof user.BRU_INITIALER, DemoUserInitials);
    Copy(user.BRU_BRUGERNAVN, sizeof user.BRU_BRUGERNAVN, "Demobruger");
    // Must be the number of the member row written above, or the user's default would point to a
    // member that is not there.
    Copy(user.BRU_DEFAULTMEDLEM, sizeof user.BRU_DEFAULTMEDLEM, DemoMemberNumber);
    Copy(user.BRU_DEFAULTNIVEAU, sizeof user.BRU_DEFAULTNIVEAU, "E");
    Copy(user.BRU_BRUGERTYPE, sizeof user.BRU_BRUGERTYPE, "A");
    user.BRU_SKALERING = 100;
    if (!InsertRow(userDb, OPSDB_BRUGER, &user, error))
        return false;
    // The template's one user row: a new user's file gets the new initials at its first read.
    TRec_OPSDB_BRUGER blank{};
    Copy(blank.BRU_DEFAULTNIVEAU, sizeof blank.BRU_DEFAULTNIVEAU, "E");
    Copy(blank.BRU_BRUGERTYPE, sizeof blank.BRU_BRUGERTYPE, "A");
    blank.BRU_SKALERING = 100;
    if (!InsertRow(work / "bruger" / "nybruger.mdb", OPSDB_BRUGER, &blank, error))
        return false;

    if (!WriteText(work / "evledger" / "evledger.RG",
                   "[START]\n"
                   "menunavn=Evledger (demo)\n"
                   "programtype=KV30\n"
                   "Kommando=" + program + " evledger\n"
                   "[FAGMENU]\n"
                   "oversigt=Oversigt,D,P\n"
                   "kontrol=Kontrol,D,P\n",
                   error))
        return false;
    fs::create_directories(work / "evledger" / "exe");
    std::error_code ec;
    // The target is made absolute because a relative one would be resolved from the link's own
    // folder. The link's name must equal the program in Kommando above, so both come from the same
    // variable.
    fs::create_symlink(fs::absolute(module), work / "evledger" / "exe" / program, ec);
    if (ec) {
        error = "kan ikke lænke demomodulet: " + ec.message();
        return false;
    }
    return WriteDemoFarmPicture(work / "MEQvMenu", error);
}

} // namespace

bool CreateDemoBaseFolder(const fs::path& base, const fs::path& module, std::string& error,
                          const TDemoEvledgerData& evledgerData) {
    std::error_code ec;
    // symlink_status looks at the link itself, so even a link that leads nowhere counts as an
    // existing base and is refused.
    if (fs::exists(fs::symlink_status(base, ec))) {
        error = base.string() + " findes allerede";
        return false;
    }
    if (!fs::exists(module, ec)) {
        error = "demomodulet " + module.string() + " findes ikke";
        return false;
    }
    // Lies beside base so that the rename stays within one folder. With process id 4711, KorvaneW
    // is built as KorvaneW.ny4711, which keeps two runs at the same time apart.
    const fs::path work = base.parent_path() / (base.filename().string() + ".ny" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(work, ec);
    bool ok = false;
    // File system calls without an error code throw; turning that into a false result lets the
    // cleanup below run.
    try {
        fs::create_directories(work);
        ok = Build(work, base, module, evledgerData, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (ok) {
        fs::rename(work, base, ec);
        if (ec) {
            error = "kan ikke omdøbe til " + base.string() + ": " + ec.message();
            ok = false;
        }
    }
    // Covers a failed build, an exception and a failed rename alike. The result in ec is not
    // looked at, so error keeps the reason for the first failure.
    if (!ok)
        fs::remove_all(work, ec);
    return ok;
}

} // namespace kv
