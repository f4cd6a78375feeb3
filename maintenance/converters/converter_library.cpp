// The converter step's frame: one KonverterStrukVers call raises one database by one version,
// stamp included, inside one transaction, or leaves it as it was.
#include "maintenance/converters/converter_library.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "datalayer/connectstring/small_parser.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_login.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "datalayer/odbc/sqlite_connect_target.h"
#include "framework/core/library_layers.h"
#include "framework/core/suite_config.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"

namespace kv::upg {

namespace {

// A library shows no boxes: what goes wrong ends the step and reaches the caller's GetLastError.
void SetUpLayers(TSchemaGeneration generation) {
    // Set-up runs once: the first call's generation stays in force, and later calls return before
    // they touch the shared layer.
    static bool done = false;
    if (done)
        return;
    done = true;
    SetUpSilentLibraryLayers();
    TODBCLayer& odbc = ODBCLayer();
    odbc.Catalogue = TCatalogueGeneration{generation};
    odbc.RaiseODBCErrors = true;
}

// The layer's Translate hook wins when one is set. Without it the marker in front of a text, such
// as "¤0 ", is stripped so that it does not reach the caller's error text.
std::string Tr(const std::string& text) {
    const TODBCLayer& layer = ODBCLayer();
    return layer.Translate ? layer.Translate(text) : StripTranslationPrefix(text);
}

// Answers an open connection that the caller owns, or throws; it never answers null. An empty name
// is refused before the login is read.
std::unique_ptr<ODBCdbCl> OpenDatabase(const std::string& dsn) {
    if (dsn.empty())
        throw EKvFatalErr(Format(Tr("¤0 Kunne ikke åbne database %0:s"), {dsn}));
    const TODBCLogin login = ReadODBCLogin(DefaultODBCPasswordFile());
    TODBCLayer& layer = ODBCLayer();
    const bool raise = layer.RaiseODBCErrors;
    // Raising is off only while connecting, so a failed connect shows up in Succeeded() and is
    // reported with the database's name. The earlier setting returns before any statement runs,
    // because the steps rely on raised errors to stop them.
    layer.RaiseODBCErrors = false;
    auto db = std::make_unique<ODBCdbCl>(dsn, login.userName, login.password);
    layer.RaiseODBCErrors = raise;
    if (!db->Succeeded())
        throw EKvFatalErr(Format(Tr("¤0 Kunne ikke åbne database %0:s"), {dsn}));
    return db;
}

// Empty when the data source has no connect string. Such a text holds no "DRIVER=", so
// CheckDatabaseFile treats it as a database on a file.
std::string ConnectStringOf(const std::string& dsn) {
    const TODBCLogin login = ReadODBCLogin(DefaultODBCPasswordFile());
    std::string connect;
    if (!kv::GetODBCConnectString(connect, dsn, login.userName, login.password))
        return {};
    return connect;
}

// Only the connect string is upper-cased, and only its letters a to z, so key must be given in
// upper case. The match is a plain substring search.
bool HasEntry(const std::string& connect, const char* key) {
    std::string upper = connect;
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return upper.find(key) != std::string::npos;
}

// A database on a file must name an existing one; a server database has no file.
void CheckDatabaseFile(const std::string& dsn) {
    const std::string connect = ConnectStringOf(dsn);
    // A server names a driver, is no SQLite target and has no DBQ entry. A driver together with
    // "DBQ=" therefore still counts as a file and goes through the check below.
    const bool server =
        HasEntry(connect, "DRIVER=") && !SQLiteConnectTarget(connect) && !HasEntry(connect, "DBQ=");
    if (server)
        return;
    const std::string file = dbqFromConnectString(connect);
    // With an error_code, is_regular_file answers false instead of throwing, so a path that can't
    // be examined ends in the same message as a missing file.
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(file, error))
        throw EKvFatalErr(Format(Tr("¤0 Ukendt sti '%0:s' til databasen %1:s"), {file, dsn}));
}

// Run calls this before it begins the transaction, so a refused database has had nothing written
// to it.
[[noreturn]] void RefuseVersion(const std::string& dsn, int32_t found, int32_t from) {
    throw EKvFatalErr(
        Format("Databasen %0:s har strukturversion %1:d; dette program konverterer fra version %2:d",
               {dsn, found, from}));
}

// What a step's functions get to work with. The main conversion and the counter belong to Run and
// must outlive this object; the norm connection is its own.
class TFrameContext : public TStepContext {
public:
    TFrameContext(int32_t dbType, TConversion& main, TStatementCounter& counter)
        : dbType_(dbType), main_(main), counter_(counter) {}
    ~TFrameContext() override {
        // norm_ works on *normDb_, so the conversion has to go before the connection it refers to.
        norm_.reset();
        normDb_.reset();
    }

    TConversion& Main() override { return main_; }
    TConversion& Norm() override {
        // The norm database is opened at the first request and reused after that, so a step that
        // never asks opens no second connection. Both conversions count their statements in the
        // same counter.
        if (!norm_) {
            normDb_ = OpenDatabase("m_norm");
            norm_ = std::make_unique<TConversion>(*normDb_, "m_norm", counter_);
        }
        return *norm_;
    }
    int32_t DbType() const override { return dbType_; }
    std::string ConnectString(const std::string& dsn) const override { return ConnectStringOf(dsn); }

private:
    int32_t dbType_;
    TConversion& main_;
    TStatementCounter& counter_;
    std::unique_ptr<ODBCdbCl> normDb_;
    std::unique_ptr<TConversion> norm_;
};

} // namespace

std::string DbTypeToDSN(int32_t dbType) {
    switch (dbType) {
    case NormDb:
        return "m_norm";
    case PropertyDb:
        return "markdb";
    case ExchangeDb:
        return "impexp";
    default:
        // Run skips the file check for this empty name and OpenDatabase refuses it, so type 4 ends
        // as an ordinary failure.
        return {};
    }
}

int PauseAfterStepMs() {
    if (const char* text = std::getenv("KORVANE_UPG_PAUSE_MS")) {
        // Text that is no integer, or a negative one, falls through to the default. 0 is accepted
        // and means no wait at all.
        int32_t ms = 0;
        if (TryStrToInt(text, ms) && ms >= 0)
            return ms;
    }
    return 3000;
}

kv_bool TConverterLibrary::GetDLLInfo(int32_t* normVers, int32_t* ejdVers) const noexcept {
    // Either pointer may be null; the other version is still filled in. No database is opened for
    // this answer.
    if (normVers)
        *normVers = step_.InfoNormVers;
    if (ejdVers)
        *ejdVers = step_.InfoEjdVers;
    return 1;
}

void TConverterLibrary::GetLastError(int32_t* code, kv_short_string* msg, int32_t maxLen) const noexcept {
    lastError_.AnswerLastError(code, msg, maxLen);
}

// Run reports failure by throwing, and Guard turns that into false plus a stored error with code
// 3. The conversion of the initials sits inside the guarded call, so its failures are caught too.
// Null initials count as empty.
kv_bool TConverterLibrary::KonverterStrukVers(int32_t dbType, const char* initials) noexcept {
    // The initials arrive in Windows-1252, the databases hold UTF-8.
    const bool ok = lastError_.Guard(3, [&] { return Run(dbType, Cp1252ToUtf8(initials ? initials : "")); });
    // The wait comes after Run has ended, when its connections are already closed, and it follows
    // a failed step as well as a successful one.
    if (step_.SecondGeneration) {
        const int pause = PauseAfterStepMs();
        if (pause > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    return ok ? 1 : 0;
}

// Answers true or throws. The checks go from cheap to costly, and everything before the
// transaction only reads.
bool TConverterLibrary::Run(int32_t dbType, const std::string& initials) {
    SetUpLayers(step_.Generation);
    if (step_.SecondGeneration && !CheckInstallation())
        throw EKvFatalErr(
            Format(Tr("%0:s kan desværre ikke konvertere databasen pga. fejl i installationen i "
                      "forbindelse med terminalserveren"),
                   {step_.Name}));
    // With ToNorm 0 the norm database is not even opened, and the call still counts as a success.
    if (dbType == NormDb && step_.ToNorm == 0)
        return true;
    const std::string dsn = DbTypeToDSN(dbType);
    if (step_.NeedsDatabaseFile && dbType != NormDb && !dsn.empty())
        CheckDatabaseFile(dsn);
    std::unique_ptr<ODBCdbCl> db = OpenDatabase(dsn);
    TStatementCounter counter;
    {
        // The conversion refers to db and counter, so it lives in an inner scope and is gone
        // before either of them.
        TConversion main(*db, dsn, counter);
        if (dbType == NormDb) {
            const int32_t found = main.NormVersion();
            // A negative FromNorm accepts any version. With 7 → 8, a norm database already at 8 is
            // refused, which stops a second run.
            if (step_.FromNorm >= 0 && found != step_.FromNorm)
                RefuseVersion(dsn, found, step_.FromNorm);
        } else {
            // The exchange database carries the property version too, so both types share this
            // check and the stamp below.
            const int32_t found = main.PropertyVersion();
            if (found != step_.FromProperty)
                RefuseVersion(dsn, found, step_.FromProperty);
        }
        TODBCTransaction transaction(*db);
        // Without a transaction a failure half-way could not be undone, so the step is refused
        // before its first change.
        if (!transaction.Active())
            throw EKvFatalErr(Format("Databasen %0:s kan ikke konverteres i én transaktion", {dsn}));
        {
            // This scope closes a norm connection the step may have opened before the main
            // transaction is committed.
            TFrameContext context(dbType, main, counter);
            if (dbType == NormDb) {
                if (step_.Norm)
                    step_.Norm(context);
                main.StampNormVersion(step_.ToNorm);
            } else {
                step_.Property(context);
                // The stamp belongs to the same transaction as the converted rows. An interrupted
                // step therefore still shows the old version and can be run again.
                main.StampPropertyVersion(step_.ToProperty, initials);
            }
        }
        // An exception on the way here skips the commit, and the uncommitted work is undone.
        if (!transaction.Commit())
            throw EKvFatalErr(
                Format("Konverteringen af %0:s kunne ikke gemmes: %1:s", {dsn, transaction.FailureText()}));
    }
    return true;
}

} // namespace kv::upg
