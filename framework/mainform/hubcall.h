// A module's side of its start and stop files and of its state reports to the menu: reads the
// sealed start file (who, which member, which language, which menu window), writes and seals the
// stop file when it hands back, posts its states and carries out the menu's requests.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

#include "framework/core/me_records.h"
#include "platform/ipc/ipc_folder.h"

namespace kv {

class TIniFile;
class TKvMessageLink;
class TPgmMenuItem;

class THubcall {
public:
    virtual ~THubcall() = default;
    virtual void GetCloseAction(std::string& aktion);
    virtual void ReadExtra(TIniFile& ini);
    virtual void ShowModuleWindow(bool visible);
    virtual void ReadStartFile();
    // True when the stop file was written and sealed.
    virtual bool WriteStopFile(const std::string& modulValg, const std::string& menuValg,
                               const std::string& aktion);
    virtual void HandBack(const TPgmMenuItem& item);
    virtual void NotifyClosed();
    virtual void NotifyVisible();
    // Hands back with "afslut"; false when the menu that started the module is gone (it was
    // killed, whether or not another menu runs since): the module then ends by itself.
    virtual bool ExitToMenu();
    virtual void MenuMsg(int type);
    virtual void ReturnToMenu(const std::string& menuValg);
};

class THubcallImp : public THubcall {
public:
    // States go out through link's window (none without a link).
    THubcallImp(const std::string& moduleKey, TKvMessageLink* link);

    void SetMainForm(QWidget* form) { mainForm_ = form; }
    QWidget* MainForm() const { return mainForm_; }
    // The start file's menu window while it lives, else the window with the menu's caption, else 0.
    ipc::WindowId MenuWindow() const;
    // The window the start file named, 0 when it named no live window.
    ipc::WindowId StoredMenuWindow() const { return menuWindow_; }
    ipc::WindowId OwnWindow() const;
    bool StartFileExists() const;
    std::string StartFilePath() const; // a native path
    std::string StopFilePath() const;

    void GetCloseAction(std::string& aktion) override;
    void ReadExtra(TIniFile& ini) override;
    void ShowModuleWindow(bool visible) override;
    // Raises kv::EInOutError when the file cannot be read.
    void ReadStartFile() override;
    // Nothing without a main form. A file that cannot be written or sealed is reported to the
    // user (the menu would reject it) and answers false.
    bool WriteStopFile(const std::string& modulValg, const std::string& menuValg,
                       const std::string& aktion) override;
    // Asks the main form's close method (KV_CLOSEMETHOD): 0 hands back with GetCloseAction, 1
    // stays resident, anything else raises EKvFatalErr "Illegal close method" before writing.
    void HandBack(const TPgmMenuItem& item) override;
    void NotifyClosed() override;
    void NotifyVisible() override;
    bool ExitToMenu() override;
    void MenuMsg(int type) override;
    void ReturnToMenu(const std::string& menuValg) override;
    // The module cannot go on: the stop file says so (resultat 0 and the reason) and hands back
    // to the menu, which closes the module and shows itself.
    void FailToMenu(const std::string& reason);
    // A start that failed: the stop file says so (in place of the last run's), before the report
    // that the module has closed.
    void RecordFailedStart(const std::string& reason);

    const std::string& ModuleKey() const { return moduleKey_; }
    const std::string& MenuChoice() const { return menuChoice_; }
    bool Restart() const { return restart_; }
    int PrimaryLanguage() const { return language_; }
    int SubLanguage() const { return subLanguage_; }
    int MinimumRamAvail() const { return minimumRam_; }
    bool Hidden() const { return hidden_; }
    TMEBruger& User() { return user_; }
    TMEMedlem& Member() { return member_; }

protected:
    TKvMessageLink* Link() const { return link_; }

private:
    bool PostState(int state);

    QPointer<QWidget> mainForm_;
    ipc::WindowId menuWindow_ = 0;
    std::string failure_; // the reason the module failed; empty while it works
    std::string moduleKey_;
    std::string menuChoice_;
    bool restart_ = false;
    int language_ = 0;
    int subLanguage_ = 0;
    int minimumRam_ = 0;
    TMEBruger user_{};
    TMEMedlem member_{};
    bool hidden_ = false;
    TKvMessageLink* link_;
};

} // namespace kv
