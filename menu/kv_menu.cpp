// The menu program's main window.
#include "menu/kv_menu.h"

#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>

#include "datalayer/general/missing_values.h"
#include "datalayer/general/program_switches.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/odbc/dyn_sql.h"
#include "datalayer/odbc/odbc_connection.h"
#include "datalayer/odbc/odbc_layer.h"
#include "datalayer/odbc/odbc_login.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/core/member_lookups.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"
#include "framework/forms/menu_builder.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/mainform/message_link.h"
#include "menu/farm_picture_view.h"
#include "menu/menu_call_dispatcher.h"
#include "menu/module_manager.h"
#include "menu/module_number.h"
#include "menu/program_update.h"
#include "menu/user_settings_database.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/ini_file.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

const std::set<int>& MenuMessages() {
    static const std::set<int> accepted = {KV_MENUACTIVATE, KV_BASISMSG, KV_MENUMSG, KV_SHOWADMIN};
    return accepted;
}

TKvMenuItem* Item(QMenu* menu, const char* name, const char* caption, bool enabled) {
    auto* item = new TKvMenuItem(QString::fromUtf8(caption), menu);
    item->setObjectName(QString::fromUtf8(name));
    item->setEnabled(enabled);
    menu->addAction(item);
    return item;
}

constexpr const char* StartHelp = "¤0 Forsøg geninstallation eller søg assistance.";

} // namespace

int ReadMenuDbVersion(ODBCdbCl& menuDb) {
    TODBCLayer& layer = menuDb.Layer();
    const bool raise = layer.RaiseODBCErrors;
    layer.RaiseODBCErrors = false;
    int32_t value = 0;
    int highest = -1;
    {
        TDynSQL query("MenuDbVersion", menuDb);
        query.AddColumn("VER_ADMVERSION", &value, 'I');
        RETCODE rc = query.Execute("select VER_ADMVERSION from MENUDB_VERSION");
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

std::string MenuDbVersionError(int version, bool multiUser) {
    if (version <= 0)
        version = 1;
    if (version == MenuDbVersion || (multiUser && version > MenuDbVersion))
        return {};
    const char* text = multiUser
                           ? "¤0 Menu-programmet forventer version %0:d eller højere af menu databasen, men har fundet "
                             "version %1:d."
                           : "¤0 Menu-programmet forventer version %0:d af menu databasen, men har fundet version %1:d.";
    return Format(Translate(text), {MenuDbVersion, version}) + "\r\n\r\n" + Translate(StartHelp);
}

TKvMenu::TKvMenu() {
    setObjectName("KvMenu");
    setWindowTitle(QString::fromStdString(Translate(MenuWindowCaption)));
    resize(FarmPictureWidth + 2, FarmPictureHeight + 30);
    BuildMenuBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(mainMenu_);
    picture_ = new TFarmPictureView(this);
    layout->addWidget(picture_, 1);
    picture_->OnRegionClick = [this](int index, Qt::MouseButton button, QPoint globalPos) {
        if (button == Qt::RightButton) {
            if (QAction* item = FindMainMenu(index); item != nullptr && item->menu() != nullptr)
                item->menu()->popup(globalPos);
            return;
        }
        StartPictureModule(index, {});
    };
    timer1_.setInterval(50);
    timer1_.setSingleShot(true);
    connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Tick(); });
    timer3_.setInterval(5000);
    connect(&timer3_, &QTimer::timeout, this, [this] {
        if (manager_)
            manager_->PollModules();
        SetKvRotelMenu();
    });
}

TKvMenu::~TKvMenu() {
    if (signOnLock_)
        signOnLock_->SletLaas();
    manager_.reset(); // asks every module to close
    builder_.reset();
}

void TKvMenu::BuildMenuBar() {
    mainMenu_ = new TKvMainMenu(this);
    mainMenu_->setObjectName("MenuMainMenu");
    hovedmenu_ = mainMenu_->addMenu(QStringLiteral("Hoved&menu"));
    hovedmenu_->setObjectName("Hovedmenu1");
    administration_ = Item(hovedmenu_, "mmnuHovedmenuAdministration", "A&dministration...", false);
    hovedmenu_->addSeparator();
    Item(hovedmenu_, "mmnuHovedmenuAfslut", "&Afslut", true)->OnClick = [this](QObject*) { TerminateModule(); };
    QMenu* setup = mainMenu_->addMenu(QStringLiteral("&Opsætning"));
    setup->setObjectName("mmnuOpsaetnNiveau");
    niveau_ = Item(setup, "mmnuOpsaetnNiveau1", "&Niveau", false);
    medlem_ = Item(setup, "mmnuOpsaetnMedlem", "&Medlem", false);
    bruger_ = Item(setup, "mmnuOpsaetnBruger", "Bruger", false);
    setup->addSeparator();
    auto* logging = Item(setup, "mmnuLogning", "&Logning", true);
    logging->setCheckable(true);
    logging->OnClick = [logging](QObject*) { SuiteConfig().SetMenuLogOn(logging->isChecked()); };
    QMenu* help = mainMenu_->addMenu(QStringLiteral("&Hjælp"));
    help->setObjectName("mmnuHjaelp");
    Item(help, "mmnuHjaelpOm", "Om MENU...", true)->OnClick = [this](QObject*) { ShowAbout(); };
    SetMenu(mainMenu_);
}

bool TKvMenu::CheckStart() {
    if (!TKvBasisMainForm::CheckStart())
        return false;
    TODBCLayer& layer = ODBCLayer();
    const bool raise = layer.RaiseODBCErrors;
    layer.RaiseODBCErrors = false;
    const TODBCLogin login = ReadODBCLogin(DefaultODBCPasswordFile());
    menuDb_ = std::make_unique<ODBCdbCl>("menudb", login.userName, login.password, layer);
    layer.RaiseODBCErrors = raise;
    if (!menuDb_->Succeeded()) {
        menuDb_.reset();
        KvInformation("Du kan ikke få adgang til menuprogrammets administrative database. Check om menu er startet i "
                      "forvejen ellers søg assistance");
        return false;
    }
    bool ok = CheckMenuDbVersion();
    if (ok && !FileExists(SuiteConfig().GetConfigIniName())) {
        KvError(Format(Translate("¤0 Menu-programmet kan desværre ikke arbejde på grund af fejl i installationen vedr. "
                                 "%0:s."),
                       {SuiteConfig().GetConfigIniName()}) +
                "\r\n\r\n" + Translate(StartHelp));
        ok = false;
    }
    if (!ok)
        menuDb_.reset();
    return ok;
}

bool TKvMenu::CheckMenuDbVersion() {
    const std::string error = MenuDbVersionError(ReadMenuDbVersion(*menuDb_), SuiteConfig().IsFlerbruger());
    if (error.empty())
        return true;
    KvError(error);
    return false;
}

void TKvMenu::ReleaseModule() {
    manager_.reset();
    if (signOnLock_) {
        signOnLock_->SletLaas();
        signOnLock_.reset();
    }
    menuDb_.reset();
    TKvBasisMainForm::ReleaseModule();
}

void TKvMenu::AfterCreate() {
    TKvBasisMainForm::AfterCreate();
    InitLaaseLog(TIniFile(ResolvePath(SuiteConfig().GetConfigIniName()))
                     .ReadString("Databaser", "Database", "c:\\korvanew\\menu\\data"));
    try {
        link_ = std::make_unique<TKvMessageLink>(Translate(MenuWindowCaption), this, MenuMessages());
    } catch (const Exception& e) {
        FatalExit("Menu-programmet kan desværre ikke arbejde: " + e.Message());
    }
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
        setEnabled(true);
        show();
        raise();
        activateWindow();
        (void)menuChoice; // "menu1" asks for the Administration dialog, which is not here yet
    };
    hooks.enable = [this](bool enabled) { setEnabled(enabled); };
    hooks.close = [this] { QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection); };
    hooks.error = [](const std::string& text) { KvError(text); };
    hooks.information = [](const std::string& text) { KvInformation(text); };
    hooks.fatal = [](const std::string& text) { FatalExit(text); };
    hooks.lastModule = [](int index) { SuiteConfig().SetLastModule(index); };
    manager_ = std::make_unique<TModuleManager>(link_->Window(), menuDb_.get(), hooks);
    manager_->SetBatchMode(IsBatchMode());
    dispatcher_ = std::make_unique<TMenuCallDispatcher>(popupData_, nullptr, SuiteConfig().GetConfigDir());
    if (manager_->ProgramUpdatePending()) {
        KvInformation("Der findes en opdatering på Nodeway som skal installeres. Menu vil nu lukke så den kan "
                      "installeres");
        TerminateModule();
        return;
    }
    UpdateWorkplace(TIniFile(ResolvePath(SuiteConfig().GetConfigIniName())), WorkplaceUpdateHooks());
    SignOnLastUser();

    std::string error;
    if (!picture_->LoadPicture(ResolvePath(SuiteConfig().GetBaseDir() + "MEQvMenu").string(), error))
        KvError(error);
    timer3_.start();
    if (popupData_.IsComplete()) {
        startDialogState_ = 3;
        AktiverMenu();
    } else {
        timer1_.start();
    }
}

// The boxes of the workplace update hold the start dialog's timer.
TUpdateHooks TKvMenu::WorkplaceUpdateHooks() {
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
    hooks.setCaption = [this](const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); };
    return hooks;
}

// The last user is signed on at start: the sign-on lock, the settings database, the record and
// the user's default member.
void TKvMenu::SignOnLastUser() {
    const std::string initials = AnsiUpperCase(SuiteConfig().GetLastUser());
    if (initials.empty() || !LockUser(initials))
        return;
    std::string message;
    TMEBruger user;
    if (!ReadUserRecord(user, Utf8ToCp1252(initials), message)) {
        UnlockUser(initials);
        return;
    }
    pendingMessage_ = message;
    popupData_.User = user;
    ReadMemberRecord(*menuDb_, popupData_.Member, Cp1252ToUtf8(user.defaultmedlem));
}

bool TKvMenu::LockUser(const std::string& initials) {
    TSuiteConfig& config = SuiteConfig();
    auto lock = std::make_unique<TAdgang>(*menuDb_, TLockMode{config.IsFlerbruger(), config.IsPerUserMode()},
                                          MenuLockModule, 'B', Utf8ToCp1252(initials), Utf8ToCp1252(initials),
                                          Utf8ToCp1252(Translate("¤1 Aktiv")), GetNowTimestamp());
    if (lock->LaasFag()) {
        pendingMessage_ = Format(Translate("¤1 Bruger \"%0:s\" er allerede låst, ønsker du at bryde låsen?"), {initials});
        pendingLockQuestion_ = true;
        userToUnlock_ = initials;
        return false;
    }
    std::string error;
    if (!LoadUserDatabase(Utf8ToCp1252(initials), error)) {
        lock->SletLaas();
        pendingMessage_ = error;
        return false;
    }
    signOnLock_ = std::move(lock);
    return true;
}

void TKvMenu::UnlockUser(const std::string&) {
    if (signOnLock_) {
        signOnLock_->SletLaas();
        signOnLock_.reset();
    }
}

// Without the start dialog the menu can only go on with a complete sign-on: it says why not.
void TKvMenu::Timer1Tick() {
    if (startDialogState_ == 0) {
        startDialogState_ = 1;
        timer1_.setInterval(2000);
    }
    if (startDialogState_ != 1)
        return;
    if (pendingLockQuestion_ && KvQuestion(pendingMessage_) == 6) {
        pendingLockQuestion_ = false;
        TSuiteConfig& config = SuiteConfig();
        TAdgang(*menuDb_, TLockMode{config.IsFlerbruger(), config.IsPerUserMode()}, 0, 'B', "",
                Utf8ToCp1252(userToUnlock_), "", GetNowTimestamp())
            .BrydBrugersLaase();
        pendingMessage_.clear();
        SignOnLastUser();
    }
    if (popupData_.IsComplete()) {
        startDialogState_ = 3;
        AktiverMenu();
        return;
    }
    KvInformation((pendingMessage_.empty() ? std::string() : pendingMessage_ + "\r\n\r\n") +
                  "Ingen bruger kunne logges på, og startdialogen findes ikke endnu. Menuen lukker.");
    TerminateModule();
}

void TKvMenu::AktiverMenu() {
    builder_.reset();
    builder_ = std::make_unique<TMenuBuilder>(hovedmenu_, [this](QObject* sender) { MainMenuClick(sender); }, this, 1);
    builder_->BuildAll(TIniFile(ResolvePath(SuiteConfig().GetConfigIniName())));
    for (QAction* item : {administration_, niveau_, medlem_, bruger_})
        item->setEnabled(false); // the start dialog's commands come with the dialog
    manager_->SetBruger(&popupData_.User);
    manager_->SetMedlem(&popupData_.Member);
    picture_->SetActive(true);
    SetKvRotelMenu();
    setWindowTitle(QString::fromStdString(Translate(MenuWindowCaption)));
    if (!pendingMessage_.empty()) {
        KvInformation(pendingMessage_);
        pendingMessage_.clear();
    }
}

QAction* TKvMenu::FindMainMenu(int index) const {
    if (index < 0 || index > 6)
        return nullptr;
    for (QAction* item : hovedmenu_->actions())
        if (item->objectName() == QString::fromLatin1(PictureModuleKeys[index]))
            return item;
    return nullptr;
}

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
    const int index = PictureIndexOfKey(item->ModuleKey);
    if (index >= 0)
        SuiteConfig().SetLastModule(index);
    SavePlacement();
    manager_->RequestModule(item->ModuleKey, item->ItemKey);
    SetKvRotelMenu();
}

void TKvMenu::StartPictureModule(int index, const std::string& menuChoice) {
    SuiteConfig().SetLastModule(index);
    SavePlacement();
    manager_->RequestModule(PictureModuleKeys[index], menuChoice);
    SetKvRotelMenu();
}

// The module opens where the menu window is.
void TKvMenu::SavePlacement() {
    const QRect r = geometry();
    manager_->SetPlacement({isMaximized(), r.left(), r.top(), r.right() + 1, r.bottom() + 1});
}

void TKvMenu::ShowAbout() {
    std::string text = Format(Translate("¤0 Korvane %0:s / %1:s.%2:s%3:s Menu Program"),
                              {std::string("1.0"), std::string("4"), std::string("31"), std::string()});
    if (SuiteConfig().IsPerUserMode())
        text += "\r\n\r\nTerminalserver-drift er aktiveret";
    KvInformation(text);
}

void TKvMenu::CloseModule() {
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

KvParam TKvMenu::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_MENUACTIVATE:
        show();
        raise();
        activateWindow();
        return 0;
    case KV_BASISMSG:
        if (dispatcher_)
            dispatcher_->RunPending(
                [this](ipc::WindowId target, int64_t result) { link_->Post(target, KV_BASISMSG, 0, result); });
        return 1;
    case KV_MENUMSG:
        if (manager_)
            manager_->KvMenuMsg(wParam, static_cast<ipc::WindowId>(lParam));
        if (wParam == KVST_HASCLOSED)
            SetKvRotelMenu();
        return 0;
    case KV_SHOWADMIN:
        return 0; // the Administration dialog comes with the start dialog
    default:
        return TKvBasisMainForm::Perform(msg, wParam, lParam);
    }
}

} // namespace kv
