/*
 * Runs Ledgnum from its options to the updated menu database. RunLedgnum checks the configuration
 * and permission, backs up a file database, puts right what a killed run left, checks the version,
 * sets the menu lock and has Hubcall write the members to a file. TTransfer reads that file, opens
 * one economy database per member and sends the numbers found back through Hubcall, reporting an
 * outcome for each. The finish step then gives back the lock and, where the work was interrupted
 * or changed nothing, restores the backup. The Hubcall functions called here answer -1 for
 * success, and other results are treated as errors.
 */
#include "menudb/ledgnum/ledgnum.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/buffers/ram_table.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/connectstring/small_parser.h"
#include "datalayer/general/file_helpers.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/text_helpers.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/sql_literal.h"
#include "framework/core/menu_backup_run.h"
#include "framework/core/suite_config.h"
#include "menudb/console/console_frame.h"
#include "menudb/console/console_output.h"
#include "menudb/ledgnum/hubcall_binding.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/file_version.h"
#include "platform/ini_file.h"
#include "platform/termination_signals.h"
#include "platform/win_path.h"

namespace kv {

namespace {

const char* const LedgnumUsage = "ledgnum [-afhov] [-l <logfile>] [-c <csvfile>]\r\n"
                                 " -a : Tilfoej til eksisterende logfil\r\n"
                                 " -c <csvfile> : Udskriv økonomidata til csv fil <csvfile>\r\n"
                                 " -f : Tving konverteringen af eksisterende økonomital\r\n"
                                 " -h : Denne hjælp\r\n"
                                 " -l <logfile> : Udskriv fejl til logfil <logfile>\r\n"
                                 " -o : Udskriv til konsol\r\n"
                                 " -t : Udskriv økonomi database tilgangs fejl\r\n"
                                 " -v : Version information\r\n"
                                 "\r\n"
                                 " csv fil falde tilbage til <korvanew> kataloget hvis parameteren undlades.";

// Compared for equality in effect: version 1 is refused as too old and version 3 as too new.
constexpr int32_t RequiredVersion = 2;

// The outcome of a member or of one of its rows; Report derives both the text and the severity
// from it.
enum TReportKind { rkUpdated = 1, rkExists, rkNotCreated, rkUpdateFailed, rkAccessFailed };

const char* ReportText(TReportKind kind) {
    switch (kind) {
    case rkUpdated:
        return "[%s] Kredsnummer og Økonomi nummer ajourført.";
    case rkExists:
        return "[%s] Kredsnummer/Økonomi nummer findes allerede.";
    case rkNotCreated:
        return "[%s] Kredsnummer/Økonomi nummer er ikke oprettet i økonomi.";
    case rkUpdateFailed:
        return "[%s] Fejl ved oprettelse af Kredsnummer/Økonomi nummer.";
    case rkAccessFailed:
        return "[%s] Fejl ved tilgang af økonomi.";
    }
    return "";
}

// One row of O_Medlem, the economy program's member table.
struct TEconomyRow {
    // Numbers are kept as text because they go on both to the csv line and to Hubcall as strings.
    // A null column becomes a blank text.
    std::string Medlem, Kilde, KontoplanText, EjendomsNr;
};

// A member number names its own economy database inside the template: only characters that
// cannot end or add an attribute of the connect string, or step out of a folder, are let in.
bool UsableInConnectString(const std::string& member) {
    // all_of answers true for an empty range, so an empty number has to be refused first.
    if (member.empty())
        return false;
    // The ranges are written out so that the locale has no say. After the conversion to UTF-8 a
    // letter such as Ø consists of bytes outside them and is refused, as are "10.1" and "10;1".
    return std::all_of(member.begin(), member.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
               c == '_';
    });
}

std::string FillTemplate(const std::string& tmpl, const std::string& member) {
    std::string out = tmpl;
    // Only the first %s is filled: "Database=/econ/%s.db" with 1001 gives
    // "Database=/econ/1001.db". A template without %s comes back unchanged, so the members would
    // then share one database.
    size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, member);
    return out;
}

std::string TrimmedField(const char* field) {
    // Fixed-width columns may come padded, so "1001  " becomes "1001". Leading blanks stay, and a
    // member number that has one is later refused by UsableInConnectString.
    std::string s = Cp1252ToUtf8(field);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// One transfer of the exported members. It holds references to the parameter and the Hubcall
// binding, so both must outlive it. The csv file is opened in Run and stays open until the
// destructor, so an object is meant for a single Run.
class TTransfer {
public:
    TTransfer(const TLedgnumParameter& parameter, THubcallBinding& hubcall, const std::string& csvFile)
        : parameter_(parameter), hubcall_(hubcall), csvFile_(csvFile) {}
    ~TTransfer() {
        if (csv_)
            std::fclose(csv_);
    }

    // Whether any member was updated.
    bool Run(const std::string& fileName, int32_t count) {
        // With an empty name no csv file is made and Report writes only its message lines. Mode
        // "wbe" empties an existing file, leaves line ends as written and closes the handle in
        // programs started by this one.
        if (!csvFile_.empty()) {
            csv_ = std::fopen(csvFile_.c_str(), "wbe");
            if (!csv_)
                throw EKvIOErr("Kunne ikke oprette csv filen " + csvFile_);
        }
        TRAMTable menu(sizeof(TRec_MENUDB_MEDLEM), RAMTableModeDatabase, "menu", 100);
        TBinFile bin(fileName);
        bin.OpenRead();
        menu.LoadFromBinFile(bin);
        bin.CloseRead();

        // Answering false here counts as a transfer that ended without updates, so RunLedgnum
        // restores the backup and the database keeps its bytes.
        std::string tmpl;
        if (!GetODBCConnectString(tmpl, "ledgnum", "Okonomi", EconomyPassword())) {
            FejlFmt("Konfigurationsfilen mangler oplysninger om økonomidatabasen (ledgnum).", {}, true);
            return false;
        }
        std::vector<const TRec_MENUDB_MEDLEM*> members;
        // Records are numbered from 1. The smaller of the two counts keeps the loop inside the
        // table when the library's count and the file disagree. The pointers lead into menu, which
        // therefore has to stay alive and unchanged until the loop below is done.
        for (int32_t i = 1; i <= std::min(count, menu.RecCount()); ++i)
            members.push_back(static_cast<const TRec_MENUDB_MEDLEM*>(menu.GetRecPtr(i)));
        // Sorts by numeric value, so 990 comes before 1001, which a text comparison would turn
        // around. Numbers that cannot be read go last, and the stable sort keeps those in file
        // order.
        std::stable_sort(members.begin(), members.end(), [](const auto* a, const auto* b) {
            int32_t x = StrToIntOrMissing(a->MED_MEDLEMNUMMER), y = StrToIntOrMissing(b->MED_MEDLEMNUMMER);
            if (IsMissingInt(x) != IsMissingInt(y))
                return IsMissingInt(y);
            return x < y;
        });
        // One connection object serves the whole run; Member connects it anew for each member.
        ODBCdbCl economy(ODBCdbCl::Unconnected{});
        bool updated = false;
        for (const TRec_MENUDB_MEDLEM* member : members) {
            // Asked between members, so a signal does not cut one member's update in half. The
            // request leaves Run as an exception, and RunLedgnum's finish then undoes the work.
            StopIfAskedToEnd();
            // Member stands to the left of || on purpose: the other way round, the first update
            // would short-circuit the calls for the members that follow.
            updated = Member(economy, tmpl, *member) || updated;
            PauseAfterMember();
        }
        return updated;
    }

private:
    // KORVANE_LEDGNUM_PAUSE_MS: a pause after each member, for the tests that stop a run midway;
    // an interruption cuts it short.
    static void PauseAfterMember() {
        const char* pause = std::getenv("KORVANE_LEDGNUM_PAUSE_MS");
        if (pause == nullptr)
            return;
        // Text that is no number gives 0 and so no pause. Sleeping in steps of 10 ms lets a signal
        // end a long pause almost at once; the check before the next member then stops the run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(pause));
        while (std::chrono::steady_clock::now() < until && TTerminationSignals::Received() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    static std::string EconomyPassword() {
        TIniFile ini(ResolvePath(GetConfigIniName()).string());
        return ini.ReadString("ODBC", "ledgnumpwd", "");
    }

    // Handles one member and answers true only when Hubcall accepted its numbers. The other
    // outcomes are reported and answered with false, so one member's trouble does not stop the
    // members after it.
    bool Member(ODBCdbCl& economy, const std::string& tmpl, const TRec_MENUDB_MEDLEM& rec) {
        const std::string member = TrimmedField(rec.MED_MEDLEMNUMMER);
        if (!UsableInConnectString(member)) {
            Report(rkNotCreated, member, {});
            return false;
        }
        // A database that cannot be opened is taken to mean that the member has none, so it is
        // reported as not created and not as an access error.
        economy.DriverConnect(FillTemplate(tmpl, member));
        if (!economy.Succeeded()) {
            Report(rkNotCreated, member, {});
            return false;
        }
        std::vector<TEconomyRow> rows;
        // Here the database did open, so a failure to read O_Medlem is an access error. The
        // driver's own text is logged only with -t; the outcome line comes either way.
        try {
            rows = ReadRows(economy, member);
        } catch (const std::exception& e) {
            if (parameter_.AccessErrors && *e.what())
                FejlFmt("%s", {std::string(e.what())}, true);
            Report(rkAccessFailed, member, {});
            return false;
        }
        if (rows.empty()) {
            Report(rkNotCreated, member, {});
            return false;
        }
        const std::string kreds = TrimmedField(rec.MED_KREDS_NR);
        // A district number of "0" counts as not filled in, while an economy number counts as soon
        // as it is not blank. With "0" and "" the member is updated; with "5" and "" it already
        // has numbers and is left alone unless -f is given.
        const bool hasNumbers = (!kreds.empty() && kreds != "0") || !TrimmedField(rec.MED_OKON_NR).empty();
        for (const TEconomyRow& row : rows) {
            // A database may compare text more loosely than C++ does, for example without regard
            // to case, so the row must match exactly before its numbers are used.
            if (row.Medlem != member) {
                Report(rkNotCreated, member, row);
                continue;
            }
            if (hasNumbers && !parameter_.Force) {
                Report(rkExists, member, row);
                continue;
            }
            std::string errText;
            // Kilde goes in as the district, Kontoplan as the plan and EjendomsNr as the economy
            // number; the SE number is the member's own, passed back unchanged. The first row
            // accepted ends the member, while a refused row lets the next one be tried.
            if (hubcall_.SaetMedlemsData(row.Medlem, TrimmedField(rec.MED_SE_NUMMER), row.Kilde,
                                         row.KontoplanText, row.EjendomsNr, errText) == -1) {
                Report(rkUpdated, member, row);
                return true;
            }
            Report(rkUpdateFailed, member, row);
            FejlFmt("%s", {errText}, false);
        }
        return false;
    }

    // Reads the member's rows of O_Medlem. Trouble leaves as an exception, which Member turns into
    // an access error; an empty result means the table could be read but does not hold the member.
    static std::vector<TEconomyRow> ReadRows(ODBCdbCl& economy, const std::string& member) {
        TODBCLayer& layer = economy.Layer();
        const bool raise = layer.RaiseODBCErrors;
        layer.RaiseODBCErrors = true;
        // The layer belongs to the connection that the next members use too, so its setting must
        // return to what it was even when the query throws.
        struct RaiseBack {
            TODBCLayer& l;
            bool r;
            ~RaiseBack() { l.RaiseODBCErrors = r; }
        } back{layer, raise};
        // Ten characters and a terminating zero, matching the width of 10 given to AddColumnEx
        // below.
        char medlem[11] = {}, kilde[11] = {};
        int32_t kontoplan = 0, ejendomsNr = 0;
        SQLLEN medlemLen = 0, kildeLen = 0, kontoplanLen = 0, ejendomsLen = 0;
        TDynSQL query("O_Medlem", economy);
        query.AddColumnEx("Medlem", medlem, 'C', 10, 0, &medlemLen);
        query.AddColumnEx("Kilde", kilde, 'C', 10, 0, &kildeLen);
        query.AddColumnEx("Kontoplan", &kontoplan, 'I', 0, 0, &kontoplanLen);
        query.AddColumnEx("EjendomsNr", &ejendomsNr, 'I', 0, 0, &ejendomsLen);
        std::vector<TEconomyRow> rows;
        // Execute already delivers the first row, so the body runs before the first Fetch. 0 is
        // success, 1 is success with information, and other codes end the loop.
        for (RETCODE rc =
                 query.Execute("select Medlem, Kilde, Kontoplan, EjendomsNr from O_Medlem where Medlem = " +
                               SQLQuote(member));
             rc == 0 || rc == 1; rc = query.Fetch()) {
            TEconomyRow row;
            // A length of -1 is ODBC's mark for null. The buffer cannot be trusted then, as it may
            // still hold the value of the row before.
            row.Medlem = medlemLen == -1 ? "" : TrimmedField(medlem);
            row.Kilde = kildeLen == -1 ? "" : TrimmedField(kilde);
            row.KontoplanText = IntToStrOrBlank(kontoplanLen == -1 ? MissingInt : kontoplan);
            row.EjendomsNr = ejendomsLen == -1 ? "" : std::to_string(ejendomsNr);
            rows.push_back(row);
        }
        // 100 is ODBC's "no more data", the normal end of the loop. Another failure must not pass
        // for a short result, or the member would be reported as not created.
        if (!query.Succeeded() && query.Stmt().LastReturnCode() != 100)
            throw EKvFatalErr("O_Medlem kunne ikke læses");
        return rows;
    }

    // Writes one outcome to the csv file, if there is one, and to the program's messages. Callers
    // without a row pass an empty one, which leaves the first four columns blank.
    void Report(TReportKind kind, const std::string& member, const TEconomyRow& row) {
        const std::string message = Format(ReportText(kind), {member});
        if (csv_) {
            const char sep = DefaultFormatSettings().listSeparator;
            // With ';' as separator a row reads "1001;12;7;4711;[1001] ...", and a member without
            // a row ";;;;[1004] ...". The line is converted to CP1252 as a whole, after it is put
            // together.
            std::string line =
                row.Medlem + sep + row.Kilde + sep + row.KontoplanText + sep + row.EjendomsNr + sep + message;
            line = Utf8ToCp1252(line) + "\r\n";
            std::fwrite(line.data(), 1, line.size(), csv_);
        }
        // The message goes in as an argument to "%s", so a percent sign inside it is not read as a
        // format.
        switch (kind) {
        case rkUpdated:
        case rkExists:
        case rkNotCreated:
            InfoFmt("%s", {message}, false);
            break;
        case rkUpdateFailed:
            AdvarselFmt("%s", {message}, false);
            break;
        case rkAccessFailed:
            FejlFmt("%s", {message}, false);
            break;
        }
    }

    const TLedgnumParameter& parameter_;
    THubcallBinding& hubcall_;
    std::string csvFile_;
    std::FILE* csv_ = nullptr;
};

// Answers true when the file is gone afterwards, also when it was never there. symlink_status
// looks at the link itself, so a link whose target is missing counts as present and is removed.
bool RemoveFile(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec)))
        return true;
    return ::unlink(file.c_str()) == 0;
}

// What a run killed before this one left: its changes undone from the backup it made (before its
// lock, so the lock goes with them), or, after its work, its lock removed; and a FEJL line that
// says so. False when the backup cannot be put back: the run stops, changing nothing.
bool PutRightAKilledRun(TMenuBackupRun& run, THubcallBinding& hubcall, const std::string& backup,
                        const std::string& database) {
    const std::optional<TMenuBackupRun::TLeft>& left = run.Left();
    // A run that only reached Started had not begun to change the database, so there is nothing to
    // undo.
    if (!left || left->stage == TMenuBackupRun::TStage::Started)
        return true;
    const std::string pid = std::to_string(left->pid);
    // From here on, true means that the backup is to be put back. It is cleared when the backup is
    // missing, and the code below then only removes the lock and says so.
    bool changing = left->stage == TMenuBackupRun::TStage::Changing;
    std::error_code ec;
    if (changing && !std::filesystem::exists(backup, ec)) {
        // Nothing to put back: what it changed stays, and this run goes on with the members.
        FejlFmt(
            "Den forrige kørsel (proces %s) blev afbrudt, mens den ændrede menudatabasen, og dens bakfil %s "
            "findes ikke: de medlemmer, den nåede, beholder deres numre.",
            {pid, backup}, true);
        changing = false;
    } else if (changing && !PutMenuBackupBack(backup, database)) {
        FejlFmt(
            "Den forrige kørsel (proces %s) blev afbrudt, mens den ændrede menudatabasen, og bakfilen %s "
            "kunne ikke lægges tilbage over %s. Intet er ændret; kør Ledgnum igen, når filerne kan skrives.",
            {pid, backup, database}, true);
        // Keeps the killed run's mark for a later run; the false answer makes RunLedgnum leave
        // before it deletes the backup.
        run.Keep();
        return false;
    }
    std::string errText;
    // Done in both cases, since a lost backup or a run that had finished its work leaves the lock
    // row standing. A failure is logged but does not stop this run.
    if (hubcall.SletMenuLaas(errText) != -1)
        FejlFmt("%s", {errText}, true);
    if (changing)
        FejlFmt(
            "Den forrige kørsel (proces %s) blev afbrudt, mens den ændrede menudatabasen: menudatabasen er "
            "lagt tilbage fra bakfilen %s, som den var før kørslen, og dens lås er fjernet.",
            {pid, backup}, true);
    else
        FejlFmt("Den forrige kørsel (proces %s) blev afbrudt: dens lås er fjernet.", {pid}, true);
    return true;
}

} // namespace

// Two value slots: 1 is the log file and 2 the csv file.
TLedgnumParameter::TLedgnumParameter() : TParameter(2, LedgnumUsage) {}

// Answers the slot that the option's value belongs to, or 0 when the option takes none. pos moves
// past the letter, so letters can be grouped as in "-fo".
int TLedgnumParameter::HandleOption(const std::string& arg, size_t& pos) {
    char letter = arg[pos++];
    switch (letter) {
    case 'a':
        AppendOption = true;
        return 0;
    case 'c':
        return 2;
    case 'f':
        Force = true;
        return 0;
    case 'h':
        Error(mkInformation, true, LedgnumUsage);
        return 0;
    case 'l':
        return 1;
    case 'o':
        ConsoleOption = true;
        return 0;
    case 't':
        AccessErrors = true;
        return 0;
    case 'v':
        Error(mkInformation, true,
              Format("Korvane %0:s / %1:s.%2:s Ledgnum Program", {ProgramVersion(), "4", "29"}));
        return 0;
    default:
        Error(mkParameterError, true, "Ulovlig parameter");
        return 0;
    }
}

// CsvGiven is kept apart from the name so that an empty name given on the command line is not
// replaced by the default okon_nr.csv.
void TLedgnumParameter::HandleValue(int slot, const std::string& value) {
    if (slot == 1) {
        LogFile = value;
    } else if (slot == 2) {
        CsvFile = value;
        CsvGiven = true;
    }
}

// Refusals are logged and end in a plain return; exceptions pass on to the caller after the
// cleanup. Once the backup is marked as Changing, the ways out go through finish.
void RunLedgnum(const TLedgnumParameter& parameter) {
    THubcallBinding hubcall;
    // Each flag is set only after its step has succeeded, so finish undoes exactly what was done.
    // nothingUpdated has meaning only once transferEnded is true.
    bool backupMade = false;
    bool menuLockSet = false;
    bool transferEnded = false;
    bool nothingUpdated = false;
    std::string database;
    std::string backup;
    // Beside the backup while the run goes on: a run killed midway is put right by the next.
    std::unique_ptr<TMenuBackupRun> run;

    // The database back to the bytes it had, in one replace, and the backup gone.
    auto putBackupBack = [&] {
        if (PutMenuBackupBack(backup, database))
            return;
        FejlFmt("Kunne ikke omdøbe den oprindlige bakfil %s til %s.", {backup, database}, true);
        run->Keep(); // the next run tries again
    };
    // Closes the run from whatever point it reached, judging by the flags. The steps are ordered:
    // undo an interrupted run, mark finished work, give back the lock, and last restore the bytes
    // if nothing was updated. An error that is not an interruption releases the lock but leaves
    // the updates and the backup in place.
    auto finish = [&] {
        // An interrupted run undoes what it did while its menu lock still keeps every other
        // program out; the backup holds no lock row.
        const bool interrupted = !transferEnded && TTerminationSignals::Received() != 0;
        if (interrupted && backupMade && menuLockSet)
            putBackupBack();
        // The members' numbers stand from here: a run killed now has left its lock at most.
        if (run && transferEnded && !nothingUpdated)
            run->SetStage(TMenuBackupRun::TStage::Done);
        std::string errText;
        if (menuLockSet && hubcall.SletMenuLaas(errText) != -1)
            FejlFmt("%s", {errText}, true);
        // Nothing changed but the lock rows.
        if (backupMade && transferEnded && nothingUpdated)
            putBackupBack();
    };
    try {
        // Without the key, or with an empty one, the run would take a file database for a server
        // and skip the backup.
        std::string connect;
        std::string named =
            TIniFile(ResolvePath(GetConfigIniName()).string()).ReadString("ODBCConnectStrings", "menudb", "");
        TrimBlanks(named);
        if (!GetODBCConnectString(connect, "menudb", "admin", MenuDatabasePassword()) || named.empty()) {
            FejlFmt("Konfigurationsfilen mangler oplysninger om menudatabasen (menudb).", {}, true);
            return;
        }
        TIniFile ini(ResolvePath(GetConfigIniName()).string());
        const std::string permission = ini.ReadString("SETUP", "opretmedlem", "n");
        // Only the first letter counts: "J" and "ja" give permission, while "n", an empty value or
        // a missing key refuse.
        if (permission.empty() || (permission[0] != 'J' && permission[0] != 'j')) {
            FejlFmt(
                "Funktionen kan ikke udføres fra denne arbejdsplads. Skal udføres fra en arbejdsplads med "
                "adgang til opret medlem.",
                {}, true);
            return;
        }

        // Empty for a database server. The run then has no backup and no mark, so run stays null;
        // code that uses it without a test is reached only when backupMade is true.
        database = dbqFromConnectString(connect);
        if (RefuseReadOnlyMenuDatabase(database))
            return;
        // A database server has no file to copy.
        if (!database.empty()) {
            backup = MenuBackupFile();
            std::string why;
            // Has to come before the old backup is touched, or a second run would delete the one
            // that a run at work depends on.
            run = TMenuBackupRun::Take(backup, Utf8ToCp1252(SuiteConfig().GetLastUser()), why);
            if (!run) {
                FejlFmt("%s", {why}, true);
                return;
            }
            // The killed run's backup is the only copy of the database as it was, so it must be
            // used before the next step deletes it.
            if (!PutRightAKilledRun(*run, hubcall, backup, database))
                return;
            if (!RemoveFile(backup) || !SafeCopyFile(database, backup, false)) {
                FejlFmt("bakfil (%s) kunne ikke laves.", {backup}, true);
                return;
            }
            backupMade = true;
            // The mark is written before the first change. A kill from here on is then recognised
            // by the next run, and if the mark cannot be written the run stops while the database
            // is still untouched.
            if (!run->SetStage(TMenuBackupRun::TStage::Changing)) {
                FejlFmt("Kørslens mærke ved bakfilen %s kan ikke skrives; intet er ændret.", {backup}, true);
                return;
            }
        }
        StopIfAskedToEnd();

        int32_t version = -1;
        std::string errText;
        if (hubcall.MenudbVersion(version, errText) != -1) {
            FejlFmt("%s", {errText}, true);
            finish();
            return;
        }
        if (version < RequiredVersion) {
            FejlFmt("menudatabase versionen (%s) er ældre end version %s. Kør Hubconv.",
                    {std::to_string(version), std::to_string(RequiredVersion)}, true);
            finish();
            return;
        }
        if (version > RequiredVersion) {
            FejlFmt("menudatabase versionen (%s) er nyere end forventet version %s.",
                    {std::to_string(version), std::to_string(RequiredVersion)}, true);
            finish();
            return;
        }
        // The lock comes before the export, so the member list is read while other programs are
        // kept out.
        if (hubcall.SaetMenuLaas(errText) != -1) {
            FejlFmt("%s", {errText}, true);
            finish();
            return;
        }
        // Set before the check below, which may throw; finish would otherwise leave the lock
        // standing.
        menuLockSet = true;
        StopIfAskedToEnd();
        std::string fileName;
        int32_t count = 0;
        if (hubcall.HentMedlemsData(fileName, count, errText) != -1) {
            FejlFmt("%s", {errText}, true);
            finish();
            return;
        }
        std::string csvFile = parameter.CsvGiven ? NativePath(parameter.CsvFile).string()
                                                 : ResolvePath(GetBaseDir() + "okon_nr.csv").string();
        // Lives inside the try block, so the csv file is closed before finish runs, also after an
        // exception.
        TTransfer transfer(parameter, hubcall, csvFile);
        nothingUpdated = !transfer.Run(fileName, count);
        // Reached only when Run returns. If it throws, the flag stays false and finish can tell an
        // interrupted transfer from a completed one.
        transferEnded = true;
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

} // namespace kv
