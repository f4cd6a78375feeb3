// Ravnport's start-up checks.
#include "fieldplan/ravnport/start_checks.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/general/file_helpers.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/text_helpers.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_file_index.h"
#include "datalayer/normbuffers/norm_file_sets.h"
#include "datalayer/normbuffers/norm_files.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_errors.h"
#include "datalayer/odbc/odbc_statement.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "platform/delphi_format.h"
#include "platform/number_text.h"
#include "platform/win_path.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// Decides at start whether the norm files and the norm database can be used, and leaves the
// connections open if they can. StartInitialise runs the checks in a fixed order: closed norms,
// norm database, national open norms, adviser open norms. The order matters, because upgrading the
// database deletes the open-norm files and the national check after it builds them anew. A check
// that fails returns false, as a rule after telling why through Message, and the connections are
// closed again. The user level is shared state in the norm environment, so the checks that change
// it for a while put it back.
constexpr const char* NationalSource = "QV";
// The Question hook's value for yes; any other answer counts as no.
constexpr int Yes = 6;

// Read-only for everyone by its mode bits: root would still be allowed to write.
bool ReadOnly(const fs::path& file) {
    std::error_code error;
    const fs::perms p = fs::status(file, error).permissions();
    // Mode 0444 counts as read-only, 0644 does not. If the status cannot be read the file passes
    // as writable.
    return !error && (p & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) ==
                         fs::perms::none;
}

std::string ProgramText() {
    return Translate("¤0 Zuzi-programmet");
}

} // namespace

TRavnportStartChecks::TRavnportStartChecks(TBufferConnections& connections, TRavnConversion& conversion,
                                           TStartCheckHooks hooks)
    : connections_(connections), conversion_(conversion), hooks_(std::move(hooks)) {}

std::string TRavnportStartChecks::NormFolder() {
    return WithTrailingSeparator(GetNormerDir() + "mark");
}

void TRavnportStartChecks::Message(const std::string& text) {
    // The hooks are optional: without an Error hook the text is dropped, but the messages are
    // still pumped.
    if (hooks_.Error)
        hooks_.Error(text);
    Pump();
}

void TRavnportStartChecks::Pump() {
    if (hooks_.ProcessMessages)
        hooks_.ProcessMessages();
}

// Both names are relative to the norm folder, and each joined path is cut at 255 characters.
bool TRavnportStartChecks::CopyInNormFolder(const std::string& source, const std::string& dest) {
    const std::string folder = NormFolder();
    return SafeCopyFile((folder + source).substr(0, 255), (folder + dest).substr(0, 255), false);
}

void TRavnportStartChecks::CloseAll() {
    connections_.CloseMNorm();
    connections_.CloseConvConnections();
    connections_.CloseMarkdb();
}

// Returns true with the connections open, false with them closed. settings is also written to: the
// log level of the start file may replace its LogLevel.
bool TRavnportStartChecks::StartInitialise(TStartCheckSettings& settings) {
    CloseAll();
    if (!settings.PCPAloneMode && !settings.Restart) {
        std::error_code ignored;
        const fs::path marker = ResolvePath(GetArbejdDir() + "mark/pl_ns.tmp");
        fs::create_directories(marker.parent_path(), ignored);
        // Append mode creates the marker if it is missing and leaves the content of an existing
        // one alone. Failures are ignored, so a missing marker does not stop the start.
        std::ofstream touch(marker, std::ios::binary | std::ios::app);
    }
    // In PCP-alone mode the start file's level is not used, and logging starts switched off.
    const int startLevel = settings.PCPAloneMode ? 0 : settings.StartFileLogLevel;
    if (hooks_.SetLogOn)
        hooks_.SetLogOn(startLevel > 0);
    // A negative level leaves LogLevel as it was: -1 turns logging off above but does not
    // overwrite a level set earlier.
    if (!settings.PCPAloneMode && startLevel >= 0)
        settings.LogLevel = startLevel;
    NormEnv().UserLevel = 'L';
    SetNiveau('L');
    bool ok = true;
    if (!settings.PCPAloneMode && settings.InterfaceVersion != 1) {
        Message(Translate("¤0 Konverteringsprogrammet kan desværre ikke arbejde sammen med det installerede "
                          "menuprogram. Geninstaller programmerne eller søg assistance"));
        ok = false;
    }
    // The "ok &&" skips the remaining checks after the first failure, so the user is told of one
    // fault and no later check works on files already refused.
    ok = ok && CheckmLNormBinVersion(settings.LogLevel);
    Pump();
    ok = ok && CheckNormMdbVersion();
    Pump();
    ok = ok && CheckmAanlaBinVersion(settings.LogLevel);
    Pump();
    ok = ok && CheckAdviserNormFiles();
    Pump();
    if (!ok) {
        // The checks open connections themselves, so a refusal has to close them here.
        CloseAll();
        return false;
    }
    connections_.OpenMNorm();
    connections_.OpenConvConnections();
    connections_.OpenMarkdb();
    SetKilde(NationalSource, conversion_.CurrentNormSetName(), NormEnv().MemberNo);
    return true;
}

// Goes from cheap to costly: existence, write protection, version numbers, and the full read only
// when the structure version fits.
bool TRavnportStartChecks::CheckmLNormBinVersion(int logLevel) {
    const std::string file = ClosedNormBinFileName();
    if (!fs::exists(file)) {
        Message(
            Format(Translate("¤0 Konverteringsprogrammet kan desværre ikke arbejde fordi filen %0:s for de "
                             "lukkede normer mangler"),
                   {file}));
        return false;
    }
    // Write protection is a reason to refuse only when the log level is above 0.
    if (logLevel > 0 && ReadOnly(file)) {
        Message(Format(Translate("¤0 Konverteringsprogrammet kan desværre ikke arbejde fordi filen %0:s er "
                                 "skrivebeskyttet"),
                       {file}));
        return false;
    }
    // Preset to missing, so that a read which finds no version is recognised below.
    int32_t strukVers = MissingInt;
    int32_t normVers = MissingInt;
    ReadClosedNormVersion(strukVers, normVers);
    if (IsMissingInt(strukVers)) {
        Message(Format(Translate("¤0 Konverteringsprogrammet kan desværre ikke arbejde på grund af manglende "
                                 "versions informationer i filen %0:s for de lukkede normer"),
                       {file}));
        return false;
    }
    if (strukVers != ClosedNormStructureVersion) {
        Message(
            Translate("¤0 Konverteringsprogrammet kan desværre ikke arbejde på grund af forkert version af "
                      "lukkede normer. Forsøg geninstallation eller søg assistance"));
        return false;
    }
    // Read through now, so that a damaged file is refused before any property is touched.
    if (const std::string problem = NormFileProblem(ClosedNormSet(), file); !problem.empty()) {
        Message(
            Format(Translate("¤0 Konverteringsprogrammet kan desværre ikke arbejde på grund af fejl i filen "
                             "%0:s for de lukkede normer: %1:s"),
                   {file, problem}));
        return false;
    }
    return true;
}

// Sets version only when it returns Read; otherwise the caller's value stays, which
// CheckNormMdbVersion relies on after an upgrade.
TRavnportStartChecks::TNormDbRead TRavnportStartChecks::ReadNormDbVersion(int32_t& version) {
    if (!connections_.MNormConn)
        return TNormDbRead::Unreadable;
    try {
        ODBCSTMT stmt(*connections_.MNormConn);
        if (!stmt.Succeeded())
            return TNormDbRead::Unreadable;
        fr::TRec_M_STRUKVERS rec{};
        // No data is let through here because it is not a fault of the connection; the next test
        // turns it into NoRow.
        if (!ODBCSucceeded(stmt.SQLSelect(M_STRUKVERS, &rec, "")) && stmt.LastReturnCode() != ODBCNoDataFound)
            return TNormDbRead::Unreadable;
        if (!stmt.Succeeded())
            return TNormDbRead::NoRow;
        version = rec.STV_STRUKVERS;
        return TNormDbRead::Read;
    } catch (const std::exception&) {
        return TNormDbRead::Unreadable;
    }
}

void TRavnportStartChecks::DeleteOpenNormFiles() {
    // The pattern takes the national and the adviser files together, so a caller must see to it
    // that all of them are built again.
    DeleteFiles(ResolvePath(NormFolder()).string() + "/m_aan*.bin");
}

// Upgrades an older norm database behind a backup, m_norm.idb. The backup is made before the first
// change and removed only after the new version has been read back, so finding one at start means
// an earlier upgrade was not completed.
bool TRavnportStartChecks::CheckNormMdbVersion() {
    const std::string folder = NormFolder();
    const fs::path backup = ResolvePath(folder + "m_norm.idb");
    if (fs::exists(backup)) {
        const auto ask = [this](const std::string& text) {
            // Without a Question hook the answer is no, so the check stops at the first question
            // and leaves both files untouched.
            return hooks_.Question ? hooks_.Question(text) : 7;
        };
        if (ask(Translate(
                "¤0 Der forefindes allerede en backup-fil m_norm.idb (for m_norm.mdb). Ønsker du at "
                "fortsætte? Hvis du er i tvivl så svar Nej, og søg assistance.")) != Yes)
            return false;
        // Yes keeps the database and drops the backup; any other answer copies the backup over the
        // database.
        if (ask(Translate(
                "¤0 Skal m_norm.mdb bruges som den er (JA), eller skal den erstattes af backup-filen "
                "(NEJ)")) == Yes) {
            std::error_code ignored;
            fs::remove(backup, ignored);
        } else if (!CopyInNormFolder("m_norm.idb", "m_norm.mdb")) {
            Message(Translate("¤0 Retablering ud fra sikkerhedskopi af m_norm fejlede"));
            return false;
        }
    }
    const fs::path database = ResolvePath(folder + "m_norm.mdb");
    if (!fs::exists(database)) {
        Message(Format(Translate("¤0 %0:s kan desværre ikke arbejde fordi filen %1:s mangler"),
                       {ProgramText(), database.string()}));
        return false;
    }
    // Tested at any log level, unlike the binary norm files.
    if (ReadOnly(database)) {
        Message(Format(Translate("¤0 %0:s kan desværre ikke arbejde fordi filen %1:s er skrivebeskyttet"),
                       {ProgramText(), database.string()}));
        return false;
    }
    connections_.OpenMNorm();
    connections_.OpenConvConnections();
    // Returns false so that a caller can report and leave in one statement.
    const auto unreadable = [this](const char* name) {
        Message(Format(Translate("¤0 Kunne ikke åbne ODBC-markør til %0:s"), {std::string(name)}));
        return false;
    };
    int32_t version = MissingInt;
    switch (ReadNormDbVersion(version)) {
    case TNormDbRead::Unreadable:
        return unreadable("m_norm");
    case TNormDbRead::NoRow:
        Message(
            Format(Translate("¤0 %0:s kan desværre ikke arbejde på grund af manglende versions informationer "
                             "i norm-databasen"),
                   {ProgramText()}));
        return false;
    case TNormDbRead::Read:
        break;
    }
    const auto wrongVersion = [this] {
        Message(Format(Translate("¤0 %0:s kan desværre ikke arbejde på grund af forkert version af "
                                 "norm-database. Forsøg geninstallation eller søg assistance"),
                       {ProgramText()}));
        return false;
    };
    // Nothing to upgrade; the connections stay open for the checks that follow.
    if (version == NormDatabaseStructureVersion)
        return true;
    // The database file is copied and upgraded next, so it must not be held open here.
    connections_.CloseMNorm();
    connections_.CloseConvConnections();
    // Only versions from 1 up to the one before the current can be upgraded. A newer database than
    // the program knows is refused unchanged.
    if (version < 1 || version > NormDatabaseStructureVersion)
        return wrongVersion();
    // Without a backup there is no way back, so the upgrade is not begun.
    if (!CopyInNormFolder("m_norm.mdb", "m_norm.idb")) {
        Message(Translate("¤0 Sikkerhedskopiering af m_norm fejlede"));
        return wrongVersion();
    }
    // Proves that the database can still be opened and read before the upgrade changes it, then
    // closes it again for the upgrade.
    connections_.OpenMNorm();
    const bool readable = ReadNormDbVersion(version) != TNormDbRead::Unreadable;
    connections_.CloseMNorm();
    // The backup stays: the next start asks about it.
    if (!readable)
        return unreadable("normdb");
    if (hooks_.UpgradeNormDatabase)
        hooks_.UpgradeNormDatabase(version);
    connections_.OpenMNorm();
    // The result can be ignored: if the read fails, version keeps its old number and the test
    // below treats the upgrade as failed.
    ReadNormDbVersion(version);
    connections_.CloseMNorm();
    if (version != NormDatabaseStructureVersion) {
        // The failed database is set aside as m_normx.mdb before the backup overwrites it; the
        // other way round it would be lost. The backup itself remains, so the next start asks
        // about it.
        CopyInNormFolder("m_norm.mdb", "m_normx.mdb");
        CopyInNormFolder("m_norm.idb", "m_norm.mdb");
        return wrongVersion();
    }
    // The open-norm files still fit the restored database until the upgrade has succeeded; then
    // they go, and the check of the national file builds them from the upgraded one.
    DeleteOpenNormFiles();
    std::error_code ignored;
    fs::remove(backup, ignored);
    connections_.OpenMNorm();
    connections_.OpenConvConnections();
    // Read once more over the reopened connections, which the later checks go on using.
    switch (ReadNormDbVersion(version)) {
    case TNormDbRead::Unreadable:
        return unreadable("m_norm");
    case TNormDbRead::NoRow:
        return wrongVersion();
    case TNormDbRead::Read:
        return version == NormDatabaseStructureVersion || wrongVersion();
    }
    return wrongVersion();
}

// Opens the norm database itself, so it can be called whether or not an earlier step left the
// connection open.
std::vector<std::string> TRavnportStartChecks::AdviserNormSets() {
    connections_.OpenMNorm();
    std::vector<std::string> sets;
    ODBCSTMT stmt(*connections_.MNormConn);
    fr::TRec_M_NORMSAET rec{};
    stmt.SQLSelectEach(M_NORMSAET, &rec, "", [&] {
        std::string number = IntToStr(rec.NST_VEJL_NR);
        // Numbers are padded to two digits: code "AB" with number 7 gives "AB07", with 12 "AB12".
        // The result must match the set names used for the file names.
        if (number.size() < 2)
            number = "0" + number;
        std::string code = FieldText(rec.NST_VEJLEDER);
        TrimBlanks(code);
        sets.push_back(code + number);
        return true;
    });
    return sets;
}

bool TRavnportStartChecks::CheckAdviserNormFiles() {
    // The file names come from the norm-set buffer.
    const char userLevel = NormEnv().UserLevel;
    SetNiveau('L');
    CreateDBBuffers();
    std::string failed, failedSet, problem;
    try {
        for (const std::string& set : AdviserNormSets()) {
            const std::string file = OpenNormBinFileName('V', set);
            // Read through now, so that a damaged file is refused before any property is touched.
            if (!fs::exists(file) || !(problem = NormFileProblem(OpenNormSet('V'), file)).empty()) {
                failed = file;
                failedSet = set;
                break;
            }
        }
    } catch (...) {
        // Buffers and user level are shared, so they are put back on this path too before the
        // exception goes on.
        FreeDBBuffers();
        SetNiveau(userLevel);
        throw;
    }
    FreeDBBuffers();
    SetNiveau(userLevel);
    // Also the case when the database has no adviser sets.
    if (failed.empty())
        return true;
    if (problem.empty())
        Message(
            Format(Translate("¤0 Konverteringsprogrammet kan desværre ikke arbejde fordi filen %0:s med de "
                             "åbne normer i normsættet %1:s mangler"),
                   {failed, failedSet}));
    else
        Message(OpenNormFileFault(failed, failedSet, problem));
    return false;
}

std::string TRavnportStartChecks::OpenNormFileFault(const std::string& file, const std::string& set,
                                                    const std::string& problem) {
    return Format(
               Translate("¤0 Konverteringsprogrammet kan desværre ikke arbejde på grund af fejl i filen %0:s "
                         "for åbne normer i normsættet %1:s"),
               {file, set}) +
           ": " + problem;
}

// Writes the national file first and then one file per adviser set, all from the norm database.
// The user level is put back at the end but the source is not; StartInitialise sets that again
// once the checks have passed.
void TRavnportStartChecks::RebuildOpenNormFiles() {
    const char userLevel = NormEnv().UserLevel;
    SetNiveau('L');
    CreateDBBuffers();
    conversion_.CreateConvBuffers();
    try {
        WriteOpenNorms('L', NationalSource);
        // Every adviser norm set's file goes with the national one (they were deleted together).
        for (const std::string& set : AdviserNormSets()) {
            SetNiveau('V');
            // The level and source must point at the set before its norms are written, and they
            // change with each round.
            SetKilde(NationalSource, set, NormEnv().MemberNo);
            WriteOpenNorms('V', set);
        }
    } catch (...) {
        FreeDBBuffers();
        conversion_.FreeConvBuffers();
        SetNiveau(userLevel);
        throw;
    }
    FreeDBBuffers();
    conversion_.FreeConvBuffers();
    SetNiveau(userLevel);
}

// Builds the national file if it is missing, and deletes and rebuilds it once if its version or
// content is wrong. A fault that is still there after a rebuild is reported instead of being tried
// again.
bool TRavnportStartChecks::CheckmAanlaBinVersion(int logLevel) {
    const std::string file = OpenNormBinFileName('L', NationalSource);
    bool regenerated = false;
    // Runs at most twice. The first round either returns or deletes the files; the second then
    // finds the file missing, rebuilds it and must return.
    for (int attempt = 0;; ++attempt) {
        if (!fs::exists(file)) {
            RebuildOpenNormFiles();
            regenerated = true;
        }
        if (!fs::exists(file)) {
            Message(Format(Translate("¤0 Zuzi-progammet kan desværre ikke arbejde fordi filen %0:s mangler"),
                           {file}));
            return false;
        }
        if (logLevel > 0 && ReadOnly(file)) {
            Message(
                Format(Translate("¤0 Konverteringsprogrammet kan desværre ikke arbejde fordi filen %0:s er "
                                 "skrivebeskyttet"),
                       {file}));
            return false;
        }
        int32_t version = MissingInt;
        ReadOpenNormVersion('L', NationalSource, version);
        if (IsMissingInt(version)) {
            DeleteOpenNormFiles();
            RebuildOpenNormFiles();
            regenerated = true;
            try {
                CreateDBBuffers();
                // A trial read, to show that the file just written can be loaded; the buffers are
                // freed whether or not it succeeds.
                ReadOpenNorms('L', NationalSource);
                FreeDBBuffers();
            } catch (const std::exception&) {
                FreeDBBuffers();
                Message(Format(
                    Translate("¤0 Konverteringsprogrammet kan desværre ikke arbejde på grund af fejl i "
                              "filen %0:s for åbne normer i normsættet %1:s"),
                    {file, NationalSource}));
                return false;
            }
        }
        // Read through now, so that a damaged file is built anew or refused before any property
        // is touched.
        const std::string problem =
            version == OpenNormStructureVersion ? NormFileProblem(OpenNormSet('L'), file) : std::string();
        // The content is examined only when the version fits, so a problem text below means a
        // damaged file of the right version, and an empty one a version fault.
        if (version == OpenNormStructureVersion && problem.empty())
            return true;
        if ((regenerated || attempt > 0) && !problem.empty()) {
            Message(OpenNormFileFault(file, NationalSource, problem));
            return false;
        }
        // A missing, zero or negative version is reported as missing information, any other as a
        // wrong version.
        if (regenerated || attempt > 0) {
            Message(
                IsMissingInt(version) || version <= 0
                    ? Translate("¤0 Konverteringsprogrammet kan desværre ikke arbejde på grund af manglende "
                                "versions informationer i den binære fil for de åbne normer")
                    : Translate("¤0 Konverteringsprogrammet kan desværre ikke arbejde på grund af forkert "
                                "version af åbne normer. Forsøg geninstallation eller søg assistance"));
            return false;
        }
        // Reached only in the first round with a file that was already there. The adviser files go
        // too, and the rebuild in the next round writes them all again.
        DeleteOpenNormFiles();
    }
}

} // namespace kv
