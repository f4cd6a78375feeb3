// Danish texts for SQLite's failures.
#include "datalayer/odbc/sqlite_backend_diagnostics.h"

#include <sqlite3.h>

#include <system_error>

#include "platform/sqlite/sqlite_error.h"

namespace kv {

namespace {

// Builds the records that SQLError hands to the user. The SQLSTATE is the same for all of SQLite's
// failures, so the cause is told by the native code and the text: Danish words chosen from the
// result code, then SQLite's own message in brackets. Failures to open a file also name the file,
// and the backend's own failures bring their state and text with them.
constexpr const char* GeneralError = "S1000";

// The search is case-sensitive and follows SQLite's English wording; a message worded otherwise
// falls through to the general text.
bool Mentions(const SqliteError& error, const char* text) {
    return std::string(error.what()).find(text) != std::string::npos;
}

std::string UserText(const SqliteError& error, int busyTimeoutMs) {
    // The extended code is tried first, since the primary code no longer tells these apart:
    // SQLITE_CONSTRAINT_UNIQUE is 2067, and its low byte is 19, plain SQLITE_CONSTRAINT.
    switch (error.Code()) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        return "Der findes allerede en række med samme nøgle";
    case SQLITE_CONSTRAINT_NOTNULL:
        return "Et felt, der skal være udfyldt, er tomt";
    default:
        break;
    }
    switch (error.PrimaryCode()) {
    case SQLITE_BUSY:
        return "Databasen er i brug af en anden og blev ikke ledig inden for " +
               std::to_string(busyTimeoutMs) + " ms";
    case SQLITE_LOCKED:
        return "En tabel i databasen er låst af en anden handling";
    case SQLITE_READONLY:
        return "Databasen er skrivebeskyttet og kan ikke ændres";
    case SQLITE_CONSTRAINT:
        return "Rækken overholder ikke databasens regler";
    case SQLITE_FULL:
        return "Disken er fuld; ændringen er ikke gemt";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "Databasefilen er beskadiget eller ikke en database";
    case SQLITE_IOERR:
        return "Databasefilen kunne ikke læses eller skrives";
    case SQLITE_INTERRUPT:
        return "Handlingen blev afbrudt";
    // SQLITE_ERROR covers many causes under one code, so only the message can tell them apart.
    case SQLITE_ERROR:
        if (Mentions(error, "no such table"))
            return "Tabellen findes ikke i databasen";
        if (Mentions(error, "no such column") || Mentions(error, "has no column named"))
            return "Kolonnen findes ikke i tabellen";
        if (Mentions(error, "already exists"))
            return "Tabellen eller indekset findes allerede";
        if (Mentions(error, "syntax error") || Mentions(error, "incomplete input"))
            return "Fejl i SQL-sætningen";
        return "Fejl i databasen";
    default:
        return "Fejl i databasen";
    }
}

} // namespace

TSQLiteDiagnostic SQLiteFailure(const SqliteError& error, int busyTimeoutMs) {
    return {GeneralError, error.PrimaryCode(),
            UserText(error, busyTimeoutMs) + " [SQLite: " + error.what() + "]"};
}

TSQLiteDiagnostic SQLiteOpenFailure(const SqliteError& error, const std::filesystem::path& file,
                                    bool mustExist, int busyTimeoutMs) {
    std::string text;
    std::error_code ignored;
    // A missing file is the cause only when it had to exist; otherwise SQLite would have tried to
    // create it. The error_code overload keeps exists from throwing while a failure is being
    // reported.
    if (error.PrimaryCode() == SQLITE_CANTOPEN && mustExist && !std::filesystem::exists(file, ignored))
        text = "Databasefilen " + file.string() + " findes ikke";
    else if (error.PrimaryCode() == SQLITE_CANTOPEN)
        text = "Databasefilen " + file.string() + " kan ikke åbnes";
    else if (error.PrimaryCode() == SQLITE_NOTADB)
        text = "Filen " + file.string() + " er ikke en database";
    else
        text = "Databasefilen " + file.string() + " kan ikke åbnes: " + UserText(error, busyTimeoutMs);
    return {GeneralError, error.PrimaryCode(), text + " [SQLite: " + error.what() + "]"};
}

// The native error is 0, as no SQLite call failed.
TSQLiteDiagnostic SQLiteBackendFailure(const char* sqlState, const std::string& message) {
    return {sqlState, 0, message};
}

} // namespace kv
