// The menu program's main window: the farm picture, the module menus, the sign-on of the last
// user, and the window in the message layer through which the modules report and call.
#pragma once

#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/mainform/kv_basis_main_form.h"
#include "menu/admin_dialogs.h"
#include "menu/lock_register.h"
#include "menu/popup_data.h"

class QKeyEvent;
class QMenu;
class QAction;

namespace kv {

class ODBCdbCl;
class TFarmPictureView;
class TKvMainMenu;
class TKvMenuItem;
class TKvMessageLink;
class TMenuBuilder;
class TMenuCallDispatcher;
class TModuleManager;
struct TUpdateHooks;

// KV_SHOWADMIN: the Administration dialog asked for from a module's hand-back.
inline constexpr int KV_SHOWADMIN = 3024;
// The start dialog's timer: its first tick, then every tick while the dialog is due.
inline constexpr int Timer1FirstMs = 50;
inline constexpr int Timer1WaitMs = 2000;
// How long the menu waits for its modules to end when it ends without a sign-on.
inline constexpr int ModuleCloseWaitMs = 10000;
// The menu database's structure version the program works with.
inline constexpr int MenuDbVersion = 2;

class TKvMenu : public TKvBasisMainForm {
    Q_OBJECT

public:
    TKvMenu();
    ~TKvMenu() override;

    int ModuleNumber() override { return -2; }
    void CloseModule() override;
    bool CheckStart() override;
    void AfterCreate() override;
    // The menu's window holds the farm picture under its menu bar and no tool bar.
    void InitForm() override;
    void ReleaseModule() override;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    // The sign-on lock of a user and the load of the user's settings database; false when it is
    // refused (the question is pending then) or the database cannot be loaded.
    bool LockUser(const std::string& initials);
    void UnlockUser(const std::string& initials);
    // Deletes every lock row of the user; false when there was none or one could not go.
    bool BreakUserLocks(const std::string& initials);
    // Builds the module menus and shows the picture's regions.
    void AktiverMenu();
    void SetKvRotelMenu();
    QAction* FindMainMenu(int index) const;
    // The start dialog with a focus request (0..3), shown modally over the menu; its modal result.
    // "Luk" without a complete sign-on ends the menu, its modules first.
    int RunStartDialog(int focusRequest);
    void EndWithoutSignOn();

    // The administration dialogs the start dialog opens; an empty one keeps its button disabled.
    void SetAdminDialogs(TAdminDialogs dialogs) { adminDialogs_ = std::move(dialogs); }
    const TAdminDialogs& AdminDialogs() const { return adminDialogs_; }

    // Whether the application is the active one: the start dialog and KV_SHOWADMIN wait for it.
    void SetApplicationActiveCheck(std::function<bool()> check) { applicationActive_ = std::move(check); }

    // The menu database: the connection variable the table buffers keep, and the connection.
    const std::unique_ptr<ODBCdbCl>* MenuDbVar() const { return &menuDb_; }
    ODBCdbCl* MenuDb() const { return menuDb_.get(); }
    // While a backup or restore reads or replaces the database's file, the connection is closed;
    // the objects that keep it stay. Reopen answers whether the connection is open again.
    void CloseMenuDb();
    bool ReopenMenuDb();
    TLockMode LockMode() const;

    TPopupData& PopupData() { return popupData_; }
    TModuleManager* ModuleManager() const { return manager_.get(); }
    TFarmPictureView* Picture() const { return picture_; }
    TKvMainMenu* MainMenu() const { return mainMenu_; }
    int StartDialogState() const { return startDialogState_; }
    const QTimer& Timer1() const { return timer1_; }
    const std::string& PendingMessage() const { return pendingMessage_; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildMenuBar();
    bool CheckMenuDbVersion();
    void CreatePerUserDatabase();
    // A console run (Ledgnum) killed while it changed the menu database left its menu lock, which
    // refuses every sign-on, and its changes half made: they are undone from its backup as its
    // next run would undo them, and a box says so.
    void PutRightAKilledConsoleRun();
    // Signs the user on: lock, settings database, record and default member; the previous user's
    // lock goes once the new user's record is read.
    bool SignOnUser(const std::string& initials);
    void ReleaseSignOnLocks();
    void FormActivate();
    void Timer1Tick();
    void MenuCommand(int value);
    void ShowAdmin(KvParam wParam, KvParam lParam);
    void MainMenuClick(QObject* sender);
    void StartPictureModule(int index, const std::string& menuChoice);
    void ShowAbout();
    void ShowInstallationLog(const char* fileName);
    void SavePlacement();
    TUpdateHooks WorkplaceUpdateHooks();

    std::unique_ptr<ODBCdbCl> menuDb_;
    std::unique_ptr<TKvMessageLink> link_;
    std::unique_ptr<TModuleManager> manager_;
    std::unique_ptr<TMenuCallDispatcher> dispatcher_;
    std::unique_ptr<TMenuBuilder> builder_;
    std::map<std::string, std::unique_ptr<TAdgang>> signOnLocks_;
    TAdminDialogs adminDialogs_;
    TPopupData popupData_;
    TKvMainMenu* mainMenu_ = nullptr;
    QMenu* hovedmenu_ = nullptr;
    TKvMenuItem* administration_ = nullptr;
    TKvMenuItem* niveau_ = nullptr;
    TKvMenuItem* medlem_ = nullptr;
    TKvMenuItem* bruger_ = nullptr;
    TKvMenuItem* logging_ = nullptr;
    TKvMenuItem* newLog_ = nullptr;
    TKvMenuItem* allLog_ = nullptr;
    TFarmPictureView* picture_ = nullptr;
    QTimer timer1_;
    QTimer timer3_;
    // Brings the menu to the front every 250 ms while a module it handed back to closes.
    QTimer frontTimer_;
    std::function<bool()> frontWhile_;
    std::function<bool()> applicationActive_;
    int startDialogState_ = 0;
    bool createdPerUserDatabase_ = false;
    bool firstActivationDone_ = false;
    bool showThoughInactive_ = false;
    bool autostart_ = false;
    bool startDialogOpen_ = false;
    std::string pendingMessage_;
    bool pendingLockQuestion_ = false;
    std::string userToUnlock_;
};

// A second start: the running menu is asked (1623) to come forward, or its module; false when
// no menu runs.
bool ActivateRunningMenu();

// The menu database's structure version: the highest VER_ADMVERSION, 1 for none or 0, -1 when
// it cannot be read.
int ReadMenuDbVersion(ODBCdbCl& menuDb);
// The start check's answer to a version: empty when it passes, else the error text.
std::string MenuDbVersionError(int version, bool multiUser);

} // namespace kv
