// The menu program's main window: the farm picture, the module menus, the sign-on of the last
// user, and the window in the message layer through which the modules report and call.
#pragma once

#include <QTimer>

#include <memory>
#include <string>

#include "framework/mainform/kv_basis_main_form.h"
#include "menu/lock_register.h"
#include "menu/popup_data.h"

class QMenu;
class QAction;

namespace kv {

class ODBCdbCl;
class TFarmPictureView;
class TKvMainMenu;
class TKvMessageLink;
class TMenuBuilder;
class TMenuCallDispatcher;
class TModuleManager;
struct TUpdateHooks;

// KV_SHOWADMIN: the Administration dialog asked for from a module's hand-back.
inline constexpr int KV_SHOWADMIN = 3024;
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
    void ReleaseModule() override;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    // The sign-on lock of a user; false when it is refused (the question is pending then).
    bool LockUser(const std::string& initials);
    void UnlockUser(const std::string& initials);
    // Builds the module menus and shows the picture's regions.
    void AktiverMenu();
    void SetKvRotelMenu();
    QAction* FindMainMenu(int index) const;

    TPopupData& PopupData() { return popupData_; }
    TModuleManager* ModuleManager() const { return manager_.get(); }
    TFarmPictureView* Picture() const { return picture_; }
    TKvMainMenu* MainMenu() const { return mainMenu_; }
    int StartDialogState() const { return startDialogState_; }
    const std::string& PendingMessage() const { return pendingMessage_; }

private:
    void BuildMenuBar();
    bool CheckMenuDbVersion();
    void SignOnLastUser();
    void Timer1Tick();
    void MainMenuClick(QObject* sender);
    void StartPictureModule(int index, const std::string& menuChoice);
    void ShowAbout();
    void SavePlacement();
    TUpdateHooks WorkplaceUpdateHooks();

    std::unique_ptr<ODBCdbCl> menuDb_;
    std::unique_ptr<TKvMessageLink> link_;
    std::unique_ptr<TModuleManager> manager_;
    std::unique_ptr<TMenuCallDispatcher> dispatcher_;
    std::unique_ptr<TMenuBuilder> builder_;
    std::unique_ptr<TAdgang> signOnLock_;
    TPopupData popupData_;
    TKvMainMenu* mainMenu_ = nullptr;
    QMenu* hovedmenu_ = nullptr;
    QAction* administration_ = nullptr;
    QAction* niveau_ = nullptr;
    QAction* medlem_ = nullptr;
    QAction* bruger_ = nullptr;
    TFarmPictureView* picture_ = nullptr;
    QTimer timer1_;
    QTimer timer3_;
    int startDialogState_ = 0;
    std::string pendingMessage_;
    bool pendingLockQuestion_ = false;
    std::string userToUnlock_;
};

// The menu database's structure version: the highest VER_ADMVERSION, 1 for none or 0, -1 when
// it cannot be read.
int ReadMenuDbVersion(ODBCdbCl& menuDb);
// The start check's answer to a version: empty when it passes, else the error text.
std::string MenuDbVersionError(int version, bool multiUser);

} // namespace kv
