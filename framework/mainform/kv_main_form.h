// The main form of a subject module started by the menu program: its start checks in a fixed
// order, its link to the menu (interface object, call proxy, module menu), the menu's requests,
// the last banner page, the free-memory watch, the interval backup and the end the menu expects.
#pragma once

#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "framework/mainform/a_hubcall_imp.h"
#include "framework/mainform/banner_pages.h"
#include "framework/mainform/kv_basis_main_form.h"
#include "framework/mainform/message_link.h"

namespace kv {

class TMenuBuilder;

class TKvMainForm : public TKvBasisMainForm {
    Q_OBJECT

public:
    explicit TKvMainForm(QWidget* owner = nullptr);
    ~TKvMainForm() override;

    // Virtual operations in their order.
    virtual void DefaultIdentity(std::string& initials, std::string& memberNumber, std::string& level);
    virtual bool UseSetupDatabase();
    virtual int SetupVersion();
    virtual bool AcceptSetupVersion(int version);
    // Base: the banner pages' (SetBannerPages), when the program gave them.
    virtual void ShowStartPage(int pageIndex);
    virtual void SetPageDisabled(int pageIndex, bool disabled);
    virtual void PgmMenuItemClick(QObject* item);
    virtual bool RunsWithoutMenu();
    virtual bool StartModule();
    virtual int PrimaryLanguage();
    virtual int SubLanguage();
    virtual int CloseMethod();
    virtual void MenuHidden(bool hidden);
    virtual bool IntervalBackup();
    // What the user reads before a program that closes down to hand them to the menu's
    // administration (close method 0) does so; nothing by default.
    virtual std::string AdministrationCloseNotice();

    int ModuleNumber() override;
    bool CheckStart() override;
    void AfterCreate() override;
    void StartFailed() override;
    void TerminateModule() override;
    void CloseModule() override;
    void CloseAll() override;
    void InitBannerPages() override;
    void ReleaseModule() override;
    void GetCaptionText(std::string& text) override;
    bool CanCloseForm() override;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    bool IsRestart() const;
    // A start that waits before the module can work (for another program's files) calls this
    // about once a second: the menu hears that the module is still starting, so that its start
    // time-out runs from now. False once the program has been asked to end (a logout, Ctrl-C, the
    // menu giving up on it): the wait then gives up and the start fails.
    bool StillStarting();
    // The users' setups checked after StartModule instead of before it: a module whose own
    // checks refuse the start then leaves the setup database as it was.
    void SetSetupCheckAfterModule(bool after) { setupCheckAfterModule_ = after; }
    void ReturnToMenu();
    // The module cannot go on after an error its box has shown: it ends with a non-zero exit code,
    // from the menu by handing back with the reason in the stop file.
    void EndAfterFailure(const std::string& reason);
    // Why the start check failed, for the stop file.
    void SetStartFailure(const std::string& reason) { startFailure_ = reason; }
    bool Failed() const { return failed_; }
    void ShowMenu();

    // The program's banner pages (not owned), given before the form is first shown.
    void SetBannerPages(IBannerPages* pages) { bannerPages_ = pages; }
    // The file that keeps the banner page shown last; empty without a work folder.
    std::string BannerPageFile() const;

    TAHubcallImp* Hubcall() const { return hub_.get(); }
    TKvMessageLink* Link() const { return link_.get(); }
    TMenuBuilder* MenuBuilder() const { return builder_.get(); }
    std::string ModuleKey();
    bool Started() const { return started_; }
    int BackupFailures() const { return backupFailures_; }

    QTimer tiBackup;
    QTimer tiRamCheck;
    void tiBackupTimer();
    void tiRamCheckTimer();

    // The check of the user's setup database for modules that use it; a module that uses it
    // cannot start while none is installed.
    using SetupDatabaseCheck = std::function<bool(TKvMainForm& form)>;
    static void SetSetupDatabaseCheck(SetupDatabaseCheck check);

protected:
    void changeEvent(QEvent* event) override;
    // Not between its window's showing and its first activation, when the menu is told that it
    // is up: an end asked for then goes on after it.
    bool CanEndInOrder() override;

private:
    KvParam Administration(int mode);
    void FirstActivation();

    std::unique_ptr<TKvMessageLink> link_;
    std::unique_ptr<TAHubcallImp> hub_;
    std::string startFailure_;
    std::unique_ptr<TMenuBuilder> builder_;
    TMEBruger ownUser_{};
    TMEMedlem ownMember_{};
    IBannerPages* bannerPages_ = nullptr;
    void ChooseMenuItemForTest();
    void ChooseForTest(QStringList names, int delayMs, int triesLeft);

    // The setup database's start check; false with its box shown.
    bool CheckSetupDatabase(const std::string& key);

    bool setupCheckAfterModule_ = false;
    bool started_ = false;
    bool failed_ = false;
    int backupFailures_ = 0;
};

} // namespace kv
