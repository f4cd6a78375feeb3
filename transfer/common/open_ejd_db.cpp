// The open and version checks of a member's field database.
#include "transfer/common/open_ejd_db.h"

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/odbc/odbc_statement.h"
#include "datalayer/odbc/sql_literal.h"
#include "framework/core/member_folder_name.h"
#include "framework/core/property_files.h"
#include "framework/core/suite_config.h"
#include "platform/delphi_format.h"

namespace kv {

namespace {

// Opens a member's field database through a working copy and refuses it unless the structure
// versions match. Open works in a fixed order on the connections of NormEnv() and on the shared
// buffers, sources and level, and the first check that fails raises. OpenEjdDb runs it with the
// message error hook redirected, so that driver texts end up in a fatal error's message or, after
// success, in the earlier hook. The version readers use the connections that Open has made by
// then.
TBufferConnections& Connections() {
    TBufferConnections* c = NormEnv().Connections;
    if (c == nullptr)
        throw EKvFatalErr("OpenEjdDb: der er ingen databaseforbindelser");
    return *c;
}

// The check's code travels as the exception's help context, the third argument; the second, the
// exception's own code, stays 0.
[[noreturn]] void RaiseCode(int32_t code, const std::string& text) {
    throw EKvNonFatalErr(text, 0, code);
}

// Only equality passes, so a newer structure is refused like an older one: found 10 with 9
// expected raises. The text takes found as %0:d and expected as %1:d.
void CheckVersion(int32_t found, int32_t expected, int32_t code, const char* text) {
    if (found != expected)
        RaiseCode(code, Format(text, {found, expected}));
}

// The first row of a table into rec; false when it has none. A failing read raises.
template <class T> bool FirstRow(ODBCdbCl& db, ODBCTableNo table, T& rec, const std::string& where = {}) {
    ODBCSTMT stmt(db);
    // An empty result is no fault at this point. The caller decides: the version readers raise
    // their own code, while Open goes on without the row.
    if (stmt.SQLSelect(table, &rec, where) == ODBCNoDataFound)
        return false;
    // Even with the layer's raising switched off, a failed read is never "no row".
    if (!stmt.Succeeded())
        throw EKvFatalErr(std::string("Kan ikke læse ") + ODBCTableNames[table]);
    return true;
}

// What the driver says while the database is opened and read goes into the raised message: a
// library shows no box, and "cannot open markdb" alone does not tell a locked file from a broken
// one.
class TDriverTextCollector {
public:
    // The hook is copied into saved_ before the body replaces it. The lambda holds this object's
    // address, so the object must stay where it is, which is why copying is deleted.
    TDriverTextCollector() : saved_(MessageHooks().error) {
        MessageHooks().error = [this](const std::string& text) {
            if (!collected_.empty())
                collected_ += "\r\n";
            collected_ += text;
        };
    }
    // Puts the earlier hook back on a normal return and on an exception alike, so that no later
    // message reaches a collector that is gone.
    ~TDriverTextCollector() { MessageHooks().error = std::move(saved_); }
    TDriverTextCollector(const TDriverTextCollector&) = delete;
    TDriverTextCollector& operator=(const TDriverTextCollector&) = delete;

    const std::string& Collected() const { return collected_; }
    // What was said on a successful open goes where it would have gone.
    void Forward() const {
        // The earlier hook may be empty, and calling an empty std::function throws.
        if (saved_ && !collected_.empty())
            saved_(collected_);
    }

private:
    std::function<void(const std::string&)> saved_;
    std::string collected_;
};

// The sources without touching the level: the caller chose it.
void SetSources(const std::string& adviser, const std::string& member) {
    // Read before SetKilde and set again after it, so the level is the caller's whatever SetKilde
    // does to it.
    const char level = GetNiveau();
    SetKilde("QV", adviser, member);
    SetNiveau(level);
}

void Open(const std::string& member) {
    // Comes first because the member number goes into a folder path and into SQL further down.
    if (!SafeMemberFolderName(member))
        throw EKvFatalErr(Format("Ugyldigt medlemsnummer: '%0:s'", {member}));
    FreeDBBuffers();
    TBufferConnections& connections = Connections();
    // The connection is closed before the copy, which replaces the working file it reads.
    connections.CloseMarkdb();

    // An old working copy, perhaps another member's, must never be read as this member's.
    if (!CopyEjdToArbejd(member, "ZUZI", "markdb.mdb")) {
        const std::string source = GetPropertySubDir(member, "ZUZI") + "markdb.mdb";
        RaiseCode(EjdDbNotCopied,
                  Format("Kan ikke kopiere markdatabasen %0:s til arbejdsbiblioteket", {source}));
    }

    // Runs before either database is opened here, so this fault wins over later ones: closed norms
    // 13 together with a field database 18 give 900005, not 900007.
    CheckVersion(CheckedClosedNormVersion(), ClosedNormStrukVers, ClosedNormsWrongVersion,
                 "Lukkede normer til markmodulet har strukturversion %0:d, dette program forventer "
                 "strukturversion %1:d");
    connections.OpenMNorm();
    CheckVersion(ReadOpenNormMdbVersion(), OpenNormStrukVers, OpenNormMdbWrongVersion,
                 "Åbne normer (mdb-fil) til markmodulet har strukturversion %0:d, dette program forventer "
                 "strukturversion %1:d");
    connections.OpenMarkdb();
    CheckVersion(ReadEjdDbVersion(), EjdDbStrukVers, EjdDbWrongVersion,
                 "Markdatabasens strukturversion er %0:d, dette program forventer strukturversion %1:d");

    CreateDBBuffers();
    // The norm set stands in the member's own row, which is not read yet, so it starts empty.
    // Without such a row it stays empty and goes to the bin-file check that way.
    SetSources("", member);
    ODBCdbCl& markdb = *connections.MarkdbConn;
    std::string normSet;
    fr::TRec_M_ADMEJDDATA aed{};
    // SQLQuote keeps a member number with a quote in it, such as 12'4, a single literal.
    if (FirstRow(markdb, M_ADMEJDDATA, aed, "where AED_EJENDOM_ID = " + SQLQuote(member))) {
        normSet = FieldText(aed.AED_NORMSAET);
        SetSources(normSet, member);
    }
    CheckVersion(CheckedOpenNormBinVersion(normSet), OpenNormStrukVers, OpenNormBinWrongVersion,
                 "Åbne normer (bin-fil) til markmodulet har strukturversion %0:d, dette program forventer "
                 "strukturversion %1:d");
    fr::TRec_M_ADMEJDDATA2 ae2{};
    // A missing row passes; only a row with a value other than 0 raises. The buffers and the field
    // database are open by now and stay so until CloseEjdDb or the next Open.
    if (FirstRow(markdb, M_ADMEJDDATA2, ae2, "where AE2_EJENDOM_ID = " + SQLQuote(member)) &&
        ae2.AE2_GDN_BEREGN != 0)
        RaiseCode(EjdDbNotUpdated, "Markdatabase er ikke opdateret");
}

} // namespace

void OpenEjdDb(const std::string& member) {
    TDriverTextCollector driver;
    try {
        Open(member);
    } catch (const EKvFatalErr& e) {
        // With nothing collected the original exception goes on unchanged.
        if (driver.Collected().empty())
            throw;
        // The code and the help context are carried over, so a caller that reads them sees the
        // same values as without the driver's text.
        throw EKvFatalErr(e.Message() + "\r\n" + driver.Collected(), e.Code(), e.HelpContext());
    }
    driver.Forward();
}

// The buffers go first. When NormEnv() holds no connections this raises after they are freed, so a
// caller that must not throw has to catch it, as the data layer's destructor does.
void CloseEjdDb() {
    FreeDBBuffers();
    Connections().CloseMarkdb();
}

// Takes the first row whichever member it belongs to, so a database without a row for the opened
// member still passes the version check. OpenMarkdb must have run, as the connection is
// dereferenced.
int32_t ReadEjdDbVersion() {
    fr::TRec_M_ADMEJDDATA rec{};
    if (!FirstRow(*Connections().MarkdbConn, M_ADMEJDDATA, rec))
        RaiseCode(EjdDbNoStructure, "Markdatabasen indeholder ingen strukturinformation");
    return rec.AED_STRUKTUR_VERS;
}

// A failed read raises its own code, so the MissingInt start value is not mistaken for a version
// and reported as a wrong one.
int32_t CheckedClosedNormVersion() {
    int32_t strukVers = MissingInt, normVers = MissingInt;
    if (!ReadClosedNormVersion(strukVers, normVers))
        RaiseCode(ClosedNormsUnreadable, "Kan ikke læse lukkede normer til markmodulet");
    return strukVers;
}

// Needs OpenMNorm first, since it reads through MNormConn.
int32_t ReadOpenNormMdbVersion() {
    fr::TRec_M_STRUKVERS rec{};
    if (!FirstRow(*Connections().MNormConn, M_STRUKVERS, rec))
        RaiseCode(OpenNormMdbNoStructure,
                  "Markmodulets åbne normer (mdb-fil) indeholder ingen strukturinformation");
    return rec.STV_STRUKVERS;
}

int32_t CheckedOpenNormBinVersion(const std::string& normSet) {
    int32_t strukVers = MissingInt;
    if (!ReadOpenNormVersion('V', normSet, strukVers))
        RaiseCode(OpenNormBinUnreadable, "Kan ikke finde/læse bin-fil med åbne normer til markmodulet");
    return strukVers;
}

} // namespace kv
