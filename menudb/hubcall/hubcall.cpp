// Hubcall.so: every call opens the menu database, does its work and closes it again; a call that
// ends in an error keeps the connection for the next one, and FrigivMenudb frees it.
#include "menudb/hubcall/hubcall_abi.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/connectstring/small_parser.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/module_keys.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/sql_literal.h"
#include "framework/core/library_layers.h"
#include "framework/core/suite_config.h"
#include "menu/lock_register.h"
#include "menudb/console/console_frame.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/win_path.h"

namespace kv {
namespace {

// Every code lies outside the two plain results of a call: -1 is success and 0 is an error without
// a code of its own. The numbers cross the C interface, so a changed value changes what callers
// have to test for.
constexpr int32_t ErrNoDatabase = 1900001;
constexpr int32_t ErrLockRefused = 1900002;
constexpr int32_t ErrLockNotReleased = 1900003;
constexpr int32_t ErrBadModule = 1900004;
constexpr int32_t ErrNoMember = 1900005;

// An error with its result code, caught by the frame of each call.
class EHubcall : public Exception {
public:
    // The code given here is what Call returns through e.Code(), so a throw deep inside the work
    // decides the caller's result. It may be 0, but -1 would read as success.
    EHubcall(int32_t code, const std::string& text) : Exception(text, code) {}
};

// The slot is handed out by reference because Connection fills it while Call and FrigivMenudb
// empty it. Being a static of the function, it is constructed at its first use and not at load.
std::unique_ptr<ODBCdbCl>& Cached() {
    static std::unique_ptr<ODBCdbCl> db;
    return db;
}

// The lock log, when the menu database's folder holds menulog.ini: decided once, at the first
// call (at load the lock register's own state may not be constructed yet).
void OpenLockLog() {
    // A failure here must not spoil the call that happened to come first, so it is swallowed and
    // the log is reset.
    try {
        std::string connect;
        // Without a connect string there is simply no log; the missing database is reported later,
        // by Connection.
        if (!GetODBCConnectString(connect, "menudb", "admin", MenuDatabasePassword()))
            return;
        // The log goes beside the database file: /x/base/menudb.mdb gives the folder /x/base. A
        // connect string that names no file gives an empty text and no log.
        const std::string file = dbqFromConnectString(connect);
        if (!file.empty())
            InitLaaseLog(std::filesystem::path(file).parent_path().string());
    } catch (...) {
        ResetLaaseLog();
    }
}

void SetUpLayers() {
    static bool done = false;
    if (done)
        return;
    // The flag is set before the work, so a setup that throws is not repeated by the next call.
    done = true;
    SetUpSilentLibraryLayers();
    OpenLockLog();
}

// A short string's text as UTF-8.
std::string In(const TShortString* s) {
    // A null pointer reads as the empty text, so a left-out argument behaves like "" and not like
    // "*".
    if (!s)
        return {};
    // The length byte alone bounds the text and no terminator is needed: the bytes 4, '1', '0',
    // '0', '1' give "1001". TShortString is unsigned, so lengths above 127 stay positive.
    return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(s + 1), s[0]));
}

// Only the one-character text "*" means no restriction. "1*" is compared literally, and a null
// pointer is no wildcard.
bool IsAny(const TShortString* s) {
    return s && s[0] == 1 && s[1] == '*';
}

// The text, in Windows-1252, cut to the buffer's capacity.
void Out(TShortString* buffer, int32_t capacity, const std::string& utf8) {
    if (!buffer)
        return;
    // A buffer of no capacity still has its length byte: it says empty, not what was there.
    if (capacity <= 0) {
        buffer[0] = 0;
        return;
    }
    // The conversion comes before the cut, so the capacity counts characters: "æ" takes two bytes
    // in UTF-8 but one here, and a cut cannot split it.
    std::string bytes = Utf8ToCp1252(utf8);
    // The length must also fit its single byte, hence 255. "11223344" into a capacity of 3 gives n
    // = 3 and the text "112"; bytes after the text keep their old values.
    size_t n = std::min<size_t>({bytes.size(), static_cast<size_t>(capacity), 255});
    buffer[0] = static_cast<TShortString>(n);
    std::memcpy(buffer + 1, bytes.data(), n);
}

std::string Field(const char* field) {
    return Cp1252ToUtf8(field);
}

// Windows-1252 bytes cut to the field's width, zero-terminated.
template <size_t N> void SetField(char (&field)[N], const std::string& utf8) {
    std::string bytes = Utf8ToCp1252(utf8);
    // At most N - 1 bytes are copied over the zeros, so the last zero remains as the terminator
    // that Field relies on. With N = 4, "12345" is stored as "123".
    std::memset(field, 0, N);
    std::memcpy(field, bytes.data(), std::min(bytes.size(), N - 1));
}

// The reference is good only until Cached is reset, which Call does when the work has ended well,
// so it must not be kept beyond the work.
ODBCdbCl& Connection() {
    std::unique_ptr<ODBCdbCl>& db = Cached();
    // A connection kept from a call that could not connect is tried anew.
    if (!db || !db->Succeeded()) {
        // The old object is destroyed before the new one is made, and the slot stays empty if the
        // constructor throws.
        db.reset();
        db = std::make_unique<ODBCdbCl>("menudb", "admin", MenuDatabasePassword());
    }
    // The unconnected object stays in the slot after this throw; the Succeeded test above replaces
    // it at the next call.
    if (!db->Succeeded())
        throw EHubcall(ErrNoDatabase, "Ingen adgang til menudatabase");
    return *db;
}

// The common frame: -1 and an empty text, or the error's code and text. A call that ends in an
// error keeps the connection; one that ends well frees it.
template <typename Work>
int32_t Call(const char* name, TShortString* errMsg, int32_t errLen, Work work, bool freeAlways = false) {
    // The text is cleared before anything can fail, so success leaves an empty one and not the
    // message of an earlier call.
    Out(errMsg, errLen, "");
    int32_t result = -1;
    try {
        // Setup runs inside the try, so its exceptions also become a result and a text and do not
        // cross the C interface.
        SetUpLayers();
        // Errors are to reach the caller as code and text, so the layer is told not to show them
        // before any work touches the database.
        ODBCLayer().ShowODBCErrors = false;
        work();
        // This is reached only when the work did not throw; after an error the connection stays in
        // the slot unless freeAlways is set.
        Cached().reset();
    } catch (const Exception& e) {
        // Only Exception carries a code. An exception with no text gets a standard one built from
        // name, such as "Ukendt fejl i HentAdgang i Hubcall.dll".
        result = e.Code();
        Out(errMsg, errLen, *e.what() ? e.what() : Format("Ukendt fejl i %0:s i Hubcall.dll", {name}));
    } catch (const std::exception& e) {
        result = 0;
        Out(errMsg, errLen, *e.what() ? e.what() : Format("Ukendt fejl i %0:s i Hubcall.dll", {name}));
    } catch (...) {
        result = 0;
        Out(errMsg, errLen, Format("Ukendt fejl i %0:s i Hubcall.dll", {name}));
    }
    // The lock calls ask for this, so they drop the connection after an error too. After a success
    // the slot is already empty and the reset does nothing.
    if (freeAlways)
        Cached().reset();
    return result;
}

int32_t ReadMenudbVersion(ODBCdbCl& db) {
    TODBCLayer& layer = db.Layer();
    const bool raise = layer.RaiseODBCErrors;
    // With raising off, a missing table shows up as a return code, the loop never starts and the
    // answer stays -1. The old setting belongs to the layer and must be put back on every path,
    // which is why the catch below does not rethrow.
    layer.RaiseODBCErrors = false;
    int32_t highest = -1;
    try {
        int32_t value = 0;
        TDynSQL query("MENUDB_VERSION", db);
        query.AddColumn("VER_ADMVERSION", &value, 'I');
        // The codes 0 and 1 are ODBC's success and success with information; anything else ends
        // the loop. The maximum is taken here, so the order of the rows does not matter: 2 and 3
        // give 3.
        for (RETCODE rc = query.Execute("select VER_ADMVERSION from MENUDB_VERSION"); rc == 0 || rc == 1;
             rc = query.Fetch())
            highest = std::max(highest, value);
    } catch (...) {
        // A read that breaks off midway discards what it had found, so a partial maximum is not
        // passed on as the version.
        highest = -1;
    }
    layer.RaiseODBCErrors = raise;
    return highest;
}

// The member's row; 1900005 when there is none.
TRec_MENUDB_MEDLEM ReadMember(ODBCdbCl& db, const std::string& member) {
    TRec_MENUDB_MEDLEM rec{};
    ODBCSTMT stmt(db);
    // SQLQuote keeps the number one literal even when it contains quotes: "9' or '1'='1" looks for
    // a member of exactly that name and finds none.
    RETCODE rc = stmt.SQLSelect(MENUDB_MEDLEM, &rec, "where MED_MEDLEMNUMMER = " + SQLQuote(member));
    if (rc != 0 && rc != 1)
        throw EHubcall(ErrNoMember, Format("Medlem %0:s ikke fundet", {member}));
    return rec;
}

// The first term gets "where" and later ones "and": two terms give "where A = 1 and B = 2". With
// no term the text stays empty and the select takes every row.
void AppendWhereTerm(std::string& where, const std::string& term) {
    where += where.empty() ? "where " : " and ";
    where += term;
}

std::string TimestampLiteral(const ODBCdbCl& db, const TTimeStampRec& t) {
    // Access takes its own date literal with the month first, #1-2-2031 8:0:0# for 2 January 2031;
    // the others get the ODBC escape {ts '2031-01-02 08:00:00'}. The year has four digits in both,
    // so 1931 and 2031 stay apart.
    if (db.IsAccess())
        return Format("#%d-%d-%.4d %d:%d:%d#", {t.month, t.day, t.year, t.hour, t.minute, t.second});
    return Format("{ts '%.4d-%.2d-%.2d %.2d:%.2d:%.2d'}",
                  {t.year, t.month, t.day, t.hour, t.minute, t.second});
}

// The rows of the select into the file named in the caller's buffer; the count in count. A
// failed call and one without rows leave no file.
int32_t Extract(const char* name, const char* bulkName, ODBCTableNo table, int32_t recSize,
                const char* tableName, const std::function<std::string(ODBCdbCl&)>& where,
                TShortString* fileName, int32_t fileNameLen, int32_t* count, TShortString* errMsg,
                int32_t errLen) {
    // The count is zeroed first so that it holds no stale number, however the call ends.
    if (count)
        *count = 0;
    // The path and row count live outside the work because the cleanup after Call needs them when
    // the work has thrown.
    std::string file;
    int32_t rows = 0;
    int32_t result = Call(name, errMsg, errLen, [&] {
        file = ResolvePath(GetArbejdDir() + "Menu/" + bulkName).string();
        // The length is measured in Windows-1252 bytes, since that is what the buffer will hold. A
        // null buffer is refused in the same way.
        if (!fileName || fileNameLen < static_cast<int32_t>(Utf8ToCp1252(file).size())) {
            // A cut name would put the file somewhere the caller never looks; the caller reads
            // an empty name rather than the bytes that were there.
            if (fileName && fileNameLen >= 0)
                fileName[0] = 0;
            // The path is kept for the message, but file is emptied so that the cleanup below does
            // not delete a file this call never got to write.
            std::string path = file;
            file.clear();
            throw EHubcall(0, Format("Filnavnsbufferen er for kort til %0:s", {path}));
        }
        // The name goes out before the database is opened, so the caller also has it when there
        // are no rows or a later step fails. It does not prove that the file exists; the result
        // and count tell that.
        Out(fileName, fileNameLen, file);
        ODBCdbCl& db = Connection();
        TRAMTable buffer(recSize, RAMTableModeDatabase, tableName, 100);
        std::vector<uint8_t> rec(recSize);
        ODBCSTMT stmt(db);
        bool first = true;
        // The condition is built once the connection is there, because the form of a timestamp
        // depends on the database.
        const std::string condition = where(db);
        // The first request for a row runs the select and the later ones fetch; any code but 0 or
        // 1 ends the load. The flag must change after the first use, or the select would start
        // over for every row.
        buffer.LoadRows(100, [&](void* out) {
            RETCODE rc = first ? stmt.SQLSelect(table, out, condition) : stmt.SQLFetch();
            first = false;
            return rc == 0 || rc == 1;
        });
        rows = buffer.RecCount();
        // The folder and the file are made only when there is something to write.
        if (rows > 0) {
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            TBinFile bin(file);
            bin.OpenWrite();
            buffer.SaveToBinFile(bin);
            bin.CloseWrite();
        }
    });
    if (count)
        *count = result == -1 ? rows : 0;
    // This also removes the file of an earlier call: a select without rows deletes the old
    // medlemif.bin, so the caller cannot mistake it for the new answer. The error_code form keeps
    // a failed removal from throwing out of the C interface.
    if ((result != -1 || rows == 0) && !file.empty()) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    return result;
}

TLockMode LockMode() {
    return TLockMode{SuiteConfig().IsFlerbruger(), SuiteConfig().IsPerUserMode()};
}

int32_t SetOrReleaseLock(int32_t fag, bool set, const std::string& ejendomId, TShortString* errMsg,
                         int32_t errLen) {
    // The check stands before Call, so an illegal module is refused without opening the database.
    // MissingInt is let through since it means no module.
    if (fag != MissingInt && (fag < TModuleKeys::Low || fag > TModuleKeys::High)) {
        Out(errMsg, errLen, "Ulovligt fagnummer ");
        return ErrBadModule;
    }
    return Call(
        "HubcallLaas", errMsg, errLen,
        [&] {
            ODBCdbCl& db = Connection();
            // The locks belong to the last user named in the configuration; the caller cannot
            // choose another.
            const std::string user = SuiteConfig().GetLastUser();
            TAdgang lock(db, LockMode(), fag, fag == MenuLockModule ? 'D' : 'E', Utf8ToCp1252(ejendomId),
                         Utf8ToCp1252(user), Utf8ToCp1252(set ? "Aktiv" : "Ophævet"), GetNowTimestamp());
            // MissingInt is no index into ModuleKeys, so it gets an empty key.
            const std::string moduleKey = fag == MissingInt ? std::string() : std::string(ModuleKeys[fag]);
            if (set && fag == MissingInt) {
                // The answers point in opposite directions: LaasEjendom and LaasFag return true
                // when the lock is refused, SletLaas and BrydBrugersLaase when the release has
                // succeeded.
                if (lock.LaasEjendom())
                    throw EHubcall(ErrLockRefused,
                                   Format("Kunne ikke låse adgang for ejendom %0:s", {ejendomId}));
            } else if (set) {
                if (lock.LaasFag()) {
                    std::string where = ejendomId.empty() ? "" : Format(" for ejendom %0:s ", {ejendomId});
                    throw EHubcall(ErrLockRefused, Format("Kunne ikke låse adgang for %0:s %1:s bruger %2:s",
                                                          {moduleKey, where, user}));
                }
            } else if (fag != MissingInt || !ejendomId.empty()) {
                // A module or a property is enough to come here; only when both are missing does
                // the last branch release all the user's locks.
                if (!lock.SletLaas()) {
                    std::string what = ejendomId.empty() ? Format(" for %0:s ", {moduleKey})
                                                         : Format(" for ejendom %0:s ", {ejendomId});
                    throw EHubcall(ErrLockNotReleased, "Kunne ikke frigive låse " + what + " bruger " + user);
                }
            } else {
                // Releasing every lock of a user who holds none is no failure.
                std::vector<TLockRow> held;
                // The user is compared with the name as the lock's own row holds it, with both
                // sides converted alike.
                for (const TLockRow& row : ReadAllLocks(db))
                    if (Cp1252ToUtf8(row.ADG_BRUGER) == Cp1252ToUtf8(lock.Row().ADG_BRUGER))
                        held.push_back(row);
                // Outside a multi-user installation, or with nothing held, nothing is broken and
                // the call succeeds.
                if (LockMode().multiUser && !held.empty() && !lock.BrydBrugersLaase())
                    throw EHubcall(ErrLockRefused,
                                   Format("Kunne ikke frigive alle låse for bruger %0:s", {user}));
            }
        },
        true);
}

} // namespace
} // namespace kv

using namespace kv;

int32_t MenudbVersion(int32_t* version, TShortString* errMsg, int32_t errLen) {
    // The value is stored after Call, so a call that fails to connect still gives -1. A result of
    // -1 with version -1 means that the database opened but no version could be read.
    int32_t found = -1;
    int32_t result = Call("MenudbVersion", errMsg, errLen, [&] { found = ReadMenudbVersion(Connection()); });
    if (version)
        *version = found;
    return result;
}

int32_t LaesMedlemsData(const TShortString* medlemNr, TShortString* seNr, int32_t seLen,
                        TShortString* kredsNr, int32_t kredsLen, TShortString* planNr, int32_t planLen,
                        TShortString* economyNo, int32_t economyLen, TShortString* errMsg, int32_t errLen) {
    return Call("LaesMedlemsData", errMsg, errLen, [&] {
        // The row is read before any buffer is written, so an unknown member leaves the output
        // fields as they were.
        TRec_MENUDB_MEDLEM rec = ReadMember(Connection(), In(medlemNr));
        Out(seNr, seLen, Field(rec.MED_SE_NUMMER));
        Out(kredsNr, kredsLen, Field(rec.MED_KREDS_NR));
        Out(planNr, planLen, std::to_string(rec.MED_PLAN_NR));
        Out(economyNo, economyLen, Field(rec.MED_OKON_NR));
    });
}

int32_t SaetMedlemsData(const TShortString* medlemNr, const TShortString* seNr, const TShortString* kredsNr,
                        const TShortString* planNr, const TShortString* economyNo, TShortString* errMsg,
                        int32_t errLen) {
    return Call("SaetMedlemsData", errMsg, errLen, [&] {
        ODBCdbCl& db = Connection();
        // The full row is read first because SQLUpdate is given the whole record; the member's
        // name, for one, keeps its value this way.
        TRec_MENUDB_MEDLEM rec = ReadMember(db, In(medlemNr));
        SetField(rec.MED_SE_NUMMER, In(seNr));
        SetField(rec.MED_KREDS_NR, In(kredsNr));
        // An empty text becomes the missing value, which LaesMedlemsData hands back as
        // "-2147483647".
        rec.MED_PLAN_NR = StrToIntOrMissing(In(planNr).c_str());
        SetField(rec.MED_OKON_NR, In(economyNo));
        ODBCSTMT stmt(db);
        RETCODE rc = stmt.SQLUpdate(MENUDB_MEDLEM, &rec);
        // An update that runs without error but changes no row also counts as a failure.
        if ((rc != 0 && rc != 1) || stmt.RowsChanged() == 0)
            throw EHubcall(0, Format("Medlem %0:s kunne ikke opdateres", {In(medlemNr)}));
    });
}

int32_t HentMedlemsData(const TShortString* medlemNr, const TShortString* seNr, const TShortString* kredsNr,
                        const TShortString* planNr, const TShortString* economyNo, TShortString* fileName,
                        int32_t fileNameLen, int32_t* count, TShortString* errMsg, int32_t errLen) {
    auto where = [&](ODBCdbCl&) {
        std::string w;
        auto text = [&](const char* column, const TShortString* value) {
            // "*" leaves the column out, while an empty text looks for rows where the column is
            // empty.
            if (!IsAny(value))
                AppendWhereTerm(w, std::string(column) + " = " + SQLQuote(In(value)));
        };
        text("MED_MEDLEMNUMMER", medlemNr);
        text("MED_SE_NUMMER", seNr);
        text("MED_KREDS_NR", kredsNr);
        // The plan number passes through an integer, so it can stand unquoted in the SQL.
        if (!IsAny(planNr))
            AppendWhereTerm(w, "MED_PLAN_NR = " + std::to_string(StrToIntOrMissing(In(planNr).c_str())));
        text("MED_OKON_NR", economyNo);
        return w;
    };
    // The file name is fixed, so each extract replaces the previous one and must be read before
    // the next call.
    return Extract("HentMedlemsData", "medlemif.bin", MENUDB_MEDLEM, sizeof(TRec_MENUDB_MEDLEM), "menu",
                   where, fileName, fileNameLen, count, errMsg, errLen);
}

int32_t HentAdgang(int32_t fag, const TShortString* emne, const TShortString* id, const TShortString* bruger,
                   const TTimeStampRec* fromTime, const TTimeStampRec* toTime, TShortString* fileName,
                   int32_t fileNameLen, int32_t* count, TShortString* errMsg, int32_t errLen) {
    auto where = [&](ODBCdbCl& db) {
        std::string w;
        // MissingInt puts no condition on the module, so locks of every module are taken.
        if (fag != MissingInt)
            AppendWhereTerm(w, "ADG_FAG = " + std::to_string(fag));
        auto text = [&](const char* column, const TShortString* value) {
            if (!IsAny(value))
                AppendWhereTerm(w, std::string(column) + " = " + SQLQuote(In(value)));
        };
        text("ADG_ID", id);
        text("ADG_BRUGER", bruger);
        text("ADG_EMNE", emne);
        // A null or missing time leaves that end open. Both limits are inclusive.
        if (fromTime && !IsMissingTimestamp(*fromTime))
            AppendWhereTerm(w, "ADG_OPTID >= " + TimestampLiteral(db, *fromTime));
        if (toTime && !IsMissingTimestamp(*toTime))
            AppendWhereTerm(w, "ADG_OPTID <= " + TimestampLiteral(db, *toTime));
        return w;
    };
    return Extract("HentAdgang", "adgangif.bin", MENUDB_ADGANG, sizeof(TRec_MENUDB_ADGANG), "adgang", where,
                   fileName, fileNameLen, count, errMsg, errLen);
}

int32_t SaetLaas(int32_t fag, const TShortString* ejendomId, TShortString* errMsg, int32_t errLen) {
    return SetOrReleaseLock(fag, true, In(ejendomId), errMsg, errLen);
}

int32_t SletLaas(int32_t fag, const TShortString* ejendomId, TShortString* errMsg, int32_t errLen) {
    return SetOrReleaseLock(fag, false, In(ejendomId), errMsg, errLen);
}

int32_t SaetMenuLaas(TShortString* errMsg, int32_t errLen) {
    // With a module and no property this takes the LaasFag branch.
    return SetOrReleaseLock(MenuLockModule, true, "", errMsg, errLen);
}

int32_t SletMenuLaas(TShortString* errMsg, int32_t errLen) {
    // The module is given, so the empty property cannot lead to the branch that releases all the
    // user's locks.
    return SetOrReleaseLock(MenuLockModule, false, "", errMsg, errLen);
}

void FrigivMenudb() {
    // Resetting an empty slot does nothing, so the call may be repeated or come before any other.
    Cached().reset();
}
