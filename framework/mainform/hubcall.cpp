// Start and stop files and the state reports of a module.
#include "framework/mainform/hubcall.h"

#include "datalayer/general/crc32_seal.h"
#include "datalayer/general/kv_exceptions.h"
#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_perform.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/menu_builder.h"
#include "framework/mainform/menu_protocol.h"
#include "framework/mainform/message_link.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

// The base class is a hub that does nothing. Its false answers matter: from ExitToMenu, false
// tells the caller that no menu will close the module, so it ends by itself.
void THubcall::GetCloseAction(std::string&) {}
void THubcall::ReadExtra(TIniFile&) {}
void THubcall::ShowModuleWindow(bool) {}
void THubcall::ReadStartFile() {}
bool THubcall::WriteStopFile(const std::string&, const std::string&, const std::string&) {
    return false;
}
void THubcall::HandBack(const TPgmMenuItem&) {}
void THubcall::NotifyClosed() {}
void THubcall::NotifyVisible() {}
bool THubcall::ExitToMenu() {
    return false;
}
void THubcall::MenuMsg(int) {}
void THubcall::ReturnToMenu(const std::string&) {}

THubcallImp::THubcallImp(const std::string& moduleKey, TKvMessageLink* link)
    : moduleKey_(moduleKey), link_(link) {}

// The stored window is tested again on each call, as the menu can have gone since the start file
// was read.
ipc::WindowId THubcallImp::MenuWindow() const {
    if (menuWindow_ != 0 && ipc::WindowExists(menuWindow_))
        return menuWindow_;
    return ipc::FindWindowByCaption(Translate(MenuWindowCaption));
}

ipc::WindowId THubcallImp::OwnWindow() const {
    return link_ != nullptr ? link_->Id() : 0;
}

std::string THubcallImp::StartFilePath() const {
    return ResolvePath(StartFileName(moduleKey_)).string();
}

std::string THubcallImp::StopFilePath() const {
    return ResolvePath(GetConfigDir() + moduleKey_ + ".STP").string();
}

bool THubcallImp::StartFileExists() const {
    return std::filesystem::is_regular_file(StartFilePath());
}

void THubcallImp::GetCloseAction(std::string& aktion) {
    aktion = "lukned";
}

void THubcallImp::ReadExtra(TIniFile&) {}

void THubcallImp::ShowModuleWindow(bool visible) {
    if (mainForm_ == nullptr)
        return;
    mainForm_->setVisible(visible);
    if (visible) {
        mainForm_->raise();
        mainForm_->activateWindow();
    }
}

void THubcallImp::ReadStartFile() {
    TIniFile ini(StartFilePath());
    // The reads below all carry defaults, so an absent file has to be caught here or it could pass
    // for a start file with nothing filled in.
    if (!ini.Exists())
        throw EInOutError("Startfilen " + StartFilePath() + " kan ikke læses", ENOENT);
    const int handle = ini.ReadInteger("START", "windowshandle", 0);
    // A dead handle is stored as 0. MenuWindow then searches by caption, and ExitToMenu counts the
    // starting menu as gone.
    menuWindow_ = ipc::WindowExists(handle) ? handle : 0;
    // Only the value 0 marks a restart; a missing key reads as 1, a first start.
    restart_ = ini.ReadInteger("START", "foerstegang", 1) == 0;
    language_ = ini.ReadInteger("START", "National_Language", 0);
    subLanguage_ = ini.ReadInteger("START", "National_SubLanguage", 0);
    minimumRam_ = ini.ReadInteger("START", "MinimumRamAvail", 0);
    menuChoice_ = ini.ReadString("START", "menuvalg", "");
    user_.ReadIni(ini);
    member_.ReadIni(ini);
    // Comes last, so an override finds the common fields already filled.
    ReadExtra(ini);
}

bool THubcallImp::WriteStopFile(const std::string& modulValg, const std::string& menuValg,
                                const std::string& aktion) {
    // A failed start may have no form yet, but its reason still has to reach the stop file.
    // failure_ is not cleared again in this class, so later stop files of the same hub also carry
    // resultat 0.
    if (mainForm_ == nullptr && failure_.empty())
        return false;
    const std::string path = StopFilePath();
    try {
        TIniFile ini(path);
        ini.WriteString("STOP", "resultat", failure_.empty() ? "1" : "0");
        ini.WriteString("STOP", "resultattekst", failure_.empty() ? "OK" : failure_);
        ini.WriteString("STOP", "aktion", aktion);
        ini.WriteString("STOP", "modulvalg", modulValg);
        ini.WriteString("STOP", "menuvalg", menuValg);
        // A start that failed before its window was made has no placement to hand over.
        const bool maximized = mainForm_ != nullptr && mainForm_->isMaximized();
        ini.WriteString("STOP", "maximized", maximized ? "1" : "0");
        // While maximized, vindue is not written, so a placement already in the file survives. The
        // right and bottom edges are left plus width and top plus height: a frame at 40 that is
        // 640 wide gives 680, where QRect::right() would give 679.
        if (!maximized && mainForm_ != nullptr) {
            const QRect r = mainForm_->frameGeometry();
            ini.WriteString("STOP", "vindue",
                            std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
                                std::to_string(r.left() + r.width()) + "," +
                                std::to_string(r.top() + r.height()));
        }
        member_.WriteIni(ini, false);
        user_.WriteIni(ini, false);
    } catch (const EInOutError& e) {
        KvError("Stopfilen " + path + " kan ikke skrives: " + FileErrorReason(e.Code()));
        return false;
    }
    // An unsealed stop file is refused by the menu: tell the user here rather than report it done.
    bool sealed = false;
    // The seal covers the finished file and must come after the last write; a value changed later
    // would no longer match it.
    try {
        sealed = WriteIniSeal(path);
    } catch (const Exception&) {
        sealed = false; // a file too large to seal
    }
    if (!sealed) {
        KvError("Stopfilen " + path + " kan ikke forsegles");
        return false;
    }
    return true;
}

// Posts to whichever menu MenuWindow finds and sends the module's own window along, so the menu
// can tell who reports. Without a menu or a link it answers false and nothing goes out.
bool THubcallImp::PostState(int state) {
    const ipc::WindowId menu = MenuWindow();
    return menu != 0 && link_ != nullptr && link_->Post(menu, KV_MENUMSG, state, OwnWindow());
}

void THubcallImp::HandBack(const TPgmMenuItem& item) {
    if (mainForm_ == nullptr)
        return;
    std::string aktion;
    switch (CPerform(mainForm_, KV_CLOSEMETHOD)) {
    case 0:
        GetCloseAction(aktion);
        break;
    case 1:
        aktion = "resident";
        break;
    default:
        // Raises, so control never reaches the write below with an empty aktion.
        KvSysError("Illegal close method");
    }
    // The state follows only after the file is written and sealed, so a menu that reacts at once
    // finds a complete stop file.
    if (WriteStopFile(item.ModuleKey, item.ItemKey, aktion))
        PostState(KVST_CHANGE);
}

void THubcallImp::NotifyClosed() {
    PostState(KVST_HASCLOSED);
}

void THubcallImp::NotifyVisible() {
    PostState(KVST_ISVISIBLE);
}

bool THubcallImp::ExitToMenu() {
    if (mainForm_ == nullptr)
        return false;
    // Only the menu that started the module closes it: a menu started since does not know it and
    // would leave it waiting for a close that never comes.
    const bool ownMenu = menuWindow_ != 0 && ipc::WindowExists(menuWindow_);
    // A stop file that cannot be written was reported: with its menu there the module stays for
    // the user to try again.
    if (!WriteStopFile("", "", "afslut"))
        return ownMenu;
    // With the starting menu gone, the stop file has been written but no state is posted, and
    // false lets the module end by itself.
    return ownMenu && PostState(KVST_CHANGE);
}

void THubcallImp::MenuMsg(int type) {
    if (mainForm_ == nullptr)
        return;
    switch (type) {
    case MenuRequestHide:
        ShowModuleWindow(false);
        CPerform(mainForm_, KV_MENUHIDDEN, 1);
        hidden_ = true;
        break;
    case MenuRequestShow:
        // The state goes out even when the module was not hidden, whereas the form hears
        // KV_MENUHIDDEN 0 only after an earlier hide. hidden_ is cleared last, since the test
        // above needs it.
        NotifyVisible();
        if (hidden_)
            CPerform(mainForm_, KV_MENUHIDDEN, 0);
        ShowModuleWindow(true);
        hidden_ = false;
        break;
    case MenuRequestClose:
        // Posted rather than performed, so this call returns before the form starts to close.
        CPost(mainForm_, WM_CLOSE_MSG);
        break;
    default:
        break;
    }
}

void THubcallImp::ReturnToMenu(const std::string& menuValg) {
    if (mainForm_ == nullptr)
        return;
    if (WriteStopFile(AnsiLowerCase(moduleKey_), AnsiLowerCase(menuValg), "lukned"))
        PostState(KVST_CHANGE);
}

// Sets failure_ before writing, which lets WriteStopFile run without a form. An empty reason
// becomes "Fejl", because an empty failure_ means that the module works. No state is posted here;
// the caller reports the close afterwards.
void THubcallImp::RecordFailedStart(const std::string& reason) {
    failure_ = reason.empty() ? std::string("Fejl") : reason;
    WriteStopFile("menu", "", "lukned");
}

// The reason is kept even when there is no form to hand back, so a stop file written later still
// reports the failure.
void THubcallImp::FailToMenu(const std::string& reason) {
    failure_ = reason.empty() ? std::string("Fejl") : reason;
    if (mainForm_ == nullptr)
        return;
    if (WriteStopFile("menu", "", "lukned"))
        PostState(KVST_CHANGE);
}

} // namespace kv
