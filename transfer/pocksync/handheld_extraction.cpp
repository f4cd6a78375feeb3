// The extraction of a linked property's handheld databases.
#include "transfer/pocksync/handheld_extraction.h"

#include "platform/date_time.h"
#include "platform/string_list.h"
#include "transfer/pocksync/config_folders.h"
#include "transfer/pocksync/database_files.h"
#include "transfer/pocksync/extraction_progress.h"
#include "transfer/pocksync/field_plan_extract.h"
#include "transfer/pocksync/norm_extract.h"
#include "transfer/pocksync/property_list.h"
#include "transfer/pocksync/sync_database.h"
#include "transfer/pocksync/util_error.h"
#include "transfer/pocksync/util_messages.h"
#include "platform/win_path.h"

#include <functional>
#include <memory>
#include <system_error>

namespace kv::pocksync {

namespace fs = std::filesystem;

namespace {

// Builds the handheld databases of one property and lists the properties to choose from.
// ExtractEjendom checks that the shared databases can be read, copies the templates to files
// beside their targets, fills the field plan and then, if wanted, the norms, and renames the
// copies into place only when all phases are through. The field plan must come first, because the
// norm phase reads its unfinished file and uses normSaet_. Log lines pass through AddLog, which
// also counts the errors. A cancel or failure on the way drops the copies and leaves the earlier
// files as they were.
const char* const StillOpen = " databasen. Det kan skyldes, at du i øjeblikket har Korvanen åben. Er det "
                              "tilfældet, så luk Korvanen, og prøv igen.";

// Whether the database can be read now (a lock another program holds counts as not).
bool Readable(const fs::path& file, int lockTimeoutMs) {
    TSyncDatabase db;
    std::string error;
    // SQLite reads nothing from the file when it opens it, so a query has to follow: counting the
    // schema's rows meets a lock or a damaged file.
    return db.Open(file, error, false, lockTimeoutMs) &&
           db.Execute("SELECT count(*) FROM sqlite_master", error);
}

// An extract being built: a fresh copy of its template beside the file it replaces on Commit;
// dropped when not committed.
class TExtractFile {
public:
    // The copy stands in the target's folder, kvMarkPDA.mdb.ny for kvMarkPDA.mdb, so Commit can
    // rename it without crossing to another volume.
    TExtractFile(const fs::path& templateFile, fs::path target)
        : target_(std::move(target)), building_(target_.string() + ".ny") {
        copyFileContents(templateFile, building_);
    }
    ~TExtractFile() {
        // Closed before the removal, because Windows does not delete a file that is still open.
        // The error code keeps a failed removal from throwing out of the destructor.
        db.Close();
        std::error_code ec;
        if (!committed_)
            fs::remove(building_, ec);
    }
    // Two objects for one building file would each remove or rename it.
    TExtractFile(const TExtractFile&) = delete;
    TExtractFile& operator=(const TExtractFile&) = delete;

    bool Open(int lockTimeoutMs) {
        std::string error;
        return db.Open(building_, error, true, lockTimeoutMs);
    }
    void Commit() {
        // The database must let go of the file before it is renamed. If the rename throws,
        // committed_ is still false and the destructor removes the copy.
        db.Close();
        fs::rename(building_, target_);
        committed_ = true;
    }
    const fs::path& Building() const { return building_; }

    TSyncDatabase db;

private:
    // Must stay declared before building_: members are initialized in this order, and building_ is
    // made from target_.
    fs::path target_;
    fs::path building_;
    bool committed_ = false;
};

std::string NowText() {
    return DateTimeToStr(Now());
}

} // namespace

TfrmUdtraek::TfrmUdtraek(TdtmMain& dtm, TExtractionProgress& progress) : dtm_(dtm), progress_(progress) {}

// Counts a line as an error when it contains "Fejl" with a capital F, even if nobody listens. The
// closing line "Antal fejl: 2" is therefore not counted.
void TfrmUdtraek::AddLog(const std::string& text) {
    if (OnLog)
        OnLog(text);
    if (text.find("Fejl") != std::string::npos)
        ++fejlAntal_;
}

namespace {

fs::path MenuDatabaseFile() {
    return SuiteFile(WithTrailingSeparator(readDatabaseDirectory()) + "menudb.mdb");
}

} // namespace

// Only probes the two databases, norms first, and keeps neither open. The first that cannot be
// read gives false or, with raiseOnError, a log line and an exception with a text for the user.
bool TfrmUdtraek::makeConnections(bool raiseOnError) {
    const fs::path norms = dtm_.NormDatabaseFile();
    if (!Readable(norms, dtm_.LockTimeoutMs)) {
        if (!raiseOnError)
            return false;
        AddLog("makeConnections kan ikke åbne normfil");
        throw EKvUtilError("Programmet kan ikke åbne " + WithTrailingSeparator(dtm_.Normerdir()) +
                           "mark/m_norm.mdb" + StillOpen);
    }
    const std::string menu = WithTrailingSeparator(readDatabaseDirectory()) + "menudb.mdb";
    if (!Readable(MenuDatabaseFile(), dtm_.LockTimeoutMs)) {
        if (!raiseOnError)
            return false;
        AddLog("makeConnections kan ikke åbne menufil");
        throw EKvUtilError("Programmet kan ikke åbne " + menu + StillOpen);
    }
    return true;
}

void TfrmUdtraek::GetEjendomsListe(std::vector<std::string>& list) {
    makeConnections(true);
    TSyncDatabase menu;
    std::string error;
    // Opened again, since makeConnections has closed its own connection, and another program may
    // have locked the file since then.
    if (!menu.Open(MenuDatabaseFile(), error, false, dtm_.LockTimeoutMs))
        throw EKvUtilError(error);
    std::vector<std::string> found;
    listProperties(dtm_.Ejendomdir(), menu.Connection(), found);
    TStringList sorted;
    for (const std::string& entry : found)
        sorted.Add(entry);
    sorted.Sort();
    // Cleared only once the properties are found and sorted, so an exception before this leaves
    // the caller's list as it was.
    list.clear();
    for (int i = 0; i < sorted.Count(); ++i)
        list.push_back(sorted.Strings(i));
}

bool TfrmUdtraek::CancelledNow() {
    return progress_.Cancelled();
}

// Returns true when the extraction was cancelled or failed and false when the files are in place.
// An unreadable shared database or an invalid property number throws instead.
bool TfrmUdtraek::ExtractEjendom(const std::string& member, int firstYear, int lastYear, bool withNorms) {
    makeConnections(true);
    fejlAntal_ = 0;
    // A property never filters with another's norm set.
    normSaet_.clear();
    // Gives no value for an invalid number. The two phases below dereference the same lookup
    // without a check and rely on this one.
    const auto fieldDatabase = dtm_.PropertyDatabaseFile(member);
    if (!fieldDatabase)
        throw EKvUtilError("Ugyldigt bedriftsnummer: " + member);
    const fs::path folder = fieldDatabase->parent_path();
    const fs::path templates = SuiteFile(WithTrailingSeparator(dtm_.Markdir()) + "data");

    progress_.Show();
    // Runs on every way out, exceptions included. It is declared before the extract files, so they
    // are destroyed first, then the closed norms are closed and the progress window last.
    struct TCleanUp {
        std::function<void()> run;
        ~TCleanUp() { run(); }
    } cleanUp{[&] {
        // This runs in a destructor, where an escaping exception would end the program, so a
        // failed close is only logged.
        try {
            dtm_.CloseLukketNorm([this](const std::string& line) { AddLog(line); });
        } catch (const std::exception& e) {
            AddLog(std::string("Fejl: ") + e.what());
        }
        progress_.Close();
    }};

    dtm_.OpenLukketNorm([this](const std::string& line) { AddLog(line); });
    TExtractFile fieldPlan(templates / "kvMarkPDA.mdb", folder / "kvMarkPDA.mdb");
    if (!fieldPlan.Open(dtm_.LockTimeoutMs)) {
        ShowUtilMessage("Fejl: Kunne ikke forbinde til PDA databasen - kvMarkPDA.mdb.");
        return true;
    }
    // Stays null without norms, which the commit at the end checks.
    std::unique_ptr<TExtractFile> norms;
    if (withNorms) {
        norms = std::make_unique<TExtractFile>(templates / "PDANorm.mdb", folder / "PDANorm.mdb");
        if (!norms->Open(dtm_.LockTimeoutMs)) {
            ShowUtilMessage("Fejl: Kunne ikke forbinde til PDA databasen - PDANorm.mdb.");
            // Leaves with both copies uncommitted, so the field plan is dropped as well.
            return true;
        }
    }
    AddLog("Udtræk startet: " + NowText());
    progress_.SetMainMax(1);
    progress_.SetMainText("Ejendom: " + member);
    progress_.SetMainPos(progress_.MainPos() + 1);
    switch (ExtractMarkData(fieldPlan.db, member, firstYear, lastYear)) {
    case TPhase::Cancelled:
    case TPhase::Failed:
        // A field plan left empty must not reach the handheld as if it were the property's.
        return true;
    case TPhase::Done:
        break;
    }
    if (CancelledNow()) {
        AddLog("Afbrudt af bruger");
        return true;
    }
    if (withNorms) {
        AddLog("Normer startet: " + NowText());
        // The phase answers only Cancelled or Done. An exception from one of its steps goes on to
        // the caller, and both copies are dropped on the way.
        if (ExtractNormData(norms->db, fieldPlan.Building(), member, firstYear, lastYear) ==
            TPhase::Cancelled)
            return true;
        AddLog("Normdata OK");
        if (CancelledNow()) {
            AddLog("Afbrudt af bruger");
            return true;
        }
    }
    AddLog("Udtræk afsluttet: " + NowText());
    progress_.SetMainPos(0);
    // Nothing is renamed before this point, so every earlier exit leaves the handheld's previous
    // files in place.
    fieldPlan.Commit();
    if (norms)
        norms->Commit();
    return false;
}

TfrmUdtraek::TPhase TfrmUdtraek::ExtractMarkData(TSyncDatabase& fieldPlan, const std::string& member,
                                                 int firstYear, int lastYear) {
    progress_.SetDetailMax(19);
    progress_.SetDetailText("");
    try {
        TFieldPlanExtract extract(fieldPlan, *dtm_.PropertyDatabaseFile(member), dtm_.NormDatabaseFile(),
                                  [this](const std::string& line) { AddLog(line); });
        // Stays true unless the last step reports otherwise, and then the phase ends as Failed
        // although no exception was thrown.
        bool admCopied = true;
        // Run in this order. The last step is handed normSaet_, which ExtractNormData passes on to
        // the norm extract.
        const std::pair<const char*, std::function<void()>> steps[] = {
            {"Markplan", [&] { extract.ExtractMarkPlan(member, firstYear, lastYear); }},
            {"Markplan (sorter)", [&] { extract.ExtractSorter(firstYear, lastYear); }},
            {"Dyrkningsplan", [&] { extract.ExtractDyrkningsplan(firstYear, lastYear); }},
            {"Gødningslager", [&] { extract.ExtractGdnLager(firstYear, lastYear); }},
            {"Bygninger & Maskiner", [&] { extract.ExtractBM(firstYear, lastYear); }},
            {"Administrative tabeller", [&] { admCopied = extract.ExtractAdmTabeller(normSaet_); }},
        };
        bool first = true;
        for (const auto& [caption, step] : steps) {
            progress_.SetDetailText(caption);
            progress_.SetDetailPos(progress_.DetailPos() + (first ? 4 : 1));
            first = false;
            // Cancelling takes effect between steps, so a step that has begun runs to its end.
            if (CancelledNow())
                return TPhase::Cancelled;
            step();
        }
        progress_.SetDetailPos(progress_.DetailPos() + 1);
        if (CancelledNow())
            return TPhase::Cancelled;
        // Logged errors do not stop the extraction: with two of them the line ends in "Antal fejl:
        // 2", and the phase can still be Done. The count began before the closed norms were
        // opened, so errors logged there are included.
        if (fejlAntal_ == 0)
            AddLog("Ejendom " + member + " OK");
        else
            AddLog("Ejendom " + member + " Antal fejl: " + std::to_string(fejlAntal_));
        progress_.SetDetailPos(0);
        return admCopied ? TPhase::Done : TPhase::Failed;
    } catch (const std::exception& e) {
        progress_.SetDetailPos(0);
        // Unlike in the norm phase, an exception ends here and becomes Failed.
        AddLog(e.what());
        return TPhase::Failed;
    }
}

TfrmUdtraek::TPhase TfrmUdtraek::ExtractNormData(TSyncDatabase& norms, const fs::path& fieldPlanFile,
                                                 const std::string& member, int firstYear, int lastYear) {
    progress_.SetDetailText("Denne tabel");
    // One position for each of the twelve steps below, so the number must follow when a step is
    // added or removed.
    progress_.SetMainMax(12);
    progress_.SetMainPos(0);
    // The field plan is read from its building file, because it has not been renamed to its target
    // yet.
    TNormExtract extract(norms, dtm_.NormDatabaseFile(), *dtm_.PropertyDatabaseFile(member), fieldPlanFile,
                         dtm_.ClosedNorms, normSaet_, [this](const std::string& line) { AddLog(line); });
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"Lukket norm: Enheder", [&] { extract.ExtractEnheder(); }},
        {"Norm: Afgrøder", [&] { extract.ExtractStdAfgr(firstYear, lastYear); }},
        {"Lukket norm: Udbyttetyper", [&] { extract.ExtractUdbytteTyper(firstYear, lastYear); }},
        {"Norm: Udbyttelinier", [&] { extract.ExtractUdbytteLinier(); }},
        {"Norm: Sorter", [&] { extract.ExtractNormSorter(firstYear, lastYear); }},
        {"Norm: Handelsgødning", [&] { extract.ExtractHandGdn(firstYear, lastYear); }},
        {"Norm: Middelhandelsnavne", [&] { extract.ExtractMiddelHandNavn(firstYear, lastYear); }},
        {"Norm: Andre forbrug", [&] { extract.ExtractAndreForbrug(firstYear, lastYear); }},
        {"Norm: Maskiner", [&] { extract.ExtractMaskiner(firstYear, lastYear); }},
        {"Norm: Sortsgrupper", [&] { extract.ExtractSortsgrupper(firstYear, lastYear); }},
        {"Lukket norm: Faste tekster", [&] { extract.ExtractFasteTekster(); }},
        {"Normer: Markering af normer i brug", [&] { extract.MarkerNormerIBrug(); }},
    };
    // The marking of norms in use stands last in the table, after the steps that extract them.
    for (const auto& [caption, step] : steps) {
        progress_.SetMainText(caption);
        progress_.SetMainPos(progress_.MainPos() + 1);
        if (CancelledNow())
            return TPhase::Cancelled;
        step();
    }
    return TPhase::Done;
}

} // namespace kv::pocksync
