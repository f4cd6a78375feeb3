// The run of PDAtoMark from its checks to the save, the tidy-up and Lnorm.xml.
#include "transfer/pdabridge/pda_run.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/general/file_helpers.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/odbc/connect_string.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_login.h"
#include "datalayer/odbc/odbc_statement.h"
#include "fieldplan/transferfigures/transfer_figures.h"
#include "framework/core/member_folder_name.h"
#include "framework/core/property_files.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_connect_strings.h"
#include "maintenance/tidyup/rydop.h"
#include "platform/delphi_format.h"
#include "platform/kill_point.h"
#include "platform/win_path.h"
#include "transfer/common/open_ejd_db.h"
#include "transfer/pdabridge/change_watcher.h"
#include "transfer/pdabridge/field_operations.h"
#include "transfer/pdabridge/handheld_identities.h"
#include "transfer/pdabridge/handheld_import.h"
#include "transfer/pdabridge/husdyr_gdn_haend_agent.h"
#include "transfer/pdabridge/import_marks.h"
#include "transfer/pdabridge/lnorm_xml.h"
#include "transfer/pdabridge/pda_codes.h"
#include "transfer/pdabridge/pda_hooks.h"
#include "transfer/pdabridge/transfer_tables.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// Brings a handheld's changes into a member's field database. PDAtoMarkRun turns exceptions into
// results around Run, which checks the request, copies the delivered transfer file to the work
// folder and sets up a TRunDataLayer that the later steps share. Import and norm check work on
// working copies; the watcher notes whether anything changed. Only after the connections are
// closed and the lock files are gone is the working database copied over the saved one, and the
// tidy-up follows that. result.Code steers the steps: PDA_OK is -1, and codes from 0 up are
// failures.
constexpr const char* TransferFileName = "Pocksync.mdb";
constexpr const char* HandheldSubDir = "Zuzi";

// The lengths are compared first because std::equal reads as many bytes from b as a has. The casts
// keep bytes from 0x80 up from reaching tolower as negative numbers, which it does not allow.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The working copy of the transfer database.
fs::path WorkingTransferFile() {
    return ResolvePath(GetUserArbejdDir()) / HandheldSubDir / TransferFileName;
}

// The data layer a run works on: the ODBC layer on CONFIG.INI's connect strings ("Pocksync" the
// working copy unless CONFIG.INI names another), the notification hub, the buffer connections,
// the norm environment at level E. The driver's texts go to the host's log.
class TRunDataLayer {
public:
    TRunDataLayer(const TPdaRunRequest& request)
        : notifications_(std::make_unique<TNotificationSystem>(false)) {
        layer_.Catalogue = TCatalogueGeneration{FieldGeneration};
        UseSuiteConnectStrings(layer_);
        // The suite's lookup is copied into the lambda before the member is overwritten, so the
        // inner call reaches the old function and not itself. A configured string wins; otherwise
        // "Pocksync" in any letter case gives the working copy, and other names stay unknown.
        layer_.GetODBCConnectString =
            [suite = layer_.GetODBCConnectString](const std::string& dsn, const std::string& uid,
                                                  const std::string& pwd) -> std::optional<std::string> {
            if (auto configured = suite(dsn, uid, pwd))
                return configured;
            if (EqualsNoCase(dsn, "Pocksync"))
                return SQLiteConnectString(WorkingTransferFile());
            return std::nullopt;
        };
        connections_ = std::make_unique<TBufferConnections>(layer_, ReadODBCLogin(DefaultODBCPasswordFile()));
        // Kept so that the destructor can put the host's message hooks back.
        savedHooks_ = MessageHooks();
        MessageHooks().error = [](const std::string& text) { PdaLog(text, 100); };
        MessageHooks().log = [](const std::string&) {};
        // The stamp setting is taken out before the reset and put back after it, here and in the
        // destructor, so it outlasts the run while the rest of the environment starts afresh.
        auto stamp = NormEnv().SetOptIdStamp;
        ResetNormEnv();
        TNormEnv& env = NormEnv();
        env.SetOptIdStamp = std::move(stamp);
        // The environment holds plain pointers to members of this object. The destructor resets it
        // before those members are gone, and nothing may use them after that.
        env.Layer = &layer_;
        env.Notifications = notifications_.get();
        env.Connections = connections_.get();
        env.IsLibrary = true;
        env.UserLevel = 'E';
        env.UserInitials = request.User;
        env.MemberNo = request.Member;
        env.NormerDir = GetNormerDir();
        env.FieldModuleDir = GetModuleDir("mark");
        SetNiveau('E');
    }
    // The order matters: the buffers are freed while their connections still exist, then the
    // connections go, then the environment that points to them. An exception must not leave a
    // destructor, as that would end the program.
    ~TRunDataLayer() {
        try {
            FreeDBBuffers();
        } catch (...) {
            // Nothing more can be done at the end of a run.
        }
        // Reset by hand because transfer is declared before layer_ and would otherwise be
        // destroyed after the layer it was opened on.
        transfer.reset();
        connections_.reset();
        auto stamp = NormEnv().SetOptIdStamp;
        ResetNormEnv();
        NormEnv().SetOptIdStamp = std::move(stamp);
        MessageHooks() = savedHooks_;
    }
    TRunDataLayer(const TRunDataLayer&) = delete;
    TRunDataLayer& operator=(const TRunDataLayer&) = delete;

    TBufferConnections& Connections() { return *connections_; }
    TODBCLayer& Layer() { return layer_; }
    std::unique_ptr<ODBCdbCl> transfer;

private:
    TODBCLayer layer_;
    std::unique_ptr<TNotificationSystem> notifications_;
    std::unique_ptr<TBufferConnections> connections_;
    UserMessageHooks savedHooks_;
};

// A connection to a SQLite file that the driver accepted but that is no database.
bool TransferReadable(ODBCdbCl& db) {
    try {
        ODBCSTMT stmt(db);
        fr::TRec_M_SYNC rec{};
        const RETCODE rc = stmt.SQLSelect(M_SYNC, &rec, "");
        // An empty table is fine: what counts is that the query ran. SQLite may open a file that
        // is no database without complaint and fail only at the first statement.
        return rc == ODBCNoDataFound || stmt.Succeeded();
    } catch (const std::exception&) {
        return false;
    }
}

// The working field database's lock files: the field program's and SQLite's journal.
bool WorkingCopyLocked() {
    const fs::path folder = ResolvePath(GetUserArbejdDir()) / "ZUZI";
    // With ec the checks do not throw; a file whose state cannot be read counts as absent.
    std::error_code ec;
    return fs::exists(ResolveNativePath(folder / "markdb.ldb"), ec) ||
           fs::exists(ResolveNativePath(folder / "markdb.mdb-journal"), ec);
}

bool WaitForLockFile(int waitMs) {
    // Looks first and sleeps after, so a waitMs of 0 still gives one check. With 250 it checks at
    // 0, 100, 200 and 300 ms and gives up at the last, so the wait is rounded up to whole steps of
    // 100.
    for (int waited = 0; WorkingCopyLocked(); waited += 100) {
        if (waited >= waitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The field-database tidy-up of the member's saved database; its lines go to the host's log. The
// mark of a tidy-up still to run goes once it has run.
void TidyUp(const std::string& member, TODBCLayer& layer) {
    PdaLog("Checker ejendomsdata for fejl", 60);
    TRydopHooks hooks;
    hooks.ReportRydopLine = [](const std::string& text) { PdaLog(text, 50); };
    hooks.Information = [](const std::string& text) { PdaLog(text, 50); };
    hooks.Error = [](const std::string& text) { PdaLog(text, 100); };
    TRydop rydop(std::move(hooks), layer);
    bool tidied = false;
    try {
        tidied = rydop.OpenRydop(member) && rydop.RunRydop();
        // CloseRydop stands first so that it is called even when opening or running failed; the
        // other way round, && would skip it.
        tidied = rydop.CloseRydop(member) && tidied;
    } catch (const std::exception& e) {
        PdaLog(e.what(), 100);
        tidied = false;
    }
    const fs::path saved = ResolveNativePath(ResolvePath(GetPropertySubDir(member, "ZUZI")) / "markdb.mdb");
    // After a failed tidy-up the mark stays, and a later import run finds it through TidyUpPending
    // and tries again. Failing to clear it is only logged and does not change the run's result.
    if (tidied && !ClearTidyUpPending(saved, layer))
        PdaLog("Ejendomsdata checkes igen ved næste overførsel", 100);
}

// An Exception of the suite brings its own code in HelpContext; other exceptions give PDA_ERROR.
// Without a text the code is dropped as well: context 850400 with a message stays 850400, but with
// an empty message it becomes 0 and gets the general text.
void TakeException(const std::exception& e, const std::string& member, TPdaRunResult& result) {
    const auto* suite = dynamic_cast<const Exception*>(&e);
    result.Code = suite != nullptr ? suite->HelpContext() : PDA_ERROR;
    result.Msg = e.what();
    if (result.Msg.empty()) {
        result.Msg = Format("Ukendt fejl ved tilbageføring af data for ejendom %0:s", {member});
        result.Code = PDA_ERROR;
    }
}

void LogFailure(const TPdaRunResult& result) {
    PdaLog(Format("Der opstod en fejl %0:d %1:s", {result.Code, result.Msg}), 110);
}

TPdaRunResult Run(TPdaBridgeLibrary& library, const TPdaRunRequest& request) {
    TPdaRunResult result;
    const bool lnorm = (request.Flags & PDA_FLAG_LNORM_XML) != 0;
    const bool import = (request.Flags & PDA_FLAG_IMPORT) != 0;
    const bool normCheck = (request.Flags & PDA_FLAG_NORM_CHECK) != 0;

    // Without hooks PdaBox would answer 1 unasked and PdaLog would drop its lines, so the run
    // stops here before any file is touched.
    if (!PdaHooks().Box)
        return {PDA_NO_MSG_CALLBACK, "CallBack messagebox er ikke klar"};
    if (!PdaHooks().Log)
        return {PDA_NO_LOG_CALLBACK, "CallBack logmessage er ikke klar"};
    if (!request.ProgressRegistered)
        return {PDA_NO_SP_CALLBACK, "CallBack showprogress er ikke klar"};

    PdaLog("Søger efter ejendomsdata mm", 60);
    // Before the member names a folder: "../1234" must touch nothing.
    if (!SafeMemberFolderName(request.Member))
        return {PDA_ERROR, Format("Ugyldigt medlemsnummer: '%0:s'", {request.Member})};
    std::string handheldFolder;
    try {
        handheldFolder = GetPropertySubDir(request.Member, HandheldSubDir);
    } catch (const std::exception& e) {
        TakeException(e, request.Member, result);
        return result;
    }
    if (!DirectoryExists(handheldFolder))
        return {PDA_NO_MARK_DIR, Format("Bibliotek %0:s findes ikke", {handheldFolder})};

    // A run for Lnorm.xml alone needs no transfer file and goes on without one.
    if (import || normCheck) {
        PdaLog("Kopiere overførselsdatabasen til arbejdsbibliotek", 60);
        const fs::path delivered = ResolvePath(handheldFolder) / TransferFileName;
        const fs::path resolved = ResolveNativePath(delivered);
        std::error_code ec;
        if (!fs::is_regular_file(resolved, ec))
            return {PDA_NO_TRANSFER_DB, Format("Outputfil %0:s fra PDA findes ikke", {delivered.string()})};
        const fs::path working = WorkingTransferFile();
        // The error is not looked at: if the folder cannot be made, the copy below fails and
        // reports it.
        fs::create_directories(working.parent_path(), ec);
        // A run must never read an older copy of another delivery.
        if (!SafeCopyFile(resolved.string(), working.string(), false))
            return {PDA_ERROR,
                    Format("Kunne ikke kopiere %0:s til %1:s", {resolved.string(), working.string()})};
    }

    // Declared before watcher and figures, so it is destroyed after them on every way out,
    // including the early return below.
    TRunDataLayer data(request);
    PdaLog("Etablerer forbindelse til markdatabase", 60);
    SetNiveau('E');
    library.CheckInstallationOnce();
    // Ids and the last-sync time belong to the property this run opens.
    library.UniqueIds().Clear();
    try {
        OpenEjdDb(request.Member);
    } catch (const std::exception& e) {
        TakeException(e, request.Member, result);
        PdaBox("Fejl ved åbning af markdatabase", result.Msg, "Ok");
        try {
            // An error from closing is dropped so that the one from opening is what the caller
            // gets.
            CloseEjdDb();
        } catch (...) {
            // The field database was never opened.
        }
        return result;
    }

    std::unique_ptr<TNotifdbb> watcher;
    // The registry's figures and the agent use it until the registry goes.
    TTransferKeyFigures figures(library.Engine());
    // Kept apart from result.Code because the norm check may replace the code after a good import.
    // If the import gives -1 and the check then 850500, this stays true and the changes are still
    // saved.
    bool importSucceeded = false;
    bool tidyUpNeeded = false;
    // A save of an earlier run whose tidy-up never ran (a kill between the two).
    bool tidyUpPending = false;
    try {
        // Read from the opened working database; only an import run takes up a tidy-up left by an
        // earlier one.
        if (import)
            tidyUpPending = TidyUpPending(*data.Connections().MarkdbConn);
        library.Engine().CreateRegistry();
        THusdyrGdnHaendAgent* agent =
            import ? &THusdyrGdnHaendAgent::Create(figures, library.UniqueIds()) : nullptr;
        library.Host().SetAar(1999);
        if (import || normCheck) {
            // Must exist before the import starts, or changes made by then would go unseen and the
            // database would not be saved.
            watcher = std::make_unique<TNotifdbb>(NormEnv().Notifications);
            PdaLog("Etablerer forbindelse til PDAfil", 60);
            data.transfer = std::make_unique<ODBCdbCl>("Pocksync", "admin", "", data.Layer());
            // Both tests are needed, since a connection can succeed on a file that holds no
            // database.
            if (!data.transfer->Succeeded() || !TransferReadable(*data.transfer)) {
                result = {PDA_ERROR, "Det lykkedes ikke at skabe forbindelse til PDAfil"};
            } else {
                TTransferTables tables(*data.transfer);
                ODBCdbCl& markdb = *data.Connections().MarkdbConn;
                if (import) {
                    result.Code = tables.CheckBeforeImport(markdb);
                    // Each step runs only if the one before gave PDA_OK, so nothing is imported
                    // from a file that failed a check.
                    if (result.Code == PDA_OK)
                        result.Code = tables.CheckExportedProperty(markdb, request.PlanNo);
                    if (result.Code == PDA_OK) {
                        TFieldOperations operations(library.UniqueIds(), figures, agent);
                        // The check before the import found the handheld's administration row.
                        THandheldIdentities identities(
                            markdb, request.Member, request.PlanNo,
                            THandheldIdentities::FileIdentity(tables.AdmEjd.front().AED_OPTID));
                        result.Code =
                            ImportHandheldChanges(library, operations, tables, identities, tidyUpNeeded);
                    }
                    importSucceeded = result.Code == PDA_OK;
                }
                if (result.Code == PDA_OK && normCheck)
                    result.Code = tables.CheckNormsForExport(markdb, *data.Connections().MNormConn);
            }
        }
        // Written when asked for and all went well, or unasked when the norm check found changed
        // norms: 850501 gives a file, 850400 and 850600 do not.
        if ((lnorm && result.Code == PDA_OK) ||
            (result.Code >= PDA_NORMS_CHANGED_FIRST && result.Code <= PDA_NORMS_CHANGED_LAST)) {
            std::error_code ec;
            // WriteLnormXml makes no folder itself. If it raises, the handler below also clears
            // importSucceeded, and the imported changes are not saved.
            fs::create_directories(LnormXmlFileName().parent_path(), ec);
            WriteLnormXml();
        }
    } catch (const std::exception& e) {
        TakeException(e, request.Member, result);
        importSucceeded = false;
    }
    // PDA_OK (-1) and PDA_USER_ABORT (-2) are below 0 and write no error line. The codes for
    // changed norms do write one.
    if (result.Code >= 0)
        LogFailure(result);

    // Taken now because the watcher is gone before the save is decided.
    const bool changed = import && watcher && watcher->Changed;
    try {
        // Both marks go into the working database while it is still open, so that they travel with
        // the copy. If writing one fails, nothing is saved. After a failed import the marker stays
        // in the working copy only.
        if (changed)
            WriteImportMarker(*data.Connections().MarkdbConn, request.Member);
        if (changed && importSucceeded && tidyUpNeeded)
            MarkTidyUpPending(*data.Connections().MarkdbConn, request.Member);
    } catch (const std::exception& e) {
        TakeException(e, request.Member, result);
        importSucceeded = false;
        LogFailure(result);
    }
    PdaLog("Nedlægger dataobjekter", 60);
    // The watcher goes while the notification system it was made on still exists.
    watcher.reset();
    library.Engine().ResetNoegleTal();
    PdaLog("Lukker forbindelser til databaser", 60);
    data.transfer.reset();
    try {
        // A database that did not close properly may be incomplete, so an error here also stops
        // the save.
        CloseEjdDb();
    } catch (const std::exception& e) {
        TakeException(e, request.Member, result);
        importSucceeded = false;
        LogFailure(result);
    }
    const bool unlocked = WaitForLockFile(request.LockWaitMs);
    bool saved = false;
    // A failed import is tested before the lock, so its own code is kept. A user abort is logged
    // at 90, other failures at 100. With no changes none of the branches runs and the saved
    // database is left alone.
    if (changed && !importSucceeded) {
        if (result.Code == PDA_USER_ABORT)
            PdaLog("Ændrede ejendomsdata gemmes ikke pga afbrydelse af overførsel", 90);
        else
            PdaLog("Ændrede ejendomsdata gemmes ikke pga fejl ved overførsel", 100);
    } else if (changed && !unlocked) {
        // Copying a file still in use could save half a write.
        result = {PDA_ERROR, "Ændrede ejendomsdata kunne ikke gemmes, da markdatabasen stadig er i brug"};
        LogFailure(result);
    } else if (changed) {
        PdaLog("Gemmer ejendomsdata", 60);
        saved = CopyArbejdToEjd(request.Member, "ZUZI", "markdb.mdb");
        if (!saved) {
            result = {
                PDA_ERROR,
                Format("Kunne ikke kopiere %0:s til %1:s",
                       {(ResolvePath(GetUserArbejdDir()) / "ZUZI" / "markdb.mdb").string(),
                        (ResolvePath(GetPropertySubDir(request.Member, "ZUZI")) / "markdb.mdb").string()})};
            LogFailure(result);
        }
    }
    // Stands in the gap between save and tidy-up, the one the pending mark covers.
    if (saved)
        KillPoint("pdabridge-gemt");
    // Works on the saved database, so it comes after the copy and the closing. Figures from this
    // run count only if they were saved, but a pending tidy-up from an earlier run is done even
    // when this one failed or changed nothing. Its outcome does not alter result.
    if ((saved && tidyUpNeeded) || tidyUpPending)
        TidyUp(request.Member, data.Layer());
    return result;
}

} // namespace

// Also catches what is thrown outside the try blocks in Run, such as while the data layer is set
// up, so no exception reaches the caller. These failures are returned but not logged here.
TPdaRunResult PDAtoMarkRun(TPdaBridgeLibrary& library, const TPdaRunRequest& request) {
    try {
        return Run(library, request);
    } catch (const std::exception& e) {
        TPdaRunResult result;
        TakeException(e, request.Member, result);
        return result;
    } catch (...) {
        return {PDA_ERROR, "Ukendt fejl"};
    }
}

} // namespace kv
