// The menu program's main window.
#include "menu/kv_menu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QSocketNotifier>
#include <QVBoxLayout>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "datalayer/connectstring/small_parser.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_login.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/scaling.h"
#include "framework/core/member_lookups.h"
#include "framework/core/menu_backup_run.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/help_viewer.h"
#include "framework/forms/kv_message_box.h"
#include "framework/forms/menu_builder.h"
#include "framework/mainform/current_records.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/mainform/message_link.h"
#include "menu/farm_picture_view.h"
#include "menu/install_log_viewer.h"
#include "menu/menu_call_dispatcher.h"
#include "menu/menu_database_backup.h"
#include "menu/module_manager.h"
#include "menu/module_number.h"
#include "menu/program_update.h"
#include "menu/start_popup.h"
#include "menu/user_settings_database.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/ini_file.h"
#include "platform/ipc/child_process.h"
#include "platform/ipc/ipc_endpoint.h"
#include "platform/ipc/ipc_folder.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Runs the menu from start to end: it opens and checks the menu database, signs the user on under
// a lock, and starts modules from the menu or the farm picture. Start goes through CheckStart,
// AfterCreate and then either AktiverMenu directly or the start dialog by way of timer1_. Messages
// from other processes arrive through link_ and end in Perform, which hands them to manager_ or
// dispatcher_. Locks and manager_ use the menu database, so they must go before it. popupData_
// holds the signed-on user and member that dialog, manager and framework share.
const std::set<int>& MenuMessages() {
    static const std::set<int> accepted = {KV_MENUACTIVATE, KV_BASISMSG,       KV_MENUMSG,
                                           KV_SHOWADMIN,    ipc::ReadyMessage, ipc::StillStartingMessage};
    return accepted;
}

// The item gets the menu as its parent, so Qt deletes it with the menu. It is returned so that the
// caller can hang its OnClick on it, or keep the pointer to enable it later.
TKvMenuItem* Item(QMenu* menu, const char* name, const char* caption, bool enabled) {
    auto* item = new TKvMenuItem(QString::fromUtf8(caption), menu);
    item->setObjectName(QString::fromUtf8(name));
    item->setEnabled(enabled);
    menu->addAction(item);
    return item;
}

constexpr const char* NewInstallationLog = "new_log.txt";
constexpr const char* AllInstallationLog = "inst_log.txt";
constexpr const char* StartHelp = "¤0 Forsøg geninstallation eller søg assistance.";

// Holds the data layer's error boxes while the menu database is opened: the box the user sees
// leads with the sentence saying what to do, the driver's technical text after it.
class HeldErrorBoxes {
public:
    // The hook is global and the new one captures this object, so the object must outlive its time
    // as hook, and a copy would leave the hook pointing at the wrong one. Hence no copying, and a
    // destructor that puts the old hook back.
    HeldErrorBoxes() : saved_(MessageHooks().error) {
        MessageHooks().error = [this](const std::string& text) { texts_.push_back(text); };
    }
    ~HeldErrorBoxes() { Release(); }
    HeldErrorBoxes(const HeldErrorBoxes&) = delete;
    HeldErrorBoxes& operator=(const HeldErrorBoxes&) = delete;

    // Stops holding and answers what was held, one text after the other.
    std::string Release() {
        // Release runs twice when a caller uses it before the destructor does. The second time
        // saved_ has been moved from, so putting it back again could leave the data layer without
        // its error hook.
        if (holding_)
            MessageHooks().error = std::move(saved_);
        holding_ = false;
        std::string joined;
        for (const std::string& text : texts_)
            joined += (joined.empty() ? "" : "\r\n\r\n") + text;
        texts_.clear();
        return joined;
    }

private:
    std::function<void(const std::string&)> saved_;
    bool holding_ = true;
    std::vector<std::string> texts_;
};

// The sentence, then the technical text when there is one.
std::string SentenceThenDetails(const std::string& sentence, const std::string& details) {
    return details.empty() ? sentence : sentence + "\r\n\r\n" + details;
}

} // namespace

// Used by a second start: it looks for the first menu by its translated caption and asks it to
// come forward. False means there was no such window or the message could not be posted, so the
// caller can't count on a running menu.
bool ActivateRunningMenu() {
    const ipc::WindowId window = ipc::FindWindowByCaption(Translate(MenuWindowCaption));
    if (window == 0)
        return false;
    ipc::Endpoint self("menu (anden start)");
    return self.Post(window, KV_MENUACTIVATE, 0, 0);
}

// Answers -1 when the query fails, 1 when the table has no row with a version above 0, and
// otherwise the highest version found. Rows with 3, a missing value and 5 give 5. Errors are not
// to be raised meanwhile, so a database without the table ends in the return value.
int ReadMenuDbVersion(ODBCdbCl& menuDb) {
    TODBCLayer& layer = menuDb.Layer();
    const bool raise = layer.RaiseODBCErrors;
    layer.RaiseODBCErrors = false;
    int32_t value = 0;
    int highest = -1;
    {
        // The block ends the query's life before the layer's error setting is put back, so its
        // closing still runs under the quiet setting.
        TDynSQL query("MenuDbVersion", menuDb);
        query.AddColumn("VER_ADMVERSION", &value, 'I');
        RETCODE rc = query.Execute("select VER_ADMVERSION from MENUDB_VERSION");
        // The ODBC codes: 0 is success, 1 success with information, 100 no more rows. An empty
        // table is therefore a successful read, and highest moves from -1 to 0 to tell it from a
        // failure.
        if (rc == 0 || rc == 1 || rc == 100) {
            highest = 0;
            while (rc == 0 || rc == 1) {
                if (value != MissingInt)
                    highest = std::max<int>(highest, value);
                rc = query.Fetch();
            }
        }
    }
    layer.RaiseODBCErrors = raise;
    if (highest < 0)
        return -1;
    return highest <= 0 ? 1 : highest;
}

// An empty answer means the version is accepted. A multi-user installation also takes a newer
// database, while a single-user one needs the exact version. A failed read comes in as -1 and is
// reported as version 1.
std::string MenuDbVersionError(int version, bool multiUser) {
    if (version <= 0)
        version = 1;
    if (version == MenuDbVersion || (multiUser && version > MenuDbVersion))
        return {};
    const char* text =
        multiUser
            ? "¤0 Menu-programmet forventer version %0:d eller højere af menu databasen, men har fundet "
              "version %1:d."
            : "¤0 Menu-programmet forventer version %0:d af menu databasen, men har fundet version %1:d.";
    return Format(Translate(text), {MenuDbVersion, version}) + "\r\n\r\n" + Translate(StartHelp);
}

TKvMenu::TKvMenu() {
    setObjectName("KvMenu");
    // The framework's current user and member are the menu's: a named setup is the signed-on
    // user's and goes back to that user's settings file.
    SetCurrentRecords(&popupData_.User, &popupData_.Member);
    setWindowTitle(QString::fromStdString(Translate(MenuWindowCaption)));
    resize(FarmPictureWidth + 2, FarmPictureHeight + 30);
    BuildMenuBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(mainMenu_);
    picture_ = new TFarmPictureView(this);
    layout->addWidget(picture_, 1);
    // A right click opens the submenu of the module's own entry in Hovedmenu, if it has one, and
    // starts nothing. The other buttons start the module without a menu choice.
    picture_->OnRegionClick = [this](int index, Qt::MouseButton button, QPoint globalPos) {
        if (button == Qt::RightButton) {
            if (QAction* item = FindMainMenu(index); item != nullptr && item->menu() != nullptr)
                item->menu()->popup(globalPos);
            return;
        }
        StartPictureModule(index, {});
    };
    // While the start dialog is waiting for its timer (state 1) a click on the picture brings it
    // at once. In the other states the click does nothing.
    picture_->OnClickWhileInactive = [this] {
        if (startDialogState_ == 1)
            Timer1Tick();
    };
    timer1_.setInterval(Timer1FirstMs);
    timer1_.setSingleShot(true);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Tick(); });
    // Every five seconds the modules are polled and the picture's available regions are taken
    // again from the menu entries, so a change that no message announced still shows.
    timer3_.setInterval(5000);
    connect(&timer3_, &QTimer::timeout, this, [this] {
        if (manager_)
            manager_->PollModules();
        SetKvRotelMenu();
    });
    applicationActive_ = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    // Keeps the menu in front for as long as the frontWhile_ condition answers true. The first
    // false, or an empty condition, stops the timer and drops the condition with whatever it
    // captured.
    frontTimer_.setInterval(250);
    connect(&frontTimer_, &QTimer::timeout, this, [this] {
        if (!frontWhile_ || !frontWhile_()) {
            frontTimer_.stop();
            frontWhile_ = nullptr;
            return;
        }
        raise();
        activateWindow();
    });
}

TKvMenu::~TKvMenu() {
    // However the menu ends (Afslut, a logout's signal), the modules it started are closed and
    // waited for as after Afslut in a module: the lock of each that has ended goes with them.
    if (manager_)
        manager_->CloseAllAndWait(ModuleCloseWaitMs);
    // The framework holds pointers into popupData_, which dies with this window, so they are
    // cleared first. The locks are then deleted while the menu database is still there to delete
    // them in.
    SetCurrentRecords(nullptr, nullptr);
    ReleaseSignOnLocks();
    manager_.reset();
    builder_.reset();
}

// Administration, Niveau, Medlem and Bruger start disabled, because they make sense only after a
// sign-on; AktiverMenu enables them. Their numbers go through MenuCommand, which keeps the last
// two digits, so 400 opens the dialog with request 0 and 3 with request 3.
void TKvMenu::BuildMenuBar() {
    mainMenu_ = new TKvMainMenu(this);
    mainMenu_->setObjectName("MenuMainMenu");
    hovedmenu_ = mainMenu_->addMenu(QStringLiteral("Hoved&menu"));
    hovedmenu_->setObjectName("Hovedmenu1");
    administration_ = Item(hovedmenu_, "mmnuHovedmenuAdministration", "A&dministration...", false);
    administration_->OnClick = [this](QObject*) { MenuCommand(400); };
    hovedmenu_->addSeparator();
    Item(hovedmenu_, "mmnuHovedmenuAfslut", "&Afslut", true)->OnClick = [this](QObject*) {
        TerminateModule();
    };
    QMenu* setup = mainMenu_->addMenu(QStringLiteral("&Opsætning"));
    setup->setObjectName("mmnuOpsaetnNiveau");
    niveau_ = Item(setup, "mmnuOpsaetnNiveau1", "&Niveau", false);
    niveau_->OnClick = [this](QObject*) { MenuCommand(2); };
    medlem_ = Item(setup, "mmnuOpsaetnMedlem", "&Medlem", false);
    medlem_->OnClick = [this](QObject*) { MenuCommand(3); };
    bruger_ = Item(setup, "mmnuOpsaetnBruger", "Bruger", false);
    bruger_->OnClick = [this](QObject*) { MenuCommand(1); };
    setup->addSeparator();
    auto* logging = Item(setup, "mmnuLogning", "&Logning", true);
    logging->setCheckable(true);
    logging->setChecked(true);
    logging->OnClick = [logging](QObject*) { SuiteConfig().SetMenuLogOn(logging->isChecked()); };
    logging_ = logging;
    QMenu* help = mainMenu_->addMenu(QStringLiteral("&Hjælp"));
    help->setObjectName("mmnuHjaelp");
    Item(help, "mmnuHjaelpIndhold", "Indhold", true)->OnClick = [](QObject*) {
        ShowHelpCommand(THelpCommand::Contents);
    };
    Item(help, "mmnuHjaelpSoeg", "Søg efter hjælp om...", true)->OnClick = [](QObject*) {
        ShowHelpCommand(THelpCommand::Finder);
    };
    newLog_ = Item(help, "mmnuVisInstLogNy", "Vis installationslog (nyeste)", true);
    newLog_->OnClick = [this](QObject*) { ShowInstallationLog(NewInstallationLog); };
    allLog_ = Item(help, "mmnuVisInstLogSamlet", "Vis installationslog (samlet)", true);
    allLog_->OnClick = [this](QObject*) { ShowInstallationLog(AllInstallationLog); };
    Item(help, "mmnuHjaelpOm", "Om MENU...", true)->OnClick = [this](QObject*) { ShowAbout(); };
    SetMenu(mainMenu_);
}

// The menu starts only if the database opens, its version fits and the configuration file exists.
// On each failure menuDb_ is emptied again and the user has been told why. The help file is set
// only on success.
bool TKvMenu::CheckStart() {
    if (!TKvBasisMainForm::CheckStart())
        return false;
    TODBCLayer& layer = ODBCLayer();
    const bool raise = layer.RaiseODBCErrors;
    layer.RaiseODBCErrors = false;
    const TODBCLogin login = ReadODBCLogin(DefaultODBCPasswordFile());
    HeldErrorBoxes held;
    menuDb_ = std::make_unique<ODBCdbCl>("menudb", login.userName, login.password, layer);
    layer.RaiseODBCErrors = raise;
    // Released before any box is shown, since a box of our own sent through the hook would
    // otherwise be held as well. Text held during a successful opening is still shown.
    const std::string details = held.Release();
    if (!menuDb_->Succeeded()) {
        menuDb_.reset();
        KvInformation(SentenceThenDetails(
            "Du kan ikke få adgang til menuprogrammets administrative database. Check om menu er startet i "
            "forvejen ellers søg assistance",
            details));
        return false;
    }
    if (!details.empty())
        KvError(details);
    bool ok = CheckMenuDbVersion();
    if (ok && !FileExists(SuiteConfig().GetConfigIniName())) {
        KvError(
            Format(Translate(
                       "¤0 Menu-programmet kan desværre ikke arbejde på grund af fejl i installationen vedr. "
                       "%0:s."),
                   {SuiteConfig().GetConfigIniName()}) +
            "\r\n\r\n" + Translate(StartHelp));
        ok = false;
    }
    if (ok)
        SetApplicationHelpFile(SuiteConfig().GetModuleDir("menu") + "HELP/menu.HLP>CONTSEC");
    else
        menuDb_.reset();
    return ok;
}

// Closes the connection but keeps the object, because manager_ and the sign-on locks were given
// that very object. ReopenMenuDb connects it again, so what they hold stays valid across the swap
// of the database file.
void TKvMenu::CloseMenuDb() {
    if (menuDb_)
        menuDb_->Close();
}

bool TKvMenu::ReopenMenuDb() {
    if (!menuDb_)
        return false;
    menuDb_->DriverConnect(MenuDatabaseConnectString());
    return menuDb_->Succeeded();
}

bool TKvMenu::CheckMenuDbVersion() {
    HeldErrorBoxes held;
    const int version = ReadMenuDbVersion(*menuDb_);
    const std::string details = held.Release();
    const std::string error = MenuDbVersionError(version, SuiteConfig().IsFlerbruger());
    if (error.empty()) {
        if (!details.empty())
            KvError(details);
        return true;
    }
    KvError(SentenceThenDetails(error, details));
    return false;
}

// The order matters: the manager has a plain pointer to the menu database and the locks are
// deleted through it, so both go before menuDb_ does.
void TKvMenu::ReleaseModule() {
    manager_.reset();
    ReleaseSignOnLocks();
    menuDb_.reset();
    TKvBasisMainForm::ReleaseModule();
}

// Deletes each lock in the database before its object is dropped. Clearing the map makes a second
// call harmless, which is needed as both ReleaseModule and the destructor come here.
void TKvMenu::ReleaseSignOnLocks() {
    for (auto& [initials, lock] : signOnLocks_)
        lock->SletLaas();
    signOnLocks_.clear();
}

TLockMode TKvMenu::LockMode() const {
    TSuiteConfig& config = SuiteConfig();
    return TLockMode{config.IsFlerbruger(), config.IsPerUserMode()};
}

void TKvMenu::InitForm() {
    TKvBasisMainForm::InitForm();
    SetToolBarVisible(false);
}

// Sets up the message link first, then the manager that needs its window, then the dispatcher.
// Only after that are the database put right, the user signed on and the picture loaded. A pending
// program update ends it before any of this touches the database or takes a lock.
void TKvMenu::AfterCreate() {
    TKvBasisMainForm::AfterCreate();
    TSuiteConfig& config = SuiteConfig();
    InitLaaseLog(TIniFile(ResolvePath(config.GetConfigIniName()))
                     .ReadString("Databaser", "Database", "c:\\korvanew\\menu\\data"));
    try {
        link_ = std::make_unique<TKvMessageLink>(Translate(MenuWindowCaption), this, MenuMessages());
    } catch (const Exception& e) {
        FatalExit("Menu-programmet kan desværre ikke arbejde: " + e.Message());
    }
    // A module reports the state of its own window only: a report naming another window is dropped.
    link_->AddPostedFilter([](const ipc::Message& m) {
        return (m.msg == KV_MENUMSG || m.msg == ipc::ReadyMessage || m.msg == ipc::StillStartingMessage) &&
               m.lParam != m.sender;
    });
    // A call from a module is only received here. The callback posts KV_BASISMSG to the menu
    // itself, and the call is carried out when that message reaches Perform, so a call that opens
    // a dialog need not keep the sender's delivery waiting.
    link_->SetCopyDataHandler([this](const ipc::Message& message) -> int64_t {
        return dispatcher_->Receive(message, [this] { link_->Post(link_->Id(), KV_BASISMSG, 0, 0); });
    });
    TMenuWindowHooks hooks;
    hooks.hide = [this] {
        setEnabled(true);
        hide();
    };
    hooks.show = [this] {
        setEnabled(true);
        show();
        raise();
        activateWindow();
    };
    hooks.activate = [this](const std::string& menuChoice) {
        show();
        raise();
        activateWindow();
        if (menuChoice == "menu1")
            link_->Post(link_->Id(), KV_SHOWADMIN, 401, 0);
    };
    hooks.enable = [this](bool enabled) { setEnabled(enabled); };
    // Queued, so that the manager's own method, which called the hook, has returned before the
    // window begins to close and the manager may be destroyed.
    hooks.close = [this] {
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    };
    hooks.error = [](const std::string& text) { KvError(text); };
    hooks.information = [](const std::string& text) { KvInformation(text); };
    hooks.warning = [](const std::string& text) { KvWarning(text); };
    hooks.question = [](const std::string& text) { return KvQuestion(text) == mrYes; };
    hooks.fatal = [](const std::string& text) { FatalExit(text); };
    hooks.lastModule = [](int index) { SuiteConfig().SetLastModule(index); };
    hooks.frontWhile = [this](std::function<bool()> stillThere) {
        raise();
        activateWindow();
        frontWhile_ = std::move(stillThere);
        frontTimer_.start();
    };
    // Runs ended once when the descriptor becomes readable. It stays readable afterwards, so the
    // notifier is switched off at once or it would fire again and again. It is deleted later
    // because this code runs inside its own signal.
    hooks.watchExit = [this](int exitFd, std::function<void()> ended) {
        auto* notifier = new QSocketNotifier(exitFd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, notifier, ended = std::move(ended)] {
            notifier->setEnabled(false);
            notifier->deleteLater();
            if (manager_) // not once the menu is ending
                ended();
        });
    };
    hooks.after = [this](int ms, std::function<void()> due) {
        QTimer::singleShot(ms, this, [this, due = std::move(due)] {
            if (manager_) // not once the menu is ending
                due();
        });
    };
    manager_ = std::make_unique<TModuleManager>(link_->Window(), menuDb_.get(), hooks);
    manager_->SetBatchMode(IsBatchMode());
    dispatcher_ = std::make_unique<TMenuCallDispatcher>(
        popupData_,
        [this](int value) {
            show();
            raise();
            activateWindow();
            return RunStartDialog(value % 100);
        },
        config.GetConfigDir());
    if (manager_->ProgramUpdatePending()) {
        KvInformation(
            "Der findes en opdatering på Nodeway som skal installeres. Menu vil nu lukke så den kan "
            "installeres");
        TerminateModule();
        return;
    }
    UpdateWorkplace(TIniFile(ResolvePath(config.GetConfigIniName())), WorkplaceUpdateHooks());
    // Comes before the sign-on, because a lock left by a killed Ledgnum run would refuse it.
    PutRightAKilledConsoleRun();
    if (config.IsPerUserMode())
        CreatePerUserDatabase();
    // An installation of per-user configurations started without a usable name runs on the
    // shared file, whose last user may be any adviser's: the person says who they are in the
    // start dialog before anyone is signed on.
    const char perUser = config.GetCitrixLetter();
    if (config.IsPerUserMode() || (perUser != 'E' && perUser != 'e'))
        SignOnUser(AnsiUpperCase(config.GetLastUser()));
    // A scaling from 50 to 150 percent is used as it stands; anything else, such as 0 in a record
    // nobody has signed on to, counts as 100.
    const int scaling = popupData_.User.skalering;
    SetScalePercent(scaling >= 50 && scaling <= 150 ? scaling : 100);

    std::string error;
    if (!picture_->LoadPicture(ResolvePath(config.GetBaseDir() + "MEQvMenu").string(), error))
        KvError(error);
    timer3_.start();
    // The dialog is needed when the configuration asks for it or the sign-on lacks something.
    // Otherwise state 3 marks the start dialog as done, and later timer ticks do nothing.
    if (config.GetVisLogin() || !popupData_.IsComplete()) {
        timer1_.start();
        return;
    }
    startDialogState_ = 3;
    AktiverMenu();
    const int last = config.GetLastModule();
    // The last module starts by itself only when the menu is not to be shown, the index is one of
    // the picture's 0 to 6 and its region is available. That availability comes from AktiverMenu
    // just above. The start is queued so that AfterCreate finishes first, and autostart_ is read
    // again then, since it may have been cleared meanwhile.
    autostart_ = !config.GetVisMenu() && last >= 0 && last <= 6 &&
                 picture_->Available().test(static_cast<std::size_t>(last));
    if (autostart_)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!autostart_)
                    return;
                autostart_ = false;
                StartPictureModule(SuiteConfig().GetLastModule(), {});
            },
            Qt::QueuedConnection);
}

// Cleans up after a Ledgnum run that was killed. If it was changing the database and its backup
// exists, the backup is put back; in either case its lock is then deleted and the user told. A run
// that had only started, or is still at work, is left alone.
void TKvMenu::PutRightAKilledConsoleRun() {
    if (!menuDb_)
        return;
    // No marker, no run at work or killed: nothing to put right, and the marker is not taken, so
    // that a Ledgnum starting now is not refused.
    const std::string backup = MenuBackupFile();
    std::error_code ec;
    if (!std::filesystem::exists(TMenuBackupRun::MarkerOf(backup), ec))
        return;
    bool fromSettings = false;
    const std::string connect = MenuDatabaseConnectString(&fromSettings);
    const std::string database = fromSettings ? dbqFromConnectString(connect) : std::string();
    if (database.empty())
        return; // a database server: no run makes a backup of it
    std::string why;
    const std::unique_ptr<TMenuBackupRun> run = TMenuBackupRun::Take(backup, "", why);
    // None, or one at work: its lock refuses the sign-on, as it should.
    if (!run || !run->Left() || run->Left()->stage == TMenuBackupRun::TStage::Started)
        return;
    const TMenuBackupRun::TLeft left = *run->Left();
    const std::string pid = std::to_string(left.pid);
    // Without its backup nothing can be put back: what it changed stays.
    const bool restore =
        left.stage == TMenuBackupRun::TStage::Changing && std::filesystem::exists(backup, ec);
    // The file can't be replaced under an open connection, so the database is closed around the
    // copying. It is reopened whether or not that succeeded, as the menu goes on in both cases.
    if (restore) {
        CloseMenuDb();
        const bool restored = PutMenuBackupBack(backup, database);
        ReopenMenuDb();
        if (!restored) {
            run->Keep();
            KvError(
                Format("Ledgnum (proces %0:s) blev afbrudt, mens det ændrede menudatabasen, og bakfilen %1:s "
                       "kunne ikke lægges tilbage over %2:s. Kør Ledgnum igen, når filerne kan skrives.",
                       {pid, backup, database}));
            return;
        }
    }
    // The lock, should it stand: a database put back holds none.
    if (menuDb_->Succeeded())
        TAdgang(*menuDb_, LockMode(), MenuLockModule, 'D', "", left.user, "", GetNowTimestamp()).SletLaas();
    KvError(
        restore
            ? Format("Ledgnum (proces %0:s) blev afbrudt, mens det ændrede menudatabasen. Menudatabasen er "
                     "lagt tilbage fra bakfilen %1:s, som den var før kørslen, og Ledgnums lås er fjernet. "
                     "Kør Ledgnum igen.",
                     {pid, backup})
            : Format("Ledgnum (proces %0:s) blev afbrudt; dets lås er fjernet.", {pid}));
}

// The boxes of the workplace update hold the start dialog's timer.
TUpdateHooks TKvMenu::WorkplaceUpdateHooks() {
    // Wraps a box so that the timer stands still while it is open; otherwise the start dialog
    // could open on top of it. The timer goes on only if it was running before, and then from the
    // start of its interval.
    const auto paused = [this](void (*box)(const std::string&)) {
        return [this, box](const std::string& text) {
            const bool running = timer1_.isActive();
            timer1_.stop();
            box(text);
            if (running)
                timer1_.start();
        };
    };
    TUpdateHooks hooks;
    hooks.information = paused(&KvInformation);
    hooks.error = paused([](const std::string& text) { KvError(text); });
    hooks.setCaption = [this](const std::string& caption) {
        setWindowTitle(QString::fromStdString(caption));
    };
    return hooks;
}

// In per-user mode the user's own settings database is made from the template when missing.
void TKvMenu::CreatePerUserDatabase() {
    const std::string name = Utf8ToCp1252(SuiteConfig().GetPerUserName());
    if (FileExists(UserDatabaseName(name)))
        return;
    std::string error;
    if (!CreateUserDatabase(name, error))
        KvSysError(Format(Translate("¤0 Brugerfilen: \"%0:s\" findes ikke"), {UserDatabaseName(name)}));
    createdPerUserDatabase_ = true;
}

// Takes the lock and the user's database first, then reads the record, and only when all of it
// succeeds replaces the user in popupData_. A false answer leaves the previous user signed on. The
// reason, where there is one, may wait in pendingMessage_ for the next activation.
bool TKvMenu::SignOnUser(const std::string& initials) {
    if (initials.empty() || !LockUser(initials))
        return false;
    std::string message;
    TMEBruger user;
    if (!ReadUserRecord(user, Utf8ToCp1252(initials), message)) {
        UnlockUser(initials);
        if (popupData_.IsSignedOn()) { // the previous user keeps the working database
            std::string error;
            LoadUserDatabase(popupData_.User.initialer, error);
        }
        return false;
    }
    // The first sign-on after the database was made from the template writes the record back with
    // its own level and an empty name. The flag is cleared first, so it happens once.
    if (createdPerUserDatabase_) {
        createdPerUserDatabase_ = false;
        user.defaultniveau[0] = 'E';
        std::memset(user.brugernavn, 0, sizeof user.brugernavn);
        UpdateUserRow(user);
    }
    if (!message.empty())
        pendingMessage_ = message;
    // The previous user's lock goes only now, when the new sign-on is certain. The names are
    // compared without regard to case, so signing on again as the same user doesn't delete the
    // lock just taken.
    const std::string previous = Cp1252ToUtf8(popupData_.User.initialer);
    if (!previous.empty() && !AnsiSameText(previous, initials))
        UnlockUser(previous);
    popupData_.User = user;
    ReadMemberRecord(*menuDb_, popupData_.Member, Cp1252ToUtf8(user.defaultmedlem));
    return true;
}

bool TKvMenu::LockUser(const std::string& initials) {
    const std::string key = AnsiUpperCase(initials);
    auto lock =
        std::make_unique<TAdgang>(*menuDb_, LockMode(), MenuLockModule, 'B', Utf8ToCp1252(key),
                                  Utf8ToCp1252(key), Utf8ToCp1252(Translate("¤1 Aktiv")), GetNowTimestamp());
    // True means that someone holds the lock already. Nothing is asked here: the question and the
    // initials are stored, and FormActivate asks when the menu is next active.
    if (lock->LaasFag()) {
        pendingMessage_ =
            Format(Translate("¤1 Bruger \"%0:s\" er allerede låst, ønsker du at bryde låsen?"), {initials});
        pendingLockQuestion_ = true;
        userToUnlock_ = initials;
        return false;
    }
    // The lock is taken before the user's database is loaded, so a failed load must delete it
    // again, or the user would stay locked with nobody signed on.
    std::string error;
    if (!LoadUserDatabase(Utf8ToCp1252(initials), error)) {
        lock->SletLaas();
        pendingMessage_ = error;
        return false;
    }
    // Kept under the initials in capitals, the form UnlockUser looks up, so "abc" and "ABC" are
    // one user.
    signOnLocks_[key] = std::move(lock);
    return true;
}

void TKvMenu::UnlockUser(const std::string& initials) {
    const auto it = signOnLocks_.find(AnsiUpperCase(initials));
    if (it == signOnLocks_.end())
        return;
    it->second->SletLaas();
    signOnLocks_.erase(it);
}

// The lock object here is a temporary one that only carries the initials to the breaking. It
// leaves the user without a lock, so FormActivate calls SignOnUser afterwards to take a new one.
bool TKvMenu::BreakUserLocks(const std::string& initials) {
    return TAdgang(*menuDb_, LockMode(), 0, 'B', "", Utf8ToCp1252(AnsiUpperCase(initials)), "",
                   GetNowTimestamp())
        .BrydBrugersLaase();
}

void TKvMenu::changeEvent(QEvent* event) {
    TKvBasisMainForm::changeEvent(event);
    // Queued, because FormActivate may open a box, which should wait until Qt has finished the
    // activation. By then the window may have lost the focus again, so FormActivate checks once
    // more.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && StartSucceeded())
        QMetaObject::invokeMethod(
            this, [this] { FormActivate(); }, Qt::QueuedConnection);
}

// Every activation: a pending message or lock question is asked, then the start dialog's timer
// goes on.
void TKvMenu::FormActivate() {
    if (!isActiveWindow() || !isEnabled())
        return;
    timer1_.stop();
    if (!pendingMessage_.empty()) {
        // Copied and cleared before the box opens, because closing the box activates the menu
        // again and the same text would come twice. It also leaves room for a new message from
        // SignOnUser, shown at the next activation.
        const std::string text = pendingMessage_;
        const bool question = pendingLockQuestion_;
        pendingMessage_.clear();
        pendingLockQuestion_ = false;
        if (!question) {
            KvInformation(text);
        } else if (KvQuestion(text) == mrYes && BreakUserLocks(userToUnlock_) && SignOnUser(userToUnlock_)) {
            SuiteConfig().SetLastUser(Cp1252ToUtf8(popupData_.User.initialer));
        }
    }
    // The first activation lets the start dialog open once even if another program has come in
    // front by the time the timer fires. Later it waits for the application to be active.
    if (!firstActivationDone_) {
        firstActivationDone_ = true;
        showThoughInactive_ = true;
        logging_->setChecked(SuiteConfig().IsMenuLogOn());
    }
    timer1_.start();
}

// Steps the start dialog through its states: 0 becomes 1 at the first tick and sets the
// longer-term interval, 1 opens the dialog and becomes 2, and a completed sign-on gives 3. In 2
// and 3 a tick does nothing, so FormActivate may start the timer at every activation. Any other
// answer from the dialog ends the menu.
void TKvMenu::Timer1Tick() {
    timer1_.stop();
    if (startDialogState_ == 0) {
        timer1_.setInterval(Timer1WaitMs);
        startDialogState_ = 1;
        timer1_.start();
        return;
    }
    if (startDialogState_ != 1)
        return;
    // With another program in front the dialog isn't opened; the timer is started again and the
    // question is put anew at the next tick.
    if (!applicationActive_() && !showThoughInactive_) {
        timer1_.start();
        return;
    }
    showThoughInactive_ = false;
    startDialogState_ = 2;
    const int result = RunStartDialog(0);
    if (!isEnabled())
        return; // the menu is ending
    if (result == StartChanged || result == StartUnchanged) {
        startDialogState_ = 3;
        AktiverMenu();
        update();
        return;
    }
    TerminateModule();
}

int TKvMenu::RunStartDialog(int focusRequest) {
    // One dialog at a time: a request that arrives while it is open finds the user in it already.
    if (startDialogOpen_)
        return mrNone;
    // Clears the flag however the function is left, by an exception too. A flag left standing
    // would make every later request answer mrNone.
    struct TOpen {
        bool& open;
        explicit TOpen(bool& flag) : open(flag) { open = true; }
        ~TOpen() { open = false; }
    } guard(startDialogOpen_);
    int result = 0;
    bool end = false;
    {
        // The dialog lives in a block of its own so that it is destroyed before EndWithoutSignOn
        // closes the modules and ends the menu. Its wish to end is therefore copied out first.
        TStart_Popup dialog(*this, focusRequest, popupData_);
        result = dialog.ShowModal();
        end = dialog.EndRequested();
    }
    if (end)
        EndWithoutSignOn();
    return result;
}

// Without a complete sign-on the menu ends; modules it started close first and their locks go.
void TKvMenu::EndWithoutSignOn() {
    if (manager_)
        manager_->CloseAllAndWait(ModuleCloseWaitMs);
    TerminateModule();
}

void TKvMenu::MenuCommand(int value) {
    RunStartDialog(value % 100);
    SetKvRotelMenu();
}

// The dialog opens only over an active menu: while a module is in front the request waits.
void TKvMenu::ShowAdmin(KvParam wParam, KvParam lParam) {
    raise();
    activateWindow();
    if (applicationActive_()) {
        RunStartDialog(0);
        SetKvRotelMenu();
        return;
    }
    // The same message is posted to the menu again after 100 ms and comes back here through
    // Perform, until the application is active. The event loop keeps running in between.
    QTimer::singleShot(100, this,
                       [this, wParam, lParam] { link_->Post(link_->Id(), KV_SHOWADMIN, wParam, lParam); });
}

void TKvMenu::keyPressEvent(QKeyEvent* event) {
    // Esc opens the dialog only from state 2 on; before that the timer is about to open it anyway,
    // and the key goes to the base class.
    if (event->key() == Qt::Key_Escape && startDialogState_ > 1) {
        MenuCommand(0);
        return;
    }
    TKvBasisMainForm::keyPressEvent(event);
}

// Called when a sign-on is complete, from AfterCreate or Timer1Tick, and needs manager_ to exist.
// The old builder goes before a new one is made for the same Hovedmenu. SetKvRotelMenu comes last,
// since it reads the entries just built.
void TKvMenu::AktiverMenu() {
    builder_.reset();
    builder_ = std::make_unique<TMenuBuilder>(
        hovedmenu_, [this](QObject* sender) { MainMenuClick(sender); }, this, 1);
    TSuiteConfig& config = SuiteConfig();
    builder_->BuildAll(TIniFile(ResolvePath(config.GetConfigIniName())));
    for (TKvMenuItem* item : {administration_, niveau_, medlem_, bruger_})
        item->setEnabled(true);
    newLog_->setEnabled(FileExists(config.GetConfigDir() + NewInstallationLog));
    allLog_->setEnabled(FileExists(config.GetConfigDir() + AllInstallationLog));
    manager_->SetBruger(&popupData_.User);
    manager_->SetMedlem(&popupData_.Member);
    picture_->SetActive(true);
    SetKvRotelMenu();
}

// Finds a picture module's entry by its object name, which is the module key. The check of 0 to 6
// guards the key table, and a module without an entry in this installation gives null, which the
// callers test.
QAction* TKvMenu::FindMainMenu(int index) const {
    if (index < 0 || index > 6)
        return nullptr;
    for (QAction* item : hovedmenu_->actions())
        if (item->objectName() == QString::fromLatin1(PictureModuleKeys[index]))
            return item;
    return nullptr;
}

// The menu entries decide what the picture offers: bit i is set when module i has an enabled
// entry. With only modules 0 and 3 enabled, bits 0 and 3 are set and the other regions are not
// available.
void TKvMenu::SetKvRotelMenu() {
    std::bitset<32> available;
    for (int i = 0; i <= 6; ++i)
        if (QAction* item = FindMainMenu(i); item != nullptr && item->isEnabled())
            available.set(static_cast<std::size_t>(i));
    picture_->SetAvailable(available);
}

void TKvMenu::MainMenuClick(QObject* sender) {
    auto* item = qobject_cast<TPgmMenuItem*>(sender);
    if (item == nullptr)
        return;
    // Modules outside the picture give a negative index and leave the remembered last module as it
    // was, so only a picture module can be started by itself next time.
    const int index = PictureIndexOfKey(item->ModuleKey);
    if (index >= 0)
        SuiteConfig().SetLastModule(index);
    SavePlacement();
    manager_->RequestModule(item->ModuleKey, item->ItemKey);
    SetKvRotelMenu();
}

// The index must be a valid place in the key table, as it is used directly; the autostart checks 0
// to 6 before it comes here. The placement is saved before the request, so that the module is
// given the window's present position.
void TKvMenu::StartPictureModule(int index, const std::string& menuChoice) {
    SuiteConfig().SetLastModule(index);
    SavePlacement();
    manager_->RequestModule(PictureModuleKeys[index], menuChoice);
    SetKvRotelMenu();
}

// The module opens where the menu window is.
void TKvMenu::SavePlacement() {
    const QRect r = geometry();
    // QRect's right and bottom are the last pixels inside, so 1 is added to get the edges: left
    // 100 and width 800 give right() 899, passed on as 900.
    manager_->SetPlacement({isMaximized(), r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

void TKvMenu::ShowAbout() {
    std::string text = Format(Translate("¤0 Korvane %0:s / %1:s.%2:s%3:s Menu Program"),
                              {std::string("1.0"), std::string("4"), std::string("31"), std::string()});
    if (SuiteConfig().IsPerUserMode())
        text += "\r\n\r\nTerminalserver-drift er aktiveret";
    KvInformation(text);
}

// The entries are enabled by whether the files existed at sign-on. A log that has gone since then
// still opens the viewer, which shows why it can't be read.
void TKvMenu::ShowInstallationLog(const char* fileName) {
    TInstallationLogViewer viewer(ResolvePath(SuiteConfig().GetConfigDir() + fileName), this);
    viewer.ShowModal();
}

void TKvMenu::CloseModule() {
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

// Every message to the menu ends here, and one can arrive before the manager and dispatcher are
// made or after they are gone, hence the null checks. Unknown messages go to the base class.
KvParam TKvMenu::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_MENUACTIVATE:
        // If modules could be brought forward, the menu stays behind them; only otherwise does it
        // show itself.
        if (manager_ && manager_->BringModulesForward())
            return 0;
        show();
        raise();
        activateWindow();
        return 0;
    case KV_BASISMSG:
        // Runs the calls that the copy-data handler received. Each result goes back to the calling
        // window in the lParam of a KV_BASISMSG of its own.
        if (dispatcher_)
            dispatcher_->RunPending([this](ipc::WindowId target, int64_t result) {
                link_->Post(target, KV_BASISMSG, 0, result);
            });
        return 1;
    case KV_MENUMSG:
        if (manager_)
            manager_->KvMenuMsg(wParam, static_cast<ipc::WindowId>(lParam));
        // A closed module may have changed which entries are enabled, so the picture is brought up
        // to date at once instead of at the next five-second poll.
        if (wParam == KVST_HASCLOSED)
            SetKvRotelMenu();
        return 0;
    case KV_SHOWADMIN:
        ShowAdmin(wParam, lParam);
        return 0;
    case ipc::ReadyMessage:
        if (manager_)
            manager_->ModuleReady(wParam, static_cast<ipc::WindowId>(lParam));
        return 0;
    case ipc::StillStartingMessage:
        if (manager_)
            manager_->ModuleStillStarting(wParam);
        return 0;
    default:
        return TKvBasisMainForm::Perform(msg, wParam, lParam);
    }
}

} // namespace kv
