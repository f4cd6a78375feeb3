// Pocksync's main form and its run.
#include "transfer/pocksync/forms/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdint>

#include "datalayer/general/missing_values.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/sql_literal.h"
#include "platform/code_page.h"
#include "platform/file_bytes.h"
#include "platform/kill_point.h"
#include "platform/win_path.h"
#include "transfer/pdabridge/pda_codes.h"
#include "transfer/pocksync/config_folders.h"
#include "transfer/pocksync/dtm_main.h"
#include "transfer/pocksync/forms/create_identity.h"
#include "transfer/pocksync/forms/extraction_window.h"
#include "transfer/pocksync/forms/progress_window.h"
#include "transfer/pocksync/forms/sync_box.h"
#include "transfer/pocksync/forms/term_list.h"
#include "transfer/pocksync/handheld_extraction.h"
#include "transfer/pocksync/handheld_link_rows.h"
#include "transfer/pocksync/pdabridge_binding.h"
#include "transfer/pocksync/rapi.h"
#include "transfer/pocksync/run_log.h"
#include "transfer/pocksync/sync_database.h"
#include "transfer/pocksync/transfer_result.h"
#include "transfer/pocksync/util_messages.h"

namespace kv::pocksync {

namespace fs = std::filesystem;

namespace {

// Runs one handheld synchronisation as a state machine: TimerTimer calls the step for state_, and
// the step sets the next state and returns true to go on at once or false to leave the loop. The
// usual path is -1 open databases, 0 identify, 1 await the handheld, 2 import, 3 export, 4 sign
// off, 99 clean up; 102 to 104 are failures and 9999 is the end. Steps share the handheld's
// identity, its linked properties and currentBedrift_, which must be set before a property's files
// are touched. Small text files signal progress to the handheld.
const char* const FromHandheldTables =
    "M_AdmEjdData..M_AdmEjdData2..M_Normsaet..M_Behandling..M_MarkForbrugsPakke..M_MarkForbrug..M_Sync..";
const char* const FieldPlanTables = "Behandling..MarkForbrugsPakke..MarkForbrug..MarkPlan..BM..Gdnlager..M_"
                                    "AdmEjdData..M_AdmEjdData2..M_Normsaet..";
const char* const NormTables = "Enheder..FasteTekster..StdForbrug..";

const char* const LocalCopies[] = {"mvBedrifter.txt", "mvChanged.txt", "mvIdent.txt", "mvReady.txt"};

// What the handheld's files can hold: a property number has at most 8 characters, an identity
// no more than the settings' PDAID column. The bounds keep a broken or hostile file from the
// program's memory, its boxes and the log kept for later runs.
constexpr std::size_t PropertyNumberLength = 8;
constexpr std::size_t IdentityLength = 40;
constexpr std::int64_t HandshakeFileMaxBytes = 64 * 1024;
constexpr int LogLineMaxCharacters = 1000;

std::string Device(const std::string& name) {
    return "\\My Documents\\" + name;
}

std::string Flag(bool b) {
    return b ? "1" : "0";
}

// A line of mvChanged.txt is a property number only when it cannot name another folder.
bool UsableProperty(const std::string& line) {
    // An empty line is refused as well: ZuziFile would otherwise resolve to a folder directly
    // under the base folder instead of a property's own.
    return !line.empty() && line.find('/') == std::string::npos && line.find('\\') == std::string::npos &&
           line.find("..") == std::string::npos;
}

// Splits at LF and drops one CR before it. "12\r\n34\r\n" gives "12" and "34" without an empty
// last line, and an empty file gives an empty list, which ImportChanged treats as an error. Blank
// lines in between are kept, so line numbers in messages match the file.
std::vector<std::string> TextLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(Cp1252ToUtf8(line));
        start = end + 1;
    }
    return lines;
}

// Strips trailing blanks only; leading ones stay part of the value. The text must end in a zero,
// for which the column buffers are one character longer than their columns.
std::string Trimmed(const char* text) {
    std::string s = Cp1252ToUtf8(text);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} // namespace

// Builds the window and connects the callbacks; no run begins before Start. Members are
// initialised in the order of their declaration, and linkRows_ is given *dtm_, so dtm_ has to stay
// declared before it.
TfrmMain::TfrmMain(bool manual, fs::path programFolder, fs::path rapiFolder, TSyncTiming timing)
    : manual_(manual), programFolder_(std::move(programFolder)), timing_(timing),
      rapi_(std::make_unique<TRapi>(std::move(rapiFolder))), dtm_(std::make_unique<TdtmMain>()),
      linkRows_(std::make_unique<THandheldLinkRows>(*dtm_)) {
    setWindowTitle("Send og hent Marvik data");
    setFixedSize(277, 404);
    auto* label1 = new QLabel("Status:", this);
    label1->setGeometry(8, 8, 70, 16);
    // Three lines: the status of a failed transfer is longer than one.
    lblStatus_ = new QLabel("Ledig...", this);
    lblStatus_->setWordWrap(true);
    lblStatus_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblStatus_->setGeometry(100, 8, 170, 44);
    auto* label3 = new QLabel("Identifikation:", this);
    label3->setGeometry(8, 56, 90, 16);
    lblPDAID_ = new QLabel(this);
    lblPDAID_->setObjectName("lblPDAID");
    // Three lines: a handheld's name may have 40 characters.
    lblPDAID_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblPDAID_->setGeometry(100, 56, 170, 48);
    progress_ = new QProgressBar(this);
    progress_->setGeometry(8, 110, 261, 18);
    progress_->setTextVisible(false);
    distraction_ = new QProgressBar(this);
    distraction_->setGeometry(progress_->x() + 1, progress_->y() + 2, progress_->width() - 2,
                              progress_->height() - 3);
    // An empty range makes Qt show a busy indicator. It lies over the real bar and is shown during
    // the table transfers.
    distraction_->setRange(0, 0);
    distraction_->hide();
    cbHent_ = new QCheckBox("Hent data", this);
    cbHent_->setGeometry(8, 136, 120, 20);
    cbHent_->setChecked(true);
    cbSend_ = new QCheckBox("Send data", this);
    cbSend_->setGeometry(8, 158, 120, 20);
    btnDoIt_ = new QPushButton("Gør det!", this);
    btnDoIt_->setGeometry(180, 146, 89, 25);
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    memo_->setGeometry(0, 180, 277, 224);
    timer_ = new QTimer(this);
    // Single shot: a step that wants to be called again has to ask for it through Wait.
    timer_->setSingleShot(true);
    timer_->setInterval(timing_.FirstTickMs);
    connect(timer_, &QTimer::timeout, this, &TfrmMain::TimerTimer);
    connect(btnDoIt_, &QPushButton::clicked, this, &TfrmMain::btnDoItClick);

    rapi_->OnProgress = [this](TRapi&, int percent) { progress_->setValue(percent); };
    dtm_->OnLog = [this](const std::string& line) { Rapi1Status(line); };
    bridge_ = std::make_unique<TPdaBridgeBinding>(TBridgeHost{
        [this](const std::string& caption, const std::string& text, TBridgeButtons buttons) {
            // currentBedrift_ is read when the box opens, not when the callback is made, so the
            // title names the property being handled at that time.
            return Box(text, static_cast<int>(buttons), "(Bedrift " + currentBedrift_ + ") " + caption, true);
        },
        [this](const std::string& line) { Rapi1Status(line); },
        [this](int position, int max) {
            progress_->setMaximum(max);
            progress_->setValue(position);
        }});
    // As a Qt child the window is deleted by the base class, after this class's own members. The
    // destructor of extractionProgress_, which closes the window, therefore still finds it alive.
    progressWindow_ = new TfrmProgress(this);
    extractionProgress_ = std::make_unique<TExtractionWindow>(*progressWindow_);
    udtraek_ = std::make_unique<TfrmUdtraek>(*dtm_, *extractionProgress_);
    udtraek_->OnLog = [this](const std::string& line) { Rapi1Status(line); };
    linkRows_->OnCloseProgram = [this] { close(); };

    // Copies left by an interrupted run must not be taken for files of the handheld docked now.
    // Removing a file that does not exist is no error.
    for (const char* file : LocalCopies)
        fs::remove(programFolder_ / file);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::Start() {
    if (manual_) {
        // State 0 is both the idle state of a manual run and its first step: the button's click
        // goes straight to CheckIdentity, while a tray run passes OpenDatabases first.
        state_ = 0;
        autoRun_ = false;
        show();
        return;
    }
    autoRun_ = true;
    cbHent_->hide();
    cbSend_->hide();
    btnDoIt_->hide();
    memo_->hide();
    // The button's top edge is at 146, so the window ends below the progress bar and the hidden
    // controls leave no empty area.
    setFixedSize(277, btnDoIt_->y());
    state_ = -1;
    timer_->start();
}

void TfrmMain::btnDoItClick() {
    // busy_ alone would not do: it is false while a run waits on the timer for the handheld, but
    // state_ is 1 then.
    if (busy_ || state_ != 0)
        return;
    btnDoIt_->setEnabled(false);
    TimerTimer();
}

// Puts each line on top, both in memoLines_, which FinishRun writes to the log file, and in the
// memo on screen. The callbacks of the bridge, the extraction and the data module end here too.
void TfrmMain::Rapi1Status(const std::string& line) {
    QString text = QString::fromStdString(line);
    // Cut by QString length rather than by bytes: a line of 1500 characters keeps its first 1000
    // and gets three dots.
    if (text.size() > LogLineMaxCharacters)
        text = text.left(LogLineMaxCharacters) + "...";
    const std::string stamped =
        QDateTime::currentDateTime().toString("dd-MM-yyyy hh:mm:ss").toStdString() + " " + text.toStdString();
    memoLines_.insert(memoLines_.begin(), stamped);
    // The line break follows the new line, except in an empty memo, which would otherwise end in a
    // blank line.
    const bool first = memo_->document()->isEmpty();
    memo_->moveCursor(QTextCursor::Start);
    memo_->insertPlainText(QString::fromStdString(stamped) + (first ? "" : "\n"));
}

void TfrmMain::ShowStatus(const std::string& text) {
    lblStatus_->setText(QString::fromStdString(text));
    // repaint draws at once; the call that follows may block the event loop for long, and an
    // ordinary update would wait for it.
    lblStatus_->repaint();
}

// Shows a box in a manual run and returns its answer. A tray run opens none: a plain notice is
// queued for EndProgram and answered with 1, while a question gets 2 and sets questionUnanswered_,
// which ImportChanged reads after the import. Pass logged as true when the text is in the log
// already or reaches it by another way.
int TfrmMain::Box(const std::string& text, int buttons, const std::string& title, bool logged) {
    if (!logged) {
        QString line = QString::fromStdString(text);
        // Pairs are replaced before single characters, so that "\r\n" becomes one blank and not
        // two.
        line.replace("\r\n", " ").replace("\n\r", " ").replace('\n', ' ').replace('\r', ' ');
        Rapi1Status(line.toStdString());
    }
    if (!autoRun_)
        return SyncBox(isVisible() ? this : nullptr, QString::fromStdString(title),
                       QString::fromStdString(text), static_cast<TSyncButtons>(buttons));
    if (static_cast<TSyncButtons>(buttons) == TSyncButtons::Ok) {
        notices_.emplace_back(title, text);
        return 1;
    }
    // No answer, so nothing the question was about is done; the property's import counts as not
    // done, and the handheld offers its changes again.
    const std::string unanswered =
        "Spørgsmålet besvares ved en overførsel startet med /M. Indtil da indlæses "
        "data ikke.";
    Rapi1Status(unanswered);
    notices_.emplace_back(title, text + "\r\n\r\n" + unanswered);
    questionUnanswered_ = true;
    return 2;
}

// Shows the notices collected during a tray run, then reports the end. Waiting until now keeps a
// box that nobody answers from holding up the handheld in the middle of a transfer.
void TfrmMain::EndProgram() {
    for (const auto& [title, text] : notices_)
        ShowSyncNotice(QString::fromStdString(title), QString::fromStdString(text));
    notices_.clear();
    emit RunFinished();
}

// Asks for another call of TimerTimer with state_ as it stands. The step must then return false,
// so that the loop ends and busy_ is cleared before the timer fires; a tick during busy_ is
// dropped.
void TfrmMain::Wait(int ms) {
    timer_->setInterval(ms);
    timer_->start();
}

fs::path TfrmMain::ZuziFile(const std::string& name) const {
    // The property's folder may be spelt "ZUZI": found without regard to case.
    return ResolveNativePath(SuiteFile(dtm_->Ejendomdir()) / currentBedrift_ / "Zuzi" / name);
}

// Writes one of the small signal files, in the Windows-1252 encoding that is also used for reading
// from the handheld. Only NameHandheld acts on the result; the other steps go on after a failed
// write, with the log line as its trace.
bool TfrmMain::WriteHandheld(const std::string& name, const std::string& utf8) {
    const int result = rapi_->CeCreateSmallFileWithContent(Device(name), Utf8ToCp1252(utf8));
    // The handheld never hears this step (undocked, full): the log must not pass it over.
    if (result != 0)
        Rapi1Status("Fejl: Kan ikke skrive " + name + " på PDA (" + std::to_string(result) + ")");
    return result == 0;
}

void TfrmMain::TimerTimer() {
    // processEvents and the dialogs opened by a step can deliver a click or a timer tick, which
    // would start a second loop inside the first one.
    if (busy_)
        return;
    busy_ = true;
    timer_->stop();
    TUtilMessageHook hook([this](const std::string& text) { Box(text); });
    bool next = true;
    while (next) {
        // Handlers run here may change state_, so it is read only afterwards, in the switch.
        QCoreApplication::processEvents();
        try {
            switch (state_) {
            case -1:
                next = OpenDatabases();
                break;
            case 0:
                next = CheckIdentity();
                break;
            case 1:
                next = CheckReady();
                break;
            case 2:
                next = ImportChanged();
                break;
            case 3:
                next = ExportLinked();
                break;
            case 4:
                next = SignOff();
                break;
            case 99:
                FinishRun(false);
                next = false;
                break;
            case 102:
            case 103:
            case 104:
                next = ErrorState();
                break;
            // Ends the loop for 9999, so nothing runs after the end of the program has been
            // decided.
            default:
                next = false;
                break;
            }
        } catch (const std::exception& e) {
            // The run stops where it failed; a handheld that heard the start still hears that it
            // is over. Either way the run ends with its log: a tray run that idled here would keep
            // every later docking out, and a manual run could not be started again.
            Rapi1Status(e.what());
            Box(e.what(), 0, "Pocksync", true);
            // A failure in clean-up is not sent back to clean-up, which could fail again without
            // end. From 2, 3 or 102 to 104 the run goes on to sign-off; from -1, 0, 1 or a failed
            // sign-off it goes to 99.
            next = state_ != 99 && state_ != 9999;
            if (next)
                state_ = state_ >= 2 && state_ != 4 ? 4 : 99;
        }
    }
    busy_ = false;
}

bool TfrmMain::OpenDatabases() {
    if (!udtraek_->makeConnections(false))
        return false;
    if (!dtm_->openSettingsDatabase()) {
        Box("Fejl: Kan ikke åbne/opgradere kvSettings databasen.\n\rKontakt Ostrelunds helpdesk");
        // Set before EndProgram: at 9999 FinishRun does no more than remove the local copies, so
        // closing the window later does not write the log or show the notices again.
        state_ = 9999;
        EndProgram();
        return false;
    }
    state_ = 0;
    return true;
}

// Waits for the handheld's identity file, reads the GUID and looks it up in PDAID. Exactly one row
// leads to state 1 with the links loaded. Otherwise a tray run refuses the handheld, and a manual
// run asks for a name and then passes through here once more.
bool TfrmMain::CheckIdentity() {
    udtraek_->makeConnections(true);
    TSyncDatabase settings;
    std::string error;
    if (!settings.Open(dtm_->SettingsFile(), error, true, dtm_->LockTimeoutMs))
        throw std::runtime_error("Fejl: Kunne ikke forbinde til Settings databasen - kvSettings.mdb.");
    Rapi1Status("Checker PDA identitet...");
    ShowStatus("Checker PDA identitet...");
    const std::string identFile = Device("mvIdent.txt");
    bool present = false;
    for (int i = 0; i < timing_.IdentityTries && !present; ++i) {
        QThread::msleep(static_cast<unsigned long>(timing_.IdentityPauseMs));
        present = rapi_->CeFileExists(identFile);
    }
    // Looks once more after the last pause, and is the only look when IdentityTries is 0.
    present = present || rapi_->CeFileExists(identFile);
    if (present) {
        Rapi1Status("Hent identitet...");
        std::string guid;
        const int read = rapi_->CeGetSmallFileContent(identFile, guid);
        if (read != 0) {
            Rapi1Status("Fejl ved læsning af GUID: " + std::to_string(read));
            // A tray run that tried on would keep every later docking out.
            if (autoRun_ && ++identityReadFailures_ >= timing_.IdentityTries)
                return RefuseHandheld("PDA'ens identitet i mvIdent.txt kan ikke læses (" +
                                      std::to_string(read) + ").");
            // state_ stays 0, so the next tick repeats the whole identification. A manual run may
            // do so without limit; identityReadFailures_ is counted in tray runs only.
            Wait(timing_.WaitMs);
            return false;
        }
        pdaGuid_ = Cp1252ToUtf8(guid);
        // Measured on the raw bytes, one for each Windows-1252 character: 40 pass and 41 are
        // refused, before the value reaches a log line or the query.
        if (guid.size() > IdentityLength) {
            // No identity, so no answer for the handheld: the run ends with the cause in its log,
            // and a tray run, whose window nobody sees, opens no dialog.
            const std::string refused = "Fejl: mvIdent.txt på PDA er ingen identitet (over " +
                                        std::to_string(IdentityLength) + " tegn)";
            if (autoRun_)
                return RefuseHandheld(refused);
            Box(refused);
            // Goes straight to clean-up, past SignOff, which would tell the handheld that the
            // transfer was carried out.
            state_ = 99;
            return true;
        }
        Rapi1Status("GUID læst: " + pdaGuid_ + ", resultat: 0");
        int rows = 0;
        std::string foundName;
        int32_t foundId = 0;
        {
            // The query fills these buffers by address and the next row overwrites them, hence the
            // copies in foundName and foundId. The block also ends the query before its connection
            // is closed.
            char name[PdaNameLength + 1] = {};
            int32_t id = MissingInt;
            TDynSQL query("PDAID", settings.Connection());
            query.AddColumn("Navn", name, 'C', PdaNameLength);
            query.AddColumn("ID", &id, 'I');
            for (TQueryResult row = settings.Query(
                     query, "SELECT Navn, ID FROM PDAID WHERE PDAID = " + SQLQuote(pdaGuid_), error);
                 row == TQueryResult::Row; row = settings.Next(query, error)) {
                ++rows;
                foundName = Trimmed(name);
                foundId = id;
            }
        }
        // The loop counts the rows instead of stopping at the first, because a GUID stored twice
        // does not tell which handheld is docked.
        if (rows == 1) {
            pdaName_ = foundName;
            pdaId_ = std::to_string(foundId);
            ShowHandheldName(pdaName_);
            state_ = 1;
            // Closed here because GetBedriftsData opens the same database on a connection of its
            // own.
            settings.Close();
            GetBedriftsData();
            return true;
        }
        if (autoRun_)
            return RefuseHandheld(rows == 0 ? "PDA'en med identiteten " + pdaGuid_ + " er ukendt."
                                            : "Flere PDA'er har identiteten " + pdaGuid_ + ".");
    } else if (autoRun_) {
        return RefuseHandheld("PDA'en kan ikke nås, eller den har ingen identitet (mvIdent.txt).");
    }
    return NameHandheld(settings);
}

// Ends a tray run whose handheld cannot be identified; each caller has checked autoRun_. The
// handheld gets its own text in mvDone.txt, and going to 99 rather than 4 keeps SignOff from
// replacing it with the text for a completed transfer.
bool TfrmMain::RefuseHandheld(const std::string& cause) {
    WriteHandheld("mvDone.txt", "Overførsel afbrudt: PDA ukendt");
    Box(cause + " Start Pocksync med /M for at navngive PDA'en.");
    state_ = 99;
    return true;
}

// Asks the user for a name, gives the handheld its GUID and brings PDAID into line with it.
// Reached in manual runs only, since CheckIdentity refuses an unknown handheld in a tray run.
bool TfrmMain::NameHandheld(TSyncDatabase& settings) {
    std::string error;
    std::vector<TIdentityRow> rows;
    {
        char guid[41] = {}, name[PdaNameLength + 1] = {};
        int32_t id = MissingInt;
        TDynSQL query("PDAID", settings.Connection());
        query.AddColumn("ID", &id, 'I');
        query.AddColumn("PDAID", guid, 'C', 40);
        query.AddColumn("Navn", name, 'C', PdaNameLength);
        TQueryResult row = settings.Query(query, "SELECT ID, PDAID, Navn FROM PDAID", error);
        for (; row == TQueryResult::Row; row = settings.Next(query, error))
            rows.push_back({id, Trimmed(guid), Trimmed(name)});
        // Tells the normal end of the rows from a failure: a list cut short would hide names, and
        // the user would enter a known handheld as a new one.
        if (row == TQueryResult::Failed)
            throw std::runtime_error(error);
    }
    TfrmCreateIdentity dialog(isVisible() ? this : nullptr);
    dialog.SetIdentities(std::move(rows));
    if (dialog.exec() != QDialog::Accepted) {
        // close has to come before state_ = 9999: it leads through closeEvent to FinishRun, which
        // writes the log only while state_ is something else.
        close();
        state_ = 9999;
        EndProgram();
        return false;
    }
    pdaName_ = dialog.PdaName;
    // A new name is a new handheld, whatever GUID it carried before.
    pdaGuid_ = dialog.IdentityId == -1 ? NewGuid() : dialog.IdentityGuid;
    // The handheld takes its identity before the settings store it: a handheld that cannot be
    // reached leaves no name behind that a later docking could pick.
    if (!WriteHandheld("mvIdent.txt", pdaGuid_))
        throw std::runtime_error("Fejl: Kan ikke skrive mvIdent.txt på PDA");
    if (dialog.IdentityId == -1) {
        if (!settings.Execute("INSERT INTO PDAID (PDAID, Navn) VALUES (" + SQLQuote(pdaGuid_) + ", " +
                                  SQLQuote(pdaName_) + ")",
                              error))
            throw std::runtime_error(error);
        // The INSERT gives no ID, so the database's own is read back by means of the new GUID, for
        // the editor to open on this handheld.
        int32_t newId = MissingInt;
        {
            TDynSQL query("ID", settings.Connection());
            query.AddColumn("ID", &newId, 'I');
            if (settings.Query(query, "SELECT ID FROM PDAID WHERE PDAID = " + SQLQuote(pdaGuid_), error) !=
                TQueryResult::Row)
                throw std::runtime_error(error);
        }
        // Closed before the editor runs, which is given the same settings file.
        settings.Close();
        // A new handheld carries nothing until it is linked to its properties.
        std::vector<std::string> properties;
        udtraek_->GetEjendomsListe(properties);
        TfrmTermList editor(dtm_->SettingsFile(), std::move(properties), isVisible() ? this : nullptr);
        editor.InitialPdaId = std::to_string(newId);
        editor.exec();
    } else {
        // A known name keeps its row, so the links stored under that ID apply to the handheld
        // again after a reset.
        pdaId_ = std::to_string(dialog.IdentityId);
        if (!settings.Execute("UPDATE PDAID SET PDAID = " + SQLQuote(pdaGuid_) + " WHERE ID = " + pdaId_,
                              error))
            throw std::runtime_error(error);
    }
    settings.Close();
    // state_ is still 0, so the loop calls CheckIdentity again. It now finds the row under the
    // GUID just written, sets pdaId_ for a new handheld too, and loads the links.
    return true;
}

std::string TfrmMain::NewGuid() {
    // Braces and hyphens around the 32 digits make 38 characters, within IdentityLength, so the
    // identity passes the length check when it is read back.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString();
}

// Breaks the name by measured width instead of using word wrap, which would leave a long name
// without blanks uncut. The tooltip holds the name unbroken.
void TfrmMain::ShowHandheldName(const std::string& name) {
    const QString whole = QString::fromStdString(name);
    const QFontMetrics metrics = lblPDAID_->fontMetrics();
    QStringList lines;
    QString line;
    for (const QChar c : whole) {
        // The test for an empty line makes sure that a line takes at least one character, even one
        // wider than the label.
        if (!line.isEmpty() && metrics.horizontalAdvance(line + c) > lblPDAID_->width()) {
            // At the line's last blank where it has one, else where the room ends.
            const qsizetype blank = line.lastIndexOf(' ');
            // If "Peters PDA" has no room for the next character, "Peters" becomes a line and
            // "PDA" moves on to the next. A blank at position 0 does not count, as it would give
            // an empty line.
            if (blank > 0) {
                lines << line.left(blank);
                line = line.mid(blank + 1);
            } else {
                lines << line;
                line.clear();
            }
        }
        line += c;
    }
    lines << line;
    lblPDAID_->setText(lines.join('\n'));
    lblPDAID_->setToolTip(whole);
}

// Loads the properties linked to pdaId_ with their years and norm flag. ImportChanged looks its
// properties up in this list, and ExportLinked walks it in the order of the link rows, so pdaId_
// must be set first.
void TfrmMain::GetBedriftsData() {
    bedrifter_.clear();
    TSyncDatabase settings;
    std::string error;
    if (!settings.Open(dtm_->SettingsFile(), error, false, dtm_->LockTimeoutMs))
        throw std::runtime_error("Fejl: Kunne ikke forbinde til Settings databasen - kvSettings.mdb.");
    char bedrift[9] = {}, norm[2] = {};
    int32_t start = 0, end = 0;
    TDynSQL query("PDABedrift", settings.Connection());
    query.AddColumn("Bedrift", bedrift, 'C', 8);
    query.AddColumn("Startaar", &start, 'I');
    query.AddColumn("Slutaar", &end, 'I');
    query.AddColumn("TvingNormOpd", norm, 'C', 1);
    TQueryResult row = settings.Query(
        query,
        "SELECT Bedrift, Startaar, Slutaar, TvingNormOpd FROM PDABedrift WHERE PDAID_ID = " + pdaId_ +
            " ORDER BY ID",
        error);
    for (; row == TQueryResult::Row; row = settings.Next(query, error)) {
        TBedriftsdata link;
        link.Startaar = start;
        link.Slutaar = end;
        link.IncludeNorm = Trimmed(norm) == "J";
        bedrifter_.emplace_back(Trimmed(bedrift), link);
        Rapi1Status("GetBedriftsData sætter norm til " + Flag(link.IncludeNorm));
    }
    // Without this check a list cut short by an error would look complete, and properties would be
    // missing from the list sent to the handheld.
    if (row == TQueryResult::Failed)
        throw std::runtime_error(error);
    for (const auto& [p, link] : bedrifter_)
        Rapi1Status(p);
    // Logged after the numbers because new lines go on top: in the log this heading then stands
    // above them.
    Rapi1Status("Bedrifter hentet:");
}

bool TfrmMain::CheckReady() {
    ShowStatus("Checker om PDA er klar...");
    if (!rapi_->CeFileExists(Device("mvReady.txt"))) {
        state_ = 1;
        // Polls without a limit; the event loop runs between the looks, so the window stays
        // responsive.
        Wait(timing_.WaitMs);
        return false;
    }
    // Set before the copy and mvStart.txt: if something throws from here on, TimerTimer finds 2
    // and goes to sign-off, so that the handheld hears the end.
    state_ = 2;
    Rapi1Status("PDA har ID:" + pdaId_ + " (" + pdaName_ + ")");
    // Only its being there counts: a larger file is not copied.
    if (rapi_->CeCopyFileFromCe(Device("mvReady.txt"), programFolder_ / "mvReady.txt",
                                HandshakeFileMaxBytes) == -4)
        Rapi1Status("mvReady.txt på PDA er for stor til at blive kopieret");
    WriteHandheld("mvStart.txt", "Start overførsel");
    return true;
}

// Fetches the list of changed properties, then for each usable line fetches the data and imports
// it. One property's failure does not stop the others: it is kept in errorList_ and
// importFailure_, and decides the next state after the loop.
bool TfrmMain::ImportChanged() {
    if (!cbSend_->isChecked() && !autoRun_) {
        state_ = 3;
        return true;
    }
    show();
    errorList_.clear();
    const fs::path local = programFolder_ / "mvChanged.txt";
    std::string bytes;
    const int copied = rapi_->CeCopyFileFromCe(Device("mvChanged.txt"), local, HandshakeFileMaxBytes);
    if (copied == -4)
        throw std::runtime_error("Fejl: mvChanged.txt på PDA er for stor (over " +
                                 std::to_string(HandshakeFileMaxBytes / 1024) + " KB)");
    if (copied != 0 || ReadWholeFile(local, bytes) != 0)
        throw std::runtime_error("Fejl: Kan ikke hente mvChanged.txt fra PDA (" + std::to_string(copied) +
                                 ")");
    const std::vector<std::string> lines = TextLines(bytes);
    // A handheld without changes sends a line saying so, handled below. A file without content is
    // therefore a failure, and 104 ends the run without an export.
    if (lines.empty()) {
        Rapi1Status("Fejl ved udlæsning af ændrede bedrifter (tom fil)");
        ShowStatus("Ingen data at aflæse (fejl)");
        state_ = 104;
        return true;
    }
    if (lines.front() == "<Empty>") {
        WriteHandheld("mvRead.txt", "Ingen data");
        Rapi1Status("Ingen ændrede bedrifter");
        ShowStatus("Ingen data at aflæse");
        state_ = 3;
        return true;
    }
    // A failure of any property stands for the run, whatever the properties after it give: the
    // handheld keeps its change marks only when it hears that not everything was taken in.
    importFailure_ = 0;
    normVersionDiffers_ = false;
    nothingToImport_ = true;
    std::vector<std::string> handled;
    for (std::size_t lineNo = 1; lineNo <= lines.size(); ++lineNo) {
        const std::string& p = lines[lineNo - 1];
        // Counted in characters, not bytes: "Ø1234567" has 8 characters but takes 9 bytes in
        // UTF-8.
        if (static_cast<std::size_t>(QString::fromStdString(p).size()) > PropertyNumberLength) {
            // No property number: the handheld's list was not read whole.
            const std::string refused = "Linje " + std::to_string(lineNo) + " i mvChanged.txt har over " +
                                        std::to_string(PropertyNumberLength) + " tegn";
            Rapi1Status("Fejl: " + refused);
            errorList_.push_back(refused);
            state_ = 103;
            importFailure_ = 103;
            continue;
        }
        if (!UsableProperty(p))
            continue;
        // A property named twice is imported once: its changes are in the field database already.
        if (std::find(handled.begin(), handled.end(), p) != handled.end()) {
            Rapi1Status("Bedrift " + p + " er allerede behandlet i denne overførsel");
            continue;
        }
        // Noted before the outcome is known, so a property that fails is not tried again when it
        // is named a second time.
        handled.push_back(p);
        currentBedrift_ = p;
        auto linked =
            std::find_if(bedrifter_.begin(), bedrifter_.end(), [&](const auto& b) { return b.first == p; });
        if (linked != bedrifter_.end()) {
            includeNorm_ = linked->second.IncludeNorm;
            Rapi1Status("IncludeNorm er sat til bedriftsstatus: " + Flag(includeNorm_));
        } else {
            // A changed property may be missing from the links read earlier; its data is still
            // imported as long as FindLinkPlanNo finds a plan number.
            includeNorm_ = false;
            Rapi1Status("IncludeNorm er sat til nej. Bedriften skal ikke med ud igen.");
        }
        // linkRows_ keeps its own copy of handheld and property, which must be brought up to date
        // before it is asked about this one.
        linkRows_->PdaId = pdaId_;
        linkRows_->PdaName = pdaName_;
        linkRows_->CurrentBedrift = p;
        int32_t planNo = 0;
        if (!linkRows_->FindLinkPlanNo(planNo)) {
            Rapi1Status("PDA er ikke tilknyttet bedrift " + p + "!");
            Box("PDA er ikke tilknyttet bedrift" + p + "!", 0, "Pocksync", true);
        } else {
            Rapi1Status("Henter ændrede dyrkningsdata");
            const int32_t result = GetData();
            if (result != 0) {
                errorList_.push_back(p + ", Transmissionsfejl: " + TransferResultTexts(result).Log);
                Rapi1Status("Ændrede dyrkningsdata hentet (med fejl : " + std::to_string(result) + ")");
                state_ = 103;
                importFailure_ = 103;
            } else {
                Rapi1Status("Ændrede dyrkningsdata hentet");
                if (cbHent_->isChecked() || autoRun_) {
                    state_ = 3;
                    // Cleared for each property, since Box sets it during ImportData: a question
                    // left open for one must not fail the next.
                    questionUnanswered_ = false;
                    const bool imported = ImportData(planNo);
                    // The bridge may report success although its question got the stand-by answer
                    // 2, so the flag turns that success into a failure.
                    if (imported && questionUnanswered_) {
                        errorList_.push_back(
                            p + ", Transmissionsfejl: pdabridge stillede et spørgsmål, som ingen "
                                "kunne besvare");
                        state_ = 102;
                        NoteFailedImport();
                    } else if (imported) {
                        if (bridge_->PdaResult == -1)
                            Rapi1Status("Ændrede dyrkningsdata indlæst til Korvane");
                        Rapi1Status("Import giver IncludeNorm=" + Flag(includeNorm_));
                        if (linked != bedrifter_.end())
                            linked->second.IncludeNorm = includeNorm_;
                    } else {
                        errorList_.push_back(p + ", Transmissionsfejl: " + bridge_->PdaMsg);
                        Rapi1Status("Fejl under import af data.");
                        state_ = 102;
                        NoteFailedImport();
                    }
                }
            }
        }
        linkRows_->CheckPropertyLink(p);
    }
    // state_ reflects the property handled last. If the first fails with 102 and the second
    // succeeds, state_ is 3 here and has to become 102 again.
    if (importFailure_ != 0)
        state_ = importFailure_;
    // Must come before the step from 2 to 3: state_ is still 2 when nothing failed but nothing was
    // imported either, and the handheld must then not hear that its data was taken in.
    WriteHandheld("mvRead.txt", state_ == 3 ? "Data indlæst" : "Data indlæst med fejl");
    if (state_ == 2)
        state_ = 3;
    return true;
}

// Records why an import failed, for ErrorState to choose between a message and an export. Has to
// be called before the next property replaces the bridge's result.
void TfrmMain::NoteFailedImport() {
    // The working copy is the one of this import only until the next property's import.
    bool nothing = false;
    try {
        nothing = linkRows_->SyncTableEmpty();
    } catch (const std::exception& e) {
        // No working copy: pdabridge never got as far as reading the handheld's changes.
        Rapi1Status(e.what());
    }
    // Stays true only while each failed import had an empty table. One with changes in it, or one
    // that cannot be read, makes it false, and ErrorState then does not export over those changes.
    nothingToImport_ = nothingToImport_ && nothing;
    const int32_t r = bridge_->PdaResult;
    normVersionDiffers_ = normVersionDiffers_ || (r >= 850400 && r <= 850403);
    // A fetch that failed weighs more: its changes never reached any working copy.
    if (importFailure_ == 0)
        importFailure_ = 102;
}

// Copies the handheld's tables into the property's Pocksync.mdb, the working copy for the import.
// Returns 0 on success, else the transfer's code, which has been logged and shown by then.
int32_t TfrmMain::GetData() {
    const fs::path desktop = ZuziFile("Pocksync.mdb");
    const std::string device = Device(currentBedrift_ + ".cdb");
    ShowStatus("Henter data...");
    Rapi1Status("Henter " + desktop.string() + " fra PDA " + device);
    // Lets the window draw the new status before the transfer takes over the thread.
    QCoreApplication::processEvents();
    progress_->setValue(0);
    distraction_->show();
    int32_t result = rapi_->DeviceToDesktop(desktop, FromHandheldTables, false, -1, device);
    // This one code gets a second attempt after the connection is taken down; other failures are
    // returned at once. The code is negative as int32_t, hence the unsigned comparison.
    if (static_cast<uint32_t>(result) == 0x80040E19u) {
        rapi_->RapiUninit();
        result = rapi_->DeviceToDesktop(desktop, FromHandheldTables, false, -1, device);
    }
    distraction_->hide();
    ShowTransferResult(result);
    return result;
}

bool TfrmMain::ImportData(int32_t planNo) {
    bridge_->LoadPdabridge(dtm_->Markdir());
    ShowStatus("Checker normversioner");
    // The 1 is passed when norms are to be made, here and in ExportData, and the 4 when they are
    // not: an import runs with 6, or with 3 when includeNorm_ is set.
    int32_t flags = 2 + 4;
    if (includeNorm_) {
        Rapi1Status("IncludeNorm er sat, så dan normer");
        flags = 2 + 1;
    }
    ShowStatus("Importerer data fra PDA i Kv");
    const int32_t r = bridge_->RunPDAtoMark("PD1", currentBedrift_, flags, planNo);
    bridge_->UnloadPdabridge();
    // Changed norms are no failure: the import counts as done, and includeNorm_ carries the news
    // back to ImportChanged, which stores it in the property's link.
    if (r >= PDA_NORMS_CHANGED_FIRST && r <= PDA_NORMS_CHANGED_LAST) {
        Rapi1Status("DLL rapporterer normer ændrede");
        includeNorm_ = true;
        return true;
    }
    if (r == PDA_OK)
        return true;
    Rapi1Status("DLL rapporterer anden fejl end normer ændrede");
    return false;
}

// Builds the files to send for currentBedrift_. Returns true on failure, the reverse of ImportData
// and the same sense as ExtractEjendom. The years and includeNorm_ must have been set for this
// property by ExportLinked.
bool TfrmMain::ExportData() {
    ShowStatus("Eksporterer data til PDA fra Kv");
    Rapi1Status("ExportData til \"" + currentBedrift_ + "\"");
    if (includeNorm_) {
        Rapi1Status("ExportData har IncludeNorm True, eksporter normer");
        ShowStatus("Normer skal eksporteres");
        if (bridge_->LoadPdabridge(dtm_->Markdir())) {
            Rapi1Status("Bed PDABRIDGE lave XML (ExportData)");
            const int32_t r = bridge_->RunPDAtoMark("PD1", currentBedrift_, 1, -1);
            bridge_->UnloadPdabridge();
            Rapi1Status("PDABRIDGE stoppet og unloaded igen");
            // Without a fresh Lnorm.xml the norms would come from another property's run.
            if (r != -1)
                return true;
        }
    }
    return udtraek_->ExtractEjendom(currentBedrift_, startYear_, endYear_, includeNorm_);
}

// Sends the field plan and then, where needed, the norms. Returns 0 when what was sent arrived and
// 1 otherwise; the norms are not tried after a failed field plan.
int TfrmMain::SendData() {
    int result = 0;
    const std::string device = Device(currentBedrift_ + ".cdb");
    // Deleted before the send, so that a failed transfer does not leave an older plan that could
    // pass for the new one.
    rapi_->CeFileDelete(device);
    const fs::path fieldPlan = ZuziFile("kvMarkPDA.mdb");
    Rapi1Status("Sender " + fieldPlan.string() + " til PDA " + device);
    ShowStatus("Sender data...");
    QCoreApplication::processEvents();
    progress_->setValue(0);
    distraction_->show();
    const int32_t sent = rapi_->DesktopToDevice(fieldPlan, FieldPlanTables, false, -1, device);
    distraction_->hide();
    ShowTransferResult(sent);
    if (sent != 0) {
        result = 1;
    } else {
        KillPoint("pocksync-sendt");
        // Done only once the handheld has the new plan; after a failed send the rows stay as they
        // were.
        linkRows_->ForgetHandheldIdentities(currentBedrift_);
    }
    const std::string normDevice = Device("Norm" + currentBedrift_ + ".cdb");
    // A handheld without the norm file gets it even when the caller did not ask for norms.
    if (!rapi_->CeFileExists(normDevice)) {
        Rapi1Status("SendData finder at normfil for " + currentBedrift_ +
                    " ikke findes og tvinger send af normer");
        includeNorm_ = true;
    }
    if (includeNorm_ && sent == 0) {
        Rapi1Status("Send normdata til PDA");
        rapi_->CeFileDelete(normDevice);
        ShowStatus("Sender normdata...");
        const fs::path norms = ZuziFile("PDANorm.mdb");
        Rapi1Status("Sender " + norms.string() + " til PDA " + normDevice);
        distraction_->show();
        const int32_t normResult = rapi_->DesktopToDevice(norms, NormTables, false, -1, normDevice);
        distraction_->hide();
        // The forced norm update is switched off only after the norms have arrived, so a failed
        // send leaves the request standing for a later run.
        if (normResult == 0) {
            TSyncDatabase settings;
            std::string error;
            if (!settings.Open(dtm_->SettingsFile(), error, true, dtm_->LockTimeoutMs))
                throw std::runtime_error(
                    "Fejl: Kunne ikke forbinde til Settings databasen - kvSettings.mdb.");
            const std::string where =
                " WHERE PDAID_ID = " + pdaId_ + " AND Bedrift = " + SQLQuote(currentBedrift_);
            int32_t count = 0;
            TDynSQL query("Antal", settings.Connection());
            query.AddColumn("Antal", &count, 'I');
            // The UPDATE is part of the condition: it runs when exactly one link row matches, and
            // only its failure throws. With no row or several, the flag is left as it is.
            if (settings.Query(query, "SELECT COUNT(*) AS Antal FROM PDABedrift" + where, error) ==
                    TQueryResult::Row &&
                count == 1 && !settings.Execute("UPDATE PDABedrift SET TvingNormOpd = 'N'" + where, error))
                throw std::runtime_error(error);
        }
        ShowTransferResult(normResult);
        if (normResult != 0)
            result = 1;
    }
    return result;
}

void TfrmMain::ShowTransferResult(int32_t code) {
    const TTransferTexts texts = TransferResultTexts(code);
    Rapi1Status(texts.Log);
    ShowStatus(texts.Status);
}

// Builds and sends each linked property that needs it, then tells the handheld which properties
// belong to it. An extract that fails costs only its own property, while an exception from another
// step ends the loop.
bool TfrmMain::ExportLinked() {
    show();
    if (!cbSend_->isChecked() && !autoRun_) {
        state_ = 4;
        return true;
    }
    bool failedPass = false;
    std::string failure;
    if (bedrifter_.empty()) {
        Rapi1Status("Der skal ikke dannes data til PDA");
        WriteHandheld("mvWrite.txt", "Data slettet");
    } else {
        try {
            for (auto& [p, link] : bedrifter_) {
                currentBedrift_ = p;
                bool sendData = false, sendNorms = false;
                if (!dtm_->decidePropertySend(p, pdaId_, *rapi_, sendData, sendNorms))
                    continue;
                // The decision made for this property replaces whatever the import or the property
                // before left in includeNorm_.
                includeNorm_ = sendNorms;
                if (!sendData && !sendNorms)
                    continue;
                Rapi1Status("Udtræk dyrkningsdata for " + p + " til PDA");
                ShowStatus("Udtrækker data for " + p);
                startYear_ = link.Startaar;
                endYear_ = link.Slutaar;
                // The same context as in the import; without it UpdateLinkRows would work with the
                // property handled last.
                linkRows_->PdaId = pdaId_;
                linkRows_->PdaName = pdaName_;
                linkRows_->CurrentBedrift = p;
                linkRows_->UpdateLinkRows(p);
                // Starts as true, so that an exception in ExportData counts as a failed export.
                bool exportFailed = true;
                try {
                    exportFailed = ExportData();
                } catch (const std::exception& e) {
                    // A property whose extract cannot be built is not sent; the others still are.
                    Rapi1Status(e.what());
                }
                if (exportFailed) {
                    Rapi1Status("Fejl ved eksport af bedrift " + p);
                    // 3 means not built and 4 built but not sent; both lead to state 104 below. 1
                    // stands while the send runs, and 2 means sent.
                    link.SendStatus = 3;
                    continue;
                }
                link.SendStatus = 1;
                if (SendData() != 0) {
                    Rapi1Status("Dyrkningsdata sendt (med fejl!)");
                    ShowStatus("Overførsel fuldført (med fejl!)");
                    link.SendStatus = 4;
                } else {
                    Rapi1Status("Dyrkningsdata sendt");
                    ShowStatus("Overførsel fuldført");
                    link.SendStatus = 2;
                }
            }
            WriteHandheld("mvWrite.txt", "Data udlæst");
        } catch (const std::exception& e) {
            // Held back until the list of properties has been written and bedrifter_ cleared, then
            // thrown again at the end.
            failedPass = true;
            failure = e.what();
        }
    }
    // Set before the loop below, which raises it to 104 for a property that failed.
    state_ = 4;
    if (bedrifter_.empty()) {
        WriteHandheld("mvBedrifter.txt", "");
    } else {
        std::vector<std::string> numbers;
        for (const auto& [p, link] : bedrifter_) {
            // Goes in whatever its send status: the list names the linked properties, not those
            // sent in this run.
            numbers.push_back(p);
            if (link.SendStatus == 3 || link.SendStatus == 4)
                state_ = 104;
        }
        // Sorted as text, so "10" comes before "9"; bedrifter_ itself is in the order of the link
        // rows.
        std::sort(numbers.begin(), numbers.end());
        std::string text;
        for (const std::string& p : numbers)
            text += Utf8ToCp1252(p) + "\r\n";
        const fs::path local = programFolder_ / "mvBedrifter.txt";
        ReplaceFileContents(local, text);
        rapi_->CeCopyFileToCe(local, Device("mvBedrifter.txt"));
    }
    bedrifter_.clear();
    if (failedPass)
        throw std::runtime_error(failure);
    return true;
}

// Turns a failure state into one message and picks the way on. Sign-off is the default, so the
// handheld still hears that the run is over.
bool TfrmMain::ErrorState() {
    // Kept because state_ is given its next value before the cause is looked at.
    const int failed = state_;
    state_ = 4;
    if (failed == 104) {
        Box("Det lykkedes ikke at sende nye Korvane data til Marvik");
        return true;
    }
    std::string heading;
    if (failed == 102) {
        // Only failed imports with empty tables come here, so an export overwrites no changes. 103
        // is left out, because data that was never fetched may hold some.
        if (nothingToImport_) {
            Rapi1Status("Intet at importere, eksporterer nye data ubetinget.");
            state_ = 3;
            return true;
        }
        heading = normVersionDiffers_ ? "PDA normversionen afviger fra Korvane."
                                      : "Data fra PDA kunne ikke indlæses.";
    } else {
        heading = "Registreringsdata kunne ikke læses fra PDA.";
    }
    std::string text = heading + " Følgende bedrifter blev ikke indlæst:\n\r";
    for (const std::string& entry : errorList_)
        text += entry + "\n\r";
    text += "Overførslen afbrydes nu. Prøv igen. Hvis overførslen stadig fejler, kontakt Ostrelund";
    Box(text);
    return true;
}

bool TfrmMain::SignOff() {
    ShowStatus("Afslutter overførslen");
    WriteHandheld("mvDone.txt", "Overførsel udført");
    state_ = 99;
    return true;
}

// Cleans up and writes the log, at the end of a run or when the window closes. With fromClose set,
// no box opens and RunFinished is not emitted.
void TfrmMain::FinishRun(bool fromClose) {
    for (const char* file : LocalCopies)
        fs::remove(programFolder_ / file);
    // The log was dealt with when the run ended, so a close after that adds nothing.
    if (state_ == 9999)
        return;
    Rapi1Status("Opdatering færdig");
    std::string error;
    // The lines written leave the list, so that the next manual run, or a close in the middle of
    // this one, adds only its own; lines that could not be written wait for the next try.
    if (WriteRunLog(programFolder_ / "log.txt", memoLines_, error)) {
        memoLines_.clear();
    } else {
        Rapi1Status(error);
        // The tray run's window is never shown: the user hears of it in a box, unless the
        // session is ending.
        if (autoRun_ && !fromClose)
            Box(error, 0, "Pocksync", true);
    }
    btnDoIt_->setEnabled(true);
    if (autoRun_) {
        // Set before EndProgram, whose notices can let other events in: a close during them then
        // stops at the check above.
        state_ = 9999;
        timer_->stop();
        if (!fromClose)
            EndProgram();
    } else {
        // Back to idle, which together with the enabled button allows another manual run in the
        // same window.
        state_ = 0;
    }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    FinishRun(true);
    QWidget::closeEvent(event);
}

} // namespace kv::pocksync
