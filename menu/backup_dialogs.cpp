// The backup and restore dialogs.
#include "menu/backup_dialogs.h"

#include <QApplication>
#include <QFileDialog>

#include <optional>

#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/hourglass.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_edit_text.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_progress_bar.h"
#include "framework/core/suite_config.h"
#include "framework/core/temp_folder.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"
#include "menu/backup_messages.h"
#include "menu/menu_database_backup.h"
#include "platform/delphi_format.h"
#include "platform/free_space.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace fs = std::filesystem;

namespace {

// The menu's dialogs close with 1 when something was done and 5 when not.
constexpr int Done = mrOk;
// The Cancel button carries this result too, so a caller cannot tell a cancelled dialog from a
// failed run by the result alone.
constexpr int NotDone = mrIgnore;

// The text must be UTF-8, which is what fromStdString expects.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The backup writes and the restore looks up the archives under this name, so both go through
// here: ejendom becomes ejendom.zip. The index must lie within BackupFolderNames, as it is not
// checked.
std::string FolderArchiveName(int index) {
    return std::string(BackupFolderNames[static_cast<std::size_t>(index)]) + ".zip";
}

// The archive names the outer archive may hold, the five folders' and the copy of a menu
// database on a server; nothing else is taken from it.
std::vector<std::string> ArchiveNames() {
    std::vector<std::string> names;
    for (int i = 0; i < static_cast<int>(BackupFolderNames.size()); ++i)
        names.push_back(FolderArchiveName(i));
    // The list is the same whether or not a given backup holds the server's copy; the restore asks
    // for each archive with fs::exists after the extraction.
    names.emplace_back(ServerCopyArchiveName);
    return names;
}

// The staged copy of the menu database file when a staged folder holds one.
std::optional<fs::path> StagedMenuDatabase(const std::vector<TStagedFolder>& staged, const fs::path& file) {
    // The calls with an error code do not throw; a path that cannot be resolved comes back empty
    // instead.
    std::error_code ec;
    // Both paths are resolved the same way before they are compared, or a link in one of them
    // would hide that the file lies in the folder. The weak form also accepts a path whose last
    // parts do not exist yet.
    const fs::path live = fs::weakly_canonical(file, ec);
    for (const TStagedFolder& folder : staged) {
        // With the file /base/admin/m.mdb, the destination /base/admin gives m.mdb, while
        // /base/bruger gives ../admin/m.mdb, whose first part shows that the file lies outside it.
        const fs::path relative = live.lexically_relative(fs::weakly_canonical(folder.destination, ec));
        // The test for empty must come first, as the first part of an empty path cannot be read.
        if (relative.empty() || *relative.begin() == "..")
            continue;
        // A folder that covers the file but whose backup lacks it does not end the search.
        if (fs::exists(folder.staging / relative, ec))
            return folder.staging / relative;
    }
    return std::nullopt;
}

// A field holding only blanks becomes empty, and the callers then treat it as not filled in.
std::string Trimmed(const TKvFreeText* field) {
    return field->text().trimmed().toStdString();
}

// The normal cursor while a box is open over the wait cursor.
class TDefaultCursor {
public:
    // Qt keeps override cursors on a stack. The arrow is pushed only when a wait cursor is already
    // there, and active_ remembers it, so the destructor takes off exactly what was put on and the
    // wait cursor returns.
    TDefaultCursor() : active_(QApplication::overrideCursor() != nullptr) {
        if (active_)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~TDefaultCursor() {
        if (active_)
            QApplication::restoreOverrideCursor();
    }
    // A copy would restore a second time and take the wait cursor off too early.
    TDefaultCursor(const TDefaultCursor&) = delete;
    TDefaultCursor& operator=(const TDefaultCursor&) = delete;

private:
    bool active_;
};

} // namespace

// Builds what both dialogs share. Only the names, the caption and the work behind Ok differ. The
// connections are closed as the last step here and opened again in the destructor, so they stay
// closed as long as the dialog exists.
TBackupDialog::TBackupDialog(QWidget* owner, TBackupConnections connections, const char* name,
                             const char* caption, const char* fieldName, const char* browseName)
    : TKvModalPopupDialog(owner), connections_(std::move(connections)) {
    setObjectName(name);
    setWindowTitle(Q(caption));
    setFixedSize(420, 150);
    placement_ = new TKvLabel(this);
    placement_->setObjectName("lblPlacering");
    placement_->SetCaption(QStringLiteral("Placering:"));
    placement_->setGeometry(10, 14, 80, 17);
    folder_ = new TKvFreeText(this);
    folder_->setObjectName(fieldName);
    folder_->SetMaxNumberChar(255);
    folder_->setMaxLength(255);
    folder_->setGeometry(90, 10, 220, 22);
    folder_->setText(Q(HomeFolder().string()));
    placement_->SetFocusControl(folder_);
    browse_ = new TKvButton(this);
    browse_->setObjectName(browseName);
    browse_->SetCaption(QStringLiteral("Gennemse..."));
    browse_->setGeometry(320, 10, 90, 23);
    browse_->OnClick = [this](QObject*) {
        // An empty answer means the choice was cancelled, and the path already in the field is
        // kept.
        const QString chosen = QFileDialog::getExistingDirectory(this, {}, folder_->text());
        if (!chosen.isEmpty())
            folder_->setText(chosen);
    };
    share_ = new TKvLabel(this);
    share_->setObjectName("lblUdfoert");
    share_->SetCaption(QStringLiteral("Udført andel"));
    share_->setGeometry(10, 50, 80, 17);
    progress_ = new TKvProgressBar(this);
    progress_->setObjectName("progress");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setGeometry(90, 48, 320, 20);
    ok_ = new TKvButton(this);
    ok_->setObjectName("btnOK");
    ok_->SetCaption(QStringLiteral("Ok"));
    ok_->SetDefault(true);
    ok_->setGeometry(150, 112, 80, 25);
    // Calls the OK handler of the dialog at hand; each of the two classes below brings its own.
    ok_->OnClick = [this](QObject*) { btnOKClick(); };
    cancel_ = new TKvButton(this);
    cancel_->setObjectName("btnLuk");
    cancel_->SetCaption(QStringLiteral("Annullér"));
    cancel_->SetCancel(true);
    cancel_->SetModalResult(NotDone);
    cancel_->setGeometry(240, 112, 80, 25);
    help_ = new TKvButton(this);
    help_->setObjectName("btnHjaelp");
    help_->SetCaption(QStringLiteral("&Hjælp"));
    help_->setGeometry(330, 112, 80, 25);
    help_->OnClick = [this](QObject*) { ShowHelp(); };
    for (QWidget* w : std::initializer_list<QWidget*>{placement_, folder_, browse_, share_, progress_, ok_,
                                                      cancel_, help_})
        w->setVisible(true);
    // The files of the five folders may be read or replaced only while nothing holds them open.
    if (connections_.close)
        connections_.close();
}

// Runs however the dialog was left, so the connections come back after a cancelled or failed run
// too. Either function may be unset.
TBackupDialog::~TBackupDialog() {
    if (connections_.reopen)
        connections_.reopen();
}

void TBackupDialog::SetProgress(int value) {
    progress_->setValue(value);
    // Keeps the largest value shown, even when the bar is later set back to 0.
    highest_ = std::max(highest_, value);
    // The work runs inside the click handler on the GUI thread; without this the bar would not be
    // repainted until it was over.
    QCoreApplication::processEvents();
}

// Makes the callbacks for the archive functions. They read counter_ and zipFile_ at the moment
// they are called, so btnOKClick must set both before it starts on the next archive.
TZipEvents TBackupDialog::Events(int divisor) {
    TZipEvents events;
    events.progress = [this, divisor](int percent) {
        // counter_ is the number of the current archive from 1, and the divisor the number of
        // equal shares. With 7 shares, archive 2 at 50 per cent gives (200 + 50 - 100) / 7 = 21. A
        // counter_ of 0 would give a negative value.
        SetProgress((counter_ * 100 + percent - 100) / divisor);
    };
    events.error = [this](TZipSide side, int code, const std::string& detail) {
        ReportError(side, code, detail);
    };
    events.overwriteNewer = [this](const std::string& file) {
        // Only a clear Yes overwrites; closing the box in another way keeps the newer file.
        return AskWithDefaultCursor(
                   Format(Translate("¤0 Filen %0:s er ændret siden sikkerhedkopien blev taget. Skal "
                                    "filen overskrives?"),
                          {file})) == mrYes;
    };
    return events;
}

void TBackupDialog::ReportError(TZipSide side, int code, const std::string& detail) {
    const std::string text = ZipErrorMessage(side, code, zipFile_.string(), detail);
    // An empty message means there is nothing to show for this code, and no box opens.
    if (!text.empty())
        ErrorWithDefaultCursor(text);
}

int TBackupDialog::AskWithDefaultCursor(const std::string& text) {
    // Must live until the box has been answered, hence a named object and not a temporary.
    TDefaultCursor cursor;
    return KvQuestion(text);
}

void TBackupDialog::ErrorWithDefaultCursor(const std::string& text) {
    TDefaultCursor cursor;
    KvError(text);
}

std::string TBackupDialog::Comment() const {
    // Also goes into the size estimate for the outer archive, so the text estimated and the text
    // written must be the same.
    return Translate("¤1 Sikkerhedskopi - Korvane 3.0");
}

TSikUd_ME_udlaes::TSikUd_ME_udlaes(QWidget* owner, TBackupConnections connections)
    : TBackupDialog(owner, std::move(connections), "SikUd_ME_udlaes", "Sikkerhedskopi udlæsning",
                    "ftUdlaesTil", "btnEksportsti") {}

// Adds up the folders and asks first, then zips each folder into a private temporary folder,
// stores those archives in one outer archive at the chosen place and reads that back. From the
// first archive on, ok carries the outcome: once it is false the remaining steps are skipped, and
// the error has already been shown where it arose.
void TSikUd_ME_udlaes::btnOKClick() {
    const std::string target = Trimmed(FolderField());
    if (target.empty() || !DirectoryExists(target)) {
        KvWarning(Translate("¤1 Der skal angives en sti til sikkerhedskopien."));
        // No result keeps the dialog open, so the path can be corrected.
        SetModalResult(mrNone);
        FolderField()->setFocus();
        return;
    }
    SetProgress(0);
    // Set before the work begins, so that each early return below counts as not done. Only the end
    // of a successful run changes it.
    SetModalResult(NotDone);
    TSuiteConfig& config = SuiteConfig();
    uint64_t total = 0;
    std::vector<uint64_t> sizes;
    bool configured = false;
    try {
        for (int i = 0; i < static_cast<int>(BackupFolderNames.size()); ++i) {
            // Kept apart from the total, so that no configured folder and only empty folders get
            // messages of their own.
            configured = configured || !config.GetBackupFolder(i).empty();
            // emplace_back returns the element just added, so one call both keeps the folder's
            // size under its index and adds it to the total.
            total += sizes.emplace_back(BackupFolderSize(i));
        }
    } catch (const Exception& e) {
        // FolderSize raises when a configured path is not a folder. Nothing has been written yet,
        // so leaving here needs no cleaning up.
        KvError(e.Message());
        return;
    }
    // A backup that would hold nothing is no backup.
    if (!configured) {
        KvError(
            Translate("¤0 Der er ingen mapper at tage sikkerhedskopi af: afsnittet [SIKKERHEDSKOPIERING] i "
                      "CONFIG.INI angiver ingen af mapperne admin, arbejd, bruger, ejendom og normer."));
        return;
    }
    if (total == 0) {
        KvError(Translate("¤0 Der er ingen filer at tage sikkerhedskopi af: mapperne i afsnittet "
                          "[SIKKERHEDSKOPIERING] i CONFIG.INI er tomme eller findes ikke."));
        return;
    }
    if (KvQuestion(Format(Translate("¤1 Ønsker du at tage en sikkerhedskopi af i alt %0:s bytes?"),
                          {std::to_string(total)})) != mrYes)
        return;
    // The total is the size before compression, so too little space is a risk and not a certainty:
    // the user may go on. When the free space cannot be found out, nothing is asked.
    const std::optional<TFreeSpace> space = FreeSpaceOf(GetTempFolder());
    if (space && space->bytes < total &&
        KvQuestion(
            Translate("¤0 Der er en risiko for, at der ikke er nok plads til at danne midlertidige filer ved "
                      "sikkerhedskopieringen. Derfor kan sikkerhedskopieringen måske ikke fuldføres. Skal "
                      "sikkerhedskopieringen udlæses?")) != mrYes)
        return;
    // An empty file path stands for a menu database on a server, whose tables no folder's archive
    // would contain.
    const bool onServer = MenuDatabaseFile().empty();
    bool ok = true;
    {
        // The block ends before the final message, so by then the wait cursor is gone and the
        // temporary folder with the inner archives removed.
        THourglass hourglass;
        TPrivateTempFolder temporary;
        const TZipEvents events = Events(7);
        if (temporary.Path().empty()) {
            ReportError(TZipSide::Zip, ZipErrorTemporaryFile, {});
            ok = false;
        }
        counter_ = 0;
        std::vector<fs::path> archives;
        for (int i = 0; ok && i < static_cast<int>(sizes.size()); ++i) {
            if (sizes[static_cast<std::size_t>(i)] < 1)
                continue; // an empty or unconfigured folder gets no archive
            // Counts the archives made, not the folder's index: if only the folders 1 and 4 hold
            // files, they get the numbers 1 and 2.
            ++counter_;
            zipFile_ = temporary.Path() / FolderArchiveName(i);
            ok = ZipFolder(ResolvePath(config.GetBackupFolder(i)), zipFile_, Comment(), events);
            archives.push_back(zipFile_);
        }
        // A menu database on a server goes into the backup as a copy of its tables.
        if (ok && onServer) {
            // A folder of its own, so that ZipFolder takes the copy alone and not the archives
            // lying beside it.
            const fs::path folder = temporary.Path() / "server";
            std::string error;
            fs::create_directories(folder);
            ok = CopyServerMenuDatabase(folder / ServerCopyFileName, error);
            if (!ok)
                ErrorWithDefaultCursor(Translate("¤0 Menudatabasen på serveren kan ikke tages med i "
                                                 "sikkerhedskopien:") +
                                       "\r\n" + error);
            // counter_ still stands at the last folder, so progress from this extra archive would
            // run the bar through that folder's share a second time.
            TZipEvents quiet = events;
            quiet.progress = nullptr;
            zipFile_ = temporary.Path() / ServerCopyArchiveName;
            // Skipped when the copy failed, as the folder would then hold no complete database.
            ok = ok && ZipFolder(folder, zipFile_, Comment(), quiet);
            archives.push_back(zipFile_);
        }
        // What the backup needs on its own disk is known once the archives it stores are made.
        if (ok) {
            // Stored archives do not shrink, so their sizes plus headers give a real upper limit,
            // which the sizes of the folders could not.
            const std::optional<TSpaceShortfall> shortfall =
                FirstShortOfSpace({{ResolvePath(target), StoredArchiveBound(archives, Comment())}});
            if (shortfall) {
                ErrorWithDefaultCursor(Translate("¤0 Sikkerhedskopien kan ikke udlæses.") + " " +
                                       ShortOfSpaceText(*shortfall));
                ok = false;
            }
        }
        if (ok) {
            // The outer archive takes the sixth share however many folders were zipped: the bar
            // goes from 500 / 7 = 71 to 600 / 7 = 85, and the rest is filled after the reading
            // back.
            counter_ = 6;
            zipFile_ = ResolvePath(target) / BackupFileName();
            ok = ZipFiles(archives, zipFile_, Comment(), events);
            // Success is said only of an archive that is there and reads back whole.
            std::vector<std::string> names;
            for (const fs::path& archive : archives)
                names.push_back(archive.filename().string());
            // The outer archive must hold exactly these names, so they are taken from the very
            // list that was handed to ZipFiles.
            ok = ok && ReadBackArchive(zipFile_, names, events);
            SetProgress(100);
        }
    }
    if (ok) {
        KvInformation(Translate("¤1 Sikkerhedskopien er udlæst.") +
                      (onServer ? " " + Translate("¤0 Den holder også en kopi af menudatabasen på serveren.")
                                : std::string()));
        SetProgress(0);
        SetModalResult(Done);
    }
}

TSikInd_ME_indlaes::TSikInd_ME_indlaes(QWidget* owner, TBackupConnections connections)
    : TBackupDialog(owner, std::move(connections), "SikInd_ME_indlaes", "Sikkerhedskopi indlæsning",
                    "ftIndlaesFra", "btnImportsti") {}

// Unpacks the outer archive, then each folder's archive, into a private temporary folder. The
// staged menu database is adjusted there, then the folders are placed together, and the server's
// tables are committed last. Up to the placing, a failure leaves the configured folders as they
// were.
void TSikInd_ME_indlaes::btnOKClick() {
    const std::string source = Trimmed(FolderField());
    if (source.empty() || !DirectoryExists(source)) {
        KvWarning(Translate("¤1 Der skal vælges et drev, hvorfra sikkerhedskopien hentes."));
        SetModalResult(mrNone);
        FolderField()->setFocus();
        return;
    }
    SetProgress(0);
    // The same file name the backup wrote; it is also the name an error message gives until the
    // next archive is set.
    zipFile_ = ResolvePath(source) / BackupFileName();
    // On so small a disk the user is told to insert it before the archive is opened.
    if (IsSmallOrRemovableDrive(ResolvePath(source)))
        KvInformation(Translate("¤0 Indsæt sikkerhedskopien (sidste diskette, hvis der er flere)."));
    // Starts as false, so a temporary folder that could not be made ends in the message of an
    // interrupted restore.
    bool restored = false;
    std::string note;
    {
        THourglass hourglass;
        TPrivateTempFolder temporary;
        const TZipEvents events = Events(6);
        if (temporary.Path().empty()) {
            ReportError(TZipSide::Unzip, UnzipErrorFileNotCreated, GetTempFolder());
        } else {
            // The outer archive runs as number 1 of 6, up to 100 / 6 = 16. Then the counter goes
            // back to 0, so the first folder starts as number 1 again and a fifth would end at 500
            // / 6 = 83.
            counter_ = 1;
            restored = ExtractArchive(zipFile_, temporary.Path(), ArchiveNames(), events);
            counter_ = 0;
        }
        // Every folder is extracted and checked in the private folder first; the base changes only
        // once all are whole, and then all at once.
        TSuiteConfig& config = SuiteConfig();
        std::vector<TStagedFolder> staged;
        for (int i = 0; restored && i < static_cast<int>(BackupFolderNames.size()); ++i) {
            const fs::path archive = temporary.Path() / FolderArchiveName(i);
            if (!fs::exists(archive))
                continue; // the folder was empty or not configured when the backup was made
            const std::string folder = config.GetBackupFolder(i);
            // The backup holds files for a folder that has no place here. The whole restore stops
            // rather than leave them out silently.
            if (folder.empty()) {
                ErrorWithDefaultCursor(
                    Format(Translate("¤0 Der opstod en fejl i et underliggende modul til "
                                     "sikkerhedskopieringen. Beskrivelsen er fejlen er følgende: "
                                     "%0:s"),
                           {"[SIKKERHEDSKOPIERING] " + std::string(BackupFolderNames[i]) +
                            " er ikke angivet i CONFIG.INI"}));
                restored = false;
                break;
            }
            ++counter_;
            zipFile_ = archive;
            // Kept below a folder of its own, so that unpacked files cannot mix with the archives
            // they come from.
            const fs::path staging =
                temporary.Path() / "udpakket" / BackupFolderNames[static_cast<std::size_t>(i)];
            restored = ExtractArchive(archive, staging, std::nullopt, events);
            // The destination is only noted here. The newer-file question therefore comes in
            // PlaceStagedFolders, as the fresh staging folder has no files to compare with.
            staged.push_back({staging, ResolvePath(folder)});
        }
        // The menu database: the server's from its copy, a file's as its folder brings it back;
        // the lock rows are those of now either way.
        const fs::path menuFile = MenuDatabaseFile();
        const fs::path serverArchive = temporary.Path() / ServerCopyArchiveName;
        // Lives outside the branch below because loading and committing are two steps, with the
        // placing of the folders between them.
        TServerMenuDatabaseRestore server;
        bool loadServer = false;
        std::string error;
        if (restored && fs::exists(serverArchive)) {
            if (menuFile.empty()) {
                const fs::path folder = temporary.Path() / "udpakket" / "server";
                zipFile_ = serverArchive;
                // The copy is loaded only when its archive was extracted without error, and only
                // the one expected file is taken from it.
                restored = ExtractArchive(serverArchive, folder, std::vector<std::string>{ServerCopyFileName},
                                          events) &&
                           server.Load(folder / ServerCopyFileName, error);
                loadServer = true;
            } else {
                // The folders are still restored; the note is added to the success message so the
                // user learns what was left out.
                note = Translate("¤0 Sikkerhedskopien er taget, mens menudatabasen lå på en server. Den "
                                 "kopi af menudatabasen er ikke lagt ind her, hvor menudatabasen er en fil.");
            }
        } else if (restored && menuFile.empty()) {
            note = Translate("¤0 Sikkerhedskopien holder ingen kopi af menudatabasen på serveren. Medlemmer "
                             "og brugere på serveren er, som de var.");
        }
        // The staged copy is changed, not the file in use, and this must happen before the
        // placing, which puts that copy over the live file. A backup without the file needs no
        // change.
        if (restored && !menuFile.empty())
            if (const std::optional<fs::path> copy = StagedMenuDatabase(staged, ResolveNativePath(menuFile)))
                restored = KeepLocksOfNow(*copy, error);
        restored = restored && PlaceStagedFolders(staged, events);
        // Comes after the placing, so a placing that failed is never followed by a commit on the
        // server.
        if (restored && loadServer)
            restored = server.Commit(error);
        // Filled by the menu database steps only. Errors from the archives have been shown through
        // the events already and do not appear here again.
        if (!error.empty())
            ErrorWithDefaultCursor(Translate("¤0 Menudatabasen kan ikke indlæses:") + "\r\n" + error);
    }
    if (restored)
        KvInformation(
            Translate("¤0 Sikkerhedskopien er indlæst. Genstart af menu-prgrammet er nu nødvendig") +
            (note.empty() ? std::string() : "\r\n\r\n" + note));
    else
        KvError(
            Translate("¤0 Indlæsningen af sikkerhedskopien blev afbrudt. Genstart af menu-prgrammet er nu "
                      "nødvendig"));
    SetProgress(0);
    // Unlike a wrong path at the start, a failed restore closes the dialog too, with the result
    // for not done.
    SetModalResult(restored ? Done : NotDone);
}

} // namespace kv
