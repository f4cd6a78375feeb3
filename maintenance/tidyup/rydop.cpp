// Opening, running and closing the tidy-up of one member's field database.
#include "maintenance/tidyup/rydop.h"

#include "datalayer/buffers/db_buffer.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/odbc_transaction.h"
#include "framework/core/member_folder_name.h"
#include "framework/core/property_files.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "maintenance/tidyup/field_database_file.h"
#include "maintenance/tidyup/tidy_buffers.h"
#include "maintenance/tidyup/tidy_pace.h"
#include "maintenance/tidyup/tidy_report.h"
#include "maintenance/tidyup/tidy_steps.h"
#include "maintenance/tidyup/working_copy_lock.h"
#include "platform/delphi_format.h"
#include "platform/file_bytes.h"
#include "platform/win_path.h"

namespace kv {

namespace {

constexpr const char* SubDir = "ZUZI";
constexpr const char* FileName = "markdb.mdb";
constexpr const char* DataSource = "markdb";
constexpr const char* CannotConnect = "¤0 Kunne ikke åbne ODBC-forbindelsen markdb";
// A member number has at most eight digits (the member dialog's limit).
constexpr size_t MaxMemberLength = 8;

std::filesystem::path MemberFile(const std::string& member) {
    return ResolvePath(GetPropertySubDir(member, SubDir) + FileName);
}

std::filesystem::path WorkingFile() {
    return ResolvePath(GetUserArbejdDir() + SubDir + "/" + FileName);
}

} // namespace

TRydop::TRydop(TRydopHooks hooks, TODBCLayer& layer, TODBCLogin login)
    : hooks_(std::move(hooks)), layer_(layer), login_(std::move(login)) {}

TRydop::~TRydop() = default;

void TRydop::Report(const std::string& text) const {
    if (hooks_.ReportRydopLine)
        hooks_.ReportRydopLine(text);
}

bool TRydop::Refuse(const std::string& text, bool asError) const {
    const auto& box = asError ? hooks_.Error : hooks_.Information;
    if (box)
        box(text);
    return false;
}

bool TRydop::OpenRydop(const std::string& member) {
    if (running_)
        return false;
    connection_.reset();
    openedFor_.reset();
    corrected_ = false;
    errorTotal_ = 0;
    // The member number becomes a path: it must stay inside the properties' folder.
    if (!SafeMemberFolderName(member) || member.size() > MaxMemberLength)
        return Refuse(Format(Translate("¤0 Ugyldigt medlemsnummer: '%0:s'"), {member}), true);
    if (!FileExistsEjd(member, SubDir, FileName))
        return Refuse(Format(Translate("¤0 Medlemsnr. %0:s findes ikke"), {member}), false);
    const std::filesystem::path memberFile = MemberFile(member);
    // What a copy back killed earlier left goes, whether or not this run writes the file.
    RemoveAbandonedReplacements(memberFile);
    // Found before anything is tidied: a repair that cannot be copied back would be lost.
    if (IsReadOnlyFile(memberFile))
        return Refuse(Format(Translate("¤0 Databasen %0:s er skrivebeskyttet og kan ikke repareres."),
                             {memberFile.string()}),
                      true);
    // A file of another kind would open as an empty database, or fail in the middle of the
    // checks: it is refused with its reason before anything is copied.
    if (const std::optional<std::string> fault = FieldDatabaseFault(memberFile))
        KvSysError(Translate(CannotConnect) + ": " + *fault);
    // A program that has the working copy open would go on with the old one after the copy.
    if (WorkingCopyInUse(WorkingFile()))
        KvSysError(Translate(CannotConnect) + ": " +
                   Format(Translate("¤0 arbejdskopien %0:s er i brug af et andet program"),
                          {WorkingFile().string()}));
    if (!CopyEjdToArbejd(member, SubDir, FileName))
        return Refuse(Format(Translate("¤0 Databasen %0:s kunne ikke kopieres til arbejdsmappen %1:s."),
                             {memberFile.string(), WorkingFile().parent_path().string()}),
                      true);
    auto connection = std::make_unique<ODBCdbCl>(DataSource, login_.userName, login_.password, layer_);
    if (!connection->Succeeded())
        KvSysError(Translate(CannotConnect));
    connection_ = std::move(connection);
    if (!CheckAdministration()) {
        connection_.reset();
        return false;
    }
    openedFor_ = member;
    return true;
}

bool TRydop::CheckAdministration() {
    TDBBuffer administration(&connection_, M_ADMEJDDATA, "AdmEjdData", 1, layer_);
    administration.ReadODBC("", 1);
    if (administration.RecCount() != 1)
        return Refuse(Translate("¤0 Databasen kan ikke repareres med dette værktøj."), true);
    const int32_t version =
        static_cast<const gen6::TRec_M_ADMEJDDATA*>(administration.GetRecPtr(1))->AED_STRUKTUR_VERS;
    if (version == RydopStructureVersion)
        return true;
    return Refuse(Translate("¤0 Databasen kan ikke håndteres med denne version af reparationsværktøjet. ") +
                      Format(Translate("¤0 Denne version af Mendkit er %0:s, og databasen er version %1:s."),
                             {std::to_string(RydopStructureVersion), std::to_string(version)}),
                  false);
}

bool TRydop::RunRydop() {
    if (running_)
        return false;
    errorTotal_ = 0;
    corrected_ = false;
    if (!connection_ || !openedFor_)
        return false;
    running_ = true;
    struct TRunEnds {
        bool& running;
        ~TRunEnds() { running = false; }
    } const runEnds{running_};
    const TTidyReport report(hooks_.ReportRydopLine);
    try {
        // All or nothing: a step that fails leaves the working copy as it was, and nothing of it
        // goes back to the member.
        TODBCTransaction transaction(*connection_);
        if (!transaction.Active())
            throw EKvFatalErr(Translate("¤0 Databasen kan ikke rettes i én transaktion."));
        int32_t total = 0;
        {
            TTidyPace pace(hooks_.KeepRunning);
            TTidyBuffers buffers(&connection_, layer_, pace);
            total = RunTidySteps(buffers, report, pace);
            // What is committed is exactly what the report names.
            buffers.CheckCounts();
        }
        if (!transaction.Commit())
            throw EKvFatalErr(Translate("¤0 Rettelserne kunne ikke gemmes i databasen."));
        errorTotal_ = total;
    } catch (const std::exception& e) {
        Report(e.what());
        return false;
    }
    corrected_ = errorTotal_ != 0;
    report.Line("¤0 %0:d fejl fundet i databasen", {errorTotal_});
    return true;
}

bool TRydop::CloseRydop(const std::string& member) {
    if (running_)
        return false;
    // Every connection is closed before the file is copied.
    connection_.reset();
    // A database without corrections is not written back: it would come back unchanged.
    const bool copyBack = corrected_ && openedFor_ == member;
    openedFor_.reset();
    corrected_ = false;
    if (!copyBack || CopyArbejdToEjd(member, SubDir, FileName))
        return true;
    return Refuse(Format(Translate("¤0 Den rettede database kunne ikke kopieres tilbage til %0:s. Databasen er uændret."),
                         {MemberFile(member).string()}),
                  true);
}

} // namespace kv
