// The module main form.
#include "framework/mainform/kv_main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "datalayer/general/module_keys.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/scaling.h"
#include "framework/controls/trace_hook.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/help_viewer.h"
#include "framework/forms/kv_message_box.h"
#include "framework/forms/menu_builder.h"
#include "framework/mainform/current_records.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/menu_protocol.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/file_bytes.h"
#include "platform/platform_errors.h"
#include "platform/termination_signals.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// The one slot for the registered check, shared by SetSetupDatabaseCheck, which fills it, and
// CheckSetupDatabase, which calls it. As a static inside a function it is made on first use, so a
// registration during static initialization works in any order. It is empty until something
// registers.
TKvMainForm::SetupDatabaseCheck& SetupCheck() {
    static TKvMainForm::SetupDatabaseCheck check;
    return check;
}

// The number formed by the longest run of decimal digits at the end of text; -1 for none.
int TrailingNumber(const std::string& text) {
    std::size_t start = text.size();
    // The cast is needed because isdigit is undefined for negative values, which a plain char
    // holding a non-ASCII byte can have.
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])) != 0)
        --start;
    // No digit at the end, or an empty text. For "Page12" start has stopped at 4, and "12" is
    // converted.
    if (start == text.size())
        return -1;
    // Nine digits fit in an int, so stoi cannot overflow. A longer run keeps its first nine:
    // "1234567890" gives 123456789.
    const std::string digits = text.substr(start, 9); // beyond 9 digits no page exists
    return std::stoi(digits);
}

// The available memory in megabytes; -1 when it cannot be read.
long AvailableMegabytes() {
    // Entries are read as name, value and unit, so "MemAvailable: 2048000 kB" gives 2000. If the
    // file cannot be opened the loop body never runs and the result is -1, which tiRamCheckTimer
    // takes as "unknown" and not as "no memory".
    std::ifstream in("/proc/meminfo");
    std::string name;
    long kilobytes = 0;
    std::string unit;
    while (in >> name >> kilobytes >> unit)
        if (name == "MemAvailable:")
            return kilobytes / 1024;
    return -1;
}

// The messages handed to the link to the menu in CheckStart; Perform has a case for each of the
// three.
const std::set<int>& FromMenu() {
    static const std::set<int> accepted = {KV_MENUMSG, KV_BASISMSG, KV_MENUACTIVATE};
    return accepted;
}

// Counts the terminating zero, so at most 500 characters of an option are copied. The sender of
// KV_GETSTARTOPTION must supply a buffer of this size, as Perform gets only a pointer and cannot
// check it.
constexpr std::size_t StartOptionBufferSize = 501;

} // namespace

// Has to be called before CheckStart in a module that uses the setup database; an empty check
// refuses the start.
void TKvMainForm::SetSetupDatabaseCheck(SetupDatabaseCheck check) {
    SetupCheck() = std::move(check);
}

// Only intervals and connections are set here, so no timer fires on a half-built form. AfterCreate
// starts the memory check and replaces the five minutes of the backup timer with the configured
// interval.
TKvMainForm::TKvMainForm(QWidget* owner) : TKvBasisMainForm(owner) {
    tiBackup.setInterval(300000);
    tiRamCheck.setInterval(30000);
    connect(&tiBackup, &QTimer::timeout, this, &TKvMainForm::tiBackupTimer);
    connect(&tiRamCheck, &QTimer::timeout, this, &TKvMainForm::tiRamCheckTimer);
}

// The banner pages belong to the program, which may have freed them already.
TKvMainForm::~TKvMainForm() {
    // The current records point into hub_ or into the form's own members, which are destroyed
    // after this body, so the pointers are dropped first.
    SetCurrentRecords(nullptr, nullptr);
}

void TKvMainForm::DefaultIdentity(std::string& initials, std::string& memberNumber, std::string& level) {
    initials = "XXX";
    memberNumber = "YYY";
    level = "L";
}

// A program without the menu skips the setup database by default: CheckSetupDatabase then reports
// success at once.
bool TKvMainForm::UseSetupDatabase() {
    return !RunsWithoutMenu();
}
int TKvMainForm::SetupVersion() {
    return 1;
}
// Asked only when the stored setups have another content version than the module's: a module
// that raises its version converts its users' setups here, or they cannot be used.
bool TKvMainForm::AcceptSetupVersion(int) {
    return false;
}

// A negative index, as TrailingNumber gives when it finds no number, leaves the banner on the page
// it shows.
void TKvMainForm::ShowStartPage(int pageIndex) {
    if (bannerPages_ != nullptr && pageIndex >= 0)
        bannerPages_->ShowPage(pageIndex);
}

void TKvMainForm::SetPageDisabled(int pageIndex, bool disabled) {
    if (bannerPages_ != nullptr)
        bannerPages_->SetPageDisabled(pageIndex, disabled);
}

void TKvMainForm::PgmMenuItemClick(QObject* item) {
    auto* pgmItem = qobject_cast<TPgmMenuItem*>(item);
    // AllowClose comes last, so it is asked only when there is an item and a hub to hand it to.
    if (pgmItem != nullptr && hub_ && AllowClose(this))
        hub_->HandBack(*pgmItem);
}

// When this gives true, CheckStart makes neither link_ nor hub_, and the start file is not read.
// Code in the form must therefore test hub_ before using it.
bool TKvMainForm::RunsWithoutMenu() {
    return false;
}
bool TKvMainForm::StartModule() {
    return true;
}
// With a hub the language comes from there, otherwise a fixed value is used. CheckStart asks for
// both language numbers when it sets up the dictionary, which is after the start file has been
// read.
int TKvMainForm::PrimaryLanguage() {
    return hub_ ? hub_->PrimaryLanguage() : 6;
}
int TKvMainForm::SubLanguage() {
    return hub_ ? hub_->SubLanguage() : 1;
}
// With 0, ShowMenu shows the AdministrationCloseNotice text before it hands over; another value
// suppresses it.
int TKvMainForm::CloseMethod() {
    return 0;
}
void TKvMainForm::MenuHidden(bool) {}
std::string TKvMainForm::AdministrationCloseNotice() {
    return {};
}
// False counts as a failed backup in tiBackupTimer, which then retries and in the end warns the
// user. A module that runs the timer must return true when its backup succeeded.
bool TKvMainForm::IntervalBackup() {
    return false;
}

// Also the index that ModuleKey looks up, so a program without the menu gets the key at position
// 0.
int TKvMainForm::ModuleNumber() {
    return RunsWithoutMenu() ? 0 : TKvBasisMainForm::ModuleNumber();
}

std::string TKvMainForm::ModuleKey() {
    return std::string(ModuleKeys[ModuleNumber()]);
}

bool TKvMainForm::IsRestart() const {
    return hub_ && hub_->Restart();
}

// Meant to be called repeatedly during a long start: each call sends the menu a sign of life, and
// false tells the caller that a termination signal has arrived.
bool TKvMainForm::StillStarting() {
    if (link_ && hub_)
        link_->PostStillStarting(hub_->MenuWindow());
    return TTerminationSignals::Received() == 0;
}

// The steps build on each other: link, hub, installation checks, start file, current records,
// help, scale and dictionary, and last the setup check and StartModule. False means the module
// must not go on; some failures end the process through FatalExit instead.
bool TKvMainForm::CheckStart() {
    bool readStart = false;
    const std::string key = ModuleKey();
    if (!RunsWithoutMenu()) {
        if (StartedFromMenu()) {
            try {
                link_ = std::make_unique<TKvMessageLink>(key, this, FromMenu());
            } catch (const Exception& e) {
                FatalExit(Format("%0:s kan desværre ikke arbejde: %1:s", {key, e.Message()}));
            }
        }
        // The hub gets a bare pointer to the link, null when the menu did not start the module.
        // The link is therefore made first and has to outlive the hub.
        hub_ = std::make_unique<TAHubcallImp>(key, link_.get());
        if (!CheckInstallation())
            FatalExit(Format("%0:s kan desværre ikke arbejde pga. fejl i installationen i forbindelse med "
                             "terminalserveren",
                             {key}));
        if (!hub_->StartFileExists())
            FatalExit(Format("%0:s kan desværre ikke arbejde da startfilen mangler", {key}));
        // Outside the menu only batch mode, or a module for which MayStartWithoutMenu is true,
        // gets past this point.
        if (!StartedFromMenu() && !IsBatchMode() && !MayStartWithoutMenu())
            FatalExit(Format("Fagmodulet %0:s SKAL startes fra menuprogrammet", {key}));
        try {
            // A read error is shown but does not end the process here: readStart stays false, the
            // setup below is skipped and the method returns false.
            readStart = hub_->ReadCheckedStartFile();
        } catch (const EInOutError& e) {
            KvError(e.Message());
        }
        // "ready" goes before any box of the start (a notice after a crash, a refusal), so that
        // the menu stops waiting and the user can read and answer it.
        if (readStart && link_)
            link_->PostReadyWhenRunning(hub_->MenuWindow());
    }
    bool ok = false;
    if (readStart || RunsWithoutMenu()) {
        // The records are not copied: the global pointers refer to the hub's user and member, or
        // to the form's own when there is no hub. Whoever frees the hub must clear them first, as
        // ReleaseModule does.
        if (hub_)
            SetCurrentRecords(&hub_->User(), &hub_->Member());
        else
            SetCurrentRecords(&ownUser_, &ownMember_);
        SetApplicationHelpFile(GetModuleDir(key) + "HELP/" + key + ".HLP");
        // A scale of 0 or less, or a start without a hub, gives 100 percent.
        SetScalePercent(hub_ && CurrentUser().skalering > 0 ? CurrentUser().skalering : 100);
        auto dictionary = std::make_unique<TTranslationDictionary>();
        dictionary->SetFileName(GetModuleDir(key) + "data/translat.txt");
        dictionary->SetLanguageFileName(GetModuleDir(key) + "data/language.txt");
        dictionary->SetPrimaryLanguage(PrimaryLanguage());
        dictionary->SetSubLanguage(SubLanguage());
        // File names and languages are set before opening. The dictionary is installed only after
        // this, which is why the messages further up are not passed through Translate.
        dictionary->Open();
        SetTranslationDictionary(std::move(dictionary));
        // The flag swaps the order: normally the setup check runs before StartModule, with the
        // flag after it. Either way the second step runs only if the first succeeded.
        ok = setupCheckAfterModule_ || CheckSetupDatabase(key);
        if (ok)
            ok = StartModule();
        if (ok && setupCheckAfterModule_)
            ok = CheckSetupDatabase(key);
    }
    // A refused start never reaches FirstActivation, which otherwise makes this call.
    if (!ok && hub_)
        hub_->NotifyVisible();
    return ok;
}

bool TKvMainForm::CheckSetupDatabase(const std::string& key) {
    if (!UseSetupDatabase())
        return true;
    // A module that wants the setup database but has no registered check is refused, not started
    // without its users' settings.
    if (!SetupCheck()) {
        KvError(Format("%0:s kan ikke starte: kontrollen af brugeropsætningen findes ikke i denne udgave", {key}));
        return false;
    }
    try {
        // Any standard exception from the check is reported as a damaged setup file and refuses
        // the start, so none escapes into CheckStart.
        return SetupCheck()(*this);
    } catch (const std::exception&) {
        KvError(Format(Translate("¤0 %0:s  kan desværre ikke arbejde da brugeropsætningsfilen er skadet."), {key}) +
                "\n" + Translate("¤0 Prøv eventuelt at oprette en ny bruger og start fagmodulet igen"));
        return false;
    }
}

void TKvMainForm::AfterCreate() {
    // The memory check compares with a minimum that the hub supplies, so it has no purpose without
    // one.
    if (hub_)
        tiRamCheck.start();
    TKvMainMenu* menu = Menu();
    if (menu == nullptr)
        KvErrorAbort(Translate("¤0 Der eksisterer ikke en menu"));
    // The builder below works on the submenu of the first entry, so that entry must exist and have
    // one.
    if (menu->actions().isEmpty() || menu->actions().first()->menu() == nullptr)
        KvErrorAbort(Translate("¤0 Der mangler et første menuitem"));
    // builder_ keeps ownership; the hub is only lent the pointer. Clicks on the items come back
    // through PgmMenuItemClick.
    builder_ = std::make_unique<TMenuBuilder>(
        menu->actions().first()->menu(), [this](QObject* sender) { PgmMenuItemClick(sender); }, this, 1);
    // Started from the menu, the hub talks to it by a proxy over the link; otherwise it gets an
    // implementation object inside this process.
    if (StartedFromMenu() && link_) {
        hub_->Connect(std::make_unique<TBasisProxy>(*link_), builder_.get(), this);
    } else if (!RunsWithoutMenu() && hub_) {
        hub_->Connect(std::make_unique<TBasisImp>(), builder_.get(), nullptr);
    }
    tiBackup.setInterval(SuiteConfig().GetBackupInterval());
}

void TKvMainForm::StartFailed() {
    if (StartedFromMenu() && hub_) {
        // The reason is recorded before the menu is told that the module has closed. An empty
        // startFailure_ is replaced by a general text.
        hub_->RecordFailedStart(startFailure_.empty() ? Translate("¤0 Fagmodulet kunne ikke starte") : startFailure_);
        hub_->NotifyClosed();
    }
    // The process ends without its destructors: its window's socket and caption file go now.
    hub_.reset();
    // After the hub, which was given a pointer to this link.
    link_.reset();
}

void TKvMainForm::FirstActivation() {
    if (!RunsWithoutMenu() && hub_) {
        hub_->NotifyVisible();
        if (!hub_->CallOkTilStart(ModuleNumber())) {
            // The menu is told, so that it does not wait for a module that has gone.
            hub_->NotifyClosed();
            FatalExit(Translate("¤0 Intet menu svar"));
        }
    }
    // Set only once the menu has agreed to the start. Until then CanCloseForm refuses to close, so
    // an end request that was held back is carried out right after this.
    started_ = true;
    CarryOutHeldEnd();
    ChooseMenuItemForTest();
}

// KORVANE_CHOOSE_AT_START names what is chosen once the window has come up, as the user would
// choose it: the end-to-end tests drive a program that runs as a process of its own. The names,
// separated by commas, are chosen one after the other: a menu item or a button is clicked, a combo
// box takes the item below its current one, the page of a tab widget is shown.
void TKvMainForm::ChooseMenuItemForTest() {
    const char* names = std::getenv("KORVANE_CHOOSE_AT_START");
    if (names == nullptr || *names == '\0')
        return;
    ChooseForTest(QString::fromUtf8(names).split(u',', Qt::SkipEmptyParts), 0, 30);
}

void TKvMainForm::ChooseForTest(QStringList names, int delayMs, int triesLeft) {
    if (names.isEmpty())
        return;
    // The list is captured by value, so each step works on its own copy and mutable lets it
    // shorten that copy. With the form as context, Qt drops a pending step when the form is
    // destroyed.
    QTimer::singleShot(delayMs, this, [this, names, triesLeft]() mutable {
        const QString name = names.first().trimmed();
        QWidget* page = nullptr;
        QTabWidget* pageTabs = nullptr;
        // The page is looked up first but used only if no menu item, button or usable combo box
        // has the name.
        for (QTabWidget* tabs : findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->objectName() == name) {
                    page = tabs->widget(i);
                    pageTabs = tabs;
                }
        if (auto* choice = findChild<TKvMenuItem*>(name)) {
            choice->Click();
        } else if (auto* button = findChild<TKvButton*>(name)) {
            // Through the button's own event, as a click of the user's comes.
            QMetaObject::invokeMethod(
                button, [button] { button->Click(); }, Qt::QueuedConnection);
        } else if (auto* combo = findChild<QComboBox*>(name); combo != nullptr && combo->isVisible() &&
                                                              combo->currentIndex() + 1 < combo->count()) {
            // As the user picks the item from the list.
            combo->setFocus();
            combo->setCurrentIndex(combo->currentIndex() + 1);
            // setCurrentIndex does not emit activated, which Qt sends only for a choice by the
            // user, so it is emitted by hand for the handlers that wait for it.
            emit combo->activated(combo->currentIndex());
        } else if (page != nullptr) {
            pageTabs->setCurrentWidget(page);
        } else if (triesLeft > 0) {
            // Not there yet: the page that holds it is still being made.
            ChooseForTest(names, 300, triesLeft - 1);
            return;
        }
        // Also reached when the tries have run out: after 30 retries 300 ms apart, about nine
        // seconds, the name is dropped and the next one is tried.
        names.removeFirst();
        // The next choice once what this one opened has settled.
        ChooseForTest(names, 300, 30);
    });
}

// A form with a window must first have finished FirstActivation; one without a window need not
// wait for it.
bool TKvMainForm::CanEndInOrder() {
    return TKvBasisMainForm::CanEndInOrder() && (started_ || !HasWindow());
}

void TKvMainForm::TerminateModule() {
    if (terminating_ || HoldEndRequest())
        return;
    if (!AllowClose(this)) {
        // The close was refused, so both marks are cleared; otherwise they would colour how the
        // next end request is treated.
        systemClose_ = false;
        closedByWmClose_ = false;
        return;
    }
    if (StartedFromMenu() && hub_ && systemClose_ && !closedByWmClose_) {
        // The menu ends too, and closes the module with its request 3; without a menu the
        // module ends by itself.
        systemClose_ = false;
        // False means the menu did not take over, and the module goes on to end by itself.
        if (hub_->ExitToMenu())
            return;
    }
    // The handler stores each page change on disk. It is removed before the program ends, so that
    // changes during the shutdown do not replace the page the user last chose.
    if (bannerPages_ != nullptr)
        bannerPages_->SetPageChangedHandler({});
    EndProgram();
    if (StartedFromMenu() && hub_)
        hub_->NotifyClosed();
}

// Without the menu the close is queued, so the caller returns to the event loop before the form
// begins to close.
void TKvMainForm::CloseModule() {
    if (StartedFromMenu())
        TerminateModule();
    else
        QMetaObject::invokeMethod(
            this, [this] { SysClose(); }, Qt::QueuedConnection);
}

void TKvMainForm::CloseAll() {}

std::string TKvMainForm::BannerPageFile() const {
    const std::string key = hub_ ? hub_->ModuleKey() : std::string();
    const std::string folder = GetUserArbejdDir();
    // Without a work folder the file would land in whatever folder the program runs in.
    if (folder.empty() || key.empty())
        return {};
    // The work folder must end in a separator, since none is added: "/work/" and key "ABC" give
    // "/work/ABC/ABC.STA".
    return folder + key + "/" + key + ".STA";
}

void TKvMainForm::InitBannerPages() {
    if (RunsWithoutMenu() || !hub_)
        return;
    const std::string key = hub_->ModuleKey();
    for (const std::string& line : SuiteConfig().StartFileFagmenu(key)) {
        const auto eq = line.find('=');
        // The page number is taken from the end of the name before '='. "Page3=Text,D,x" gives
        // index 3 and the second field "D", which disables page 3; another second field, or none,
        // enables it.
        const int index = TrailingNumber(line.substr(0, eq));
        if (index < 0)
            continue;
        const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
        const auto comma = value.find(',');
        // With one comma only, the inner find gives npos and the length becomes huge; substr cuts
        // it to the end of the text.
        const std::string second = comma == std::string::npos
                                       ? std::string()
                                       : value.substr(comma + 1, value.find(',', comma + 1) - comma - 1);
        SetPageDisabled(index, second == "D");
    }
    // A page chosen in the menu wins; the page kept from the last run is read only when the choice
    // has no number.
    int startPage = TrailingNumber(hub_->MenuChoice());
    if (startPage < 0 && !BannerPageFile().empty()) {
        std::string bytes;
        if (ReadWholeFile(ResolvePath(BannerPageFile()), bytes) == 0) {
            // Ten bytes are kept, one more than is accepted, so that an overlong number is
            // recognized and rejected instead of being cut to a wrong page. Anything but one to
            // nine plain digits gives -1.
            bytes = bytes.substr(0, 10);
            const bool digits = !bytes.empty() && bytes.find_first_not_of("0123456789") == std::string::npos;
            startPage = digits && bytes.size() <= 9 ? std::stoi(bytes) : -1;
        }
    }
    if (bannerPages_ != nullptr && !BannerPageFile().empty()) {
        const std::string file = BannerPageFile();
        // The file name is captured by value, so the handler needs neither the form nor the hub
        // when it runs.
        bannerPages_->SetPageChangedHandler([file](int index) {
            if (index < 0)
                return;
            try {
                const auto path = NativePath(file);
                std::filesystem::create_directories(path.parent_path());
                ReplaceFileContents(ResolvePath(file), std::to_string(index));
            } catch (const std::exception& e) {
                // A page that cannot be stored only costs the remembered position, so it is traced
                // and the user is not disturbed.
                Trace(std::string("Banner page not kept: ") + e.what());
            }
        });
    }
    ShowStartPage(startPage);
}

void TKvMainForm::ReleaseModule() {
    TKvBasisMainForm::ReleaseModule();
    Trace("Start kalder Hubcall.Free");
    // The base class is released while hub and records still exist. Then the pointers into the hub
    // are cleared before the hub itself is freed.
    SetCurrentRecords(nullptr, nullptr);
    builder_.reset();
    hub_.reset();
    Trace("End kalder Hubcall.Free");
}

void TKvMainForm::GetCaptionText(std::string& text) {
    text.clear();
    if (CurrentUserLevel() == 'E') {
        const TMEMedlem& member = CurrentMember();
        // The name field has a fixed size and may be filled to the last byte without a terminating
        // zero, so strnlen limits the read.
        text = Cp1252ToUtf8(std::string(member.navn, strnlen(member.navn, sizeof member.navn))) + " - " +
               CurrentMemberNumber();
    }
}

bool TKvMainForm::CanCloseForm() {
    return TKvBasisMainForm::CanCloseForm() && started_;
}

void TKvMainForm::ReturnToMenu() {
    if (!AllowClose(this))
        return;
    // The menu receives the active page as text, "0" when there are no banner pages.
    // InitBannerPages reads such a number back from the menu's choice.
    if (StartedFromMenu() && hub_)
        hub_->ReturnToMenu(std::to_string(bannerPages_ != nullptr ? bannerPages_->ActivePageIndex() : 0));
    else
        TerminateModule();
}

void TKvMainForm::EndAfterFailure(const std::string& reason) {
    // Failure mark and exit code are set before either way out, so they hold whether the menu is
    // told or the module ends itself.
    failed_ = true;
    exitCode_ = FailedStartExitCode;
    if (StartedFromMenu() && hub_ && hub_->MainForm() != nullptr)
        hub_->FailToMenu(reason);
    else
        TerminateModule();
}

void TKvMainForm::ShowMenu() {
    if (!AllowClose(this))
        return;
    if (Menu() == nullptr)
        KvErrorAbort(Translate("¤0 Der eksisterer ikke nogen menu"));
    if (!hub_)
        return;
    if (const std::string notice = AdministrationCloseNotice(); !notice.empty() && CloseMethod() == 0)
        KvInformation(notice);
    // The menu is addressed like a module: a made-up item goes through the same HandBack as a real
    // click in PgmMenuItemClick.
    TPgmMenuItem item;
    item.ModuleKey = "menu";
    item.ItemKey = "menu1";
    hub_->HandBack(item);
}

KvParam TKvMainForm::Administration(int mode) {
    if (!StartedFromMenu() || !hub_) {
        MessageBeep();
        return 0;
    }
    // The form takes no input while the menu's dialog is up. It is brought to the front again
    // before it is enabled.
    setEnabled(false);
    const bool ok = hub_->CallBasisPopUp(mode, ResolvePath(GetConfigDir() + ModuleKey() + ".RSP").string());
    raise();
    activateWindow();
    setEnabled(true);
    return ok ? 1 : 0;
}

void TKvMainForm::tiBackupTimer() {
    // Stopped during the backup, so that a slow one, or the warning box below, cannot be overtaken
    // by the next tick.
    tiBackup.stop();
    Trace("Interval Backup");
    if (IntervalBackup()) {
        Trace("Interval Backup OK");
        tiBackup.setInterval(SuiteConfig().GetBackupInterval());
        backupFailures_ = 0;
    } else {
        Trace("Error in Interval Backup");
        tiBackup.setInterval(30000);
        // Failures are retried every 30 seconds and the warning comes at the eleventh in a row,
        // after some five minutes of retries. The count then starts again, so a lasting lock is
        // reported repeatedly.
        if (++backupFailures_ > 10) {
            KvWarning(Translate("¤0 Interval-backup kan ikke foretages, da databasen er låst. Luk venligst "
                                "ejendommen, så data kan blive gemt."));
            backupFailures_ = 0;
        }
    }
    tiBackup.start();
}

void TKvMainForm::tiRamCheckTimer() {
    try {
        const long available = AvailableMegabytes();
        // A shortfall of up to 100 MB is tolerated: with a minimum of 1000, 900 available passes
        // and 899 warns.
        if (hub_ && available >= 0 && hub_->MinimumRamAvail() > available + 100) {
            // Stopped before the box opens, so the warning is given once and not again while the
            // box is waiting.
            tiRamCheck.stop();
            KvWarning(
                Translate("¤0 Mængden af RAM er ikke tilstrækkelig. Det anbefales at der skaffes mere RAM "
                          "(slet filer eller stop programmer)."));
        }
    } catch (const std::exception&) {
        tiRamCheck.stop();
    }
}

void TKvMainForm::changeEvent(QEvent* event) {
    // Minimizing is refused while a quasi-modal dialog is open on the form.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) != 0 &&
        KvasiModalPending()) {
        MessageBeep();
        // Puts back the state from before the change; the base class does not see the refused
        // event.
        setWindowState(static_cast<QWindowStateChangeEvent*>(event)->oldState());
        return;
    }
    TKvBasisMainForm::changeEvent(event);
}

KvParam TKvMainForm::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_FORMINITIALIZED:
        // Runs before the base class handles the message, so the menu's consent is settled first.
        FirstActivation();
        return TKvBasisMainForm::Perform(msg, wParam, lParam);
    case KV_ISRESTART:
        return IsRestart() ? 1 : 0;
    case KV_GETSTARTOPTION:
        if (char* buffer = FromParam<char>(lParam)) {
            const std::string option = SuiteConfig().StartFileOption(static_cast<int>(wParam), ModuleKey());
            // Longer options are cut to leave room for the zero. A null buffer is skipped, and the
            // result is 0 either way.
            const std::size_t n = std::min(option.size(), StartOptionBufferSize - 1);
            std::memcpy(buffer, option.data(), n);
            buffer[n] = '\0';
        }
        return 0;
    case KV_MENUSETUPUSER:
        return Administration(1);
    case KV_MENUSETUPLEVEL:
        return Administration(2);
    case KV_MENUSETUPMEMBER:
        return Administration(3);
    case KV_CLOSEMETHOD:
        return CloseMethod();
    case KV_MENUHIDDEN:
        // A wParam of 1 means the module is being hidden; with other values the start file is read
        // again. If that fails the error is shown, and MenuHidden is still called.
        if (wParam != 1 && hub_) {
            // The user and member may have changed while the module was hidden.
            try {
                hub_->ReadStartFile();
            } catch (const EInOutError& e) {
                KvError(e.Message());
            }
        }
        MenuHidden(wParam == 1);
        return 0;
    case KV_RETURNTOMENU:
        ReturnToMenu();
        return 0;
    case KV_RUNSWITHOUTMENU:
        return RunsWithoutMenu() ? 1 : 0;
    case KV_MENUMSG:
        Trace("Start OnKvMenuMsg (" + std::to_string(msg) + "," + std::to_string(wParam) + "," +
              std::to_string(lParam) + ")");
        // Only the low 16 bits hold the request number for the hub.
        if (hub_)
            hub_->MenuMsg(static_cast<int>(wParam & 0xFFFF));
        Trace("End OnKvMenuMsg");
        return 0;
    case KV_MENUACTIVATE:
        // Another program asks this one to come to the front; it does so itself.
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        return 0;
    case KV_BASISMSG:
        return 0; // the result of a call nobody waits for any more
    default:
        return TKvBasisMainForm::Perform(msg, wParam, lParam);
    }
}

} // namespace kv
