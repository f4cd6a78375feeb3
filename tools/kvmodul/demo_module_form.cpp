// The demonstration module's main form.
#include "tools/kvmodul/demo_module_form.h"

#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "datalayer/general/program_switches.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_tool_bar.h"
#include "framework/core/suite_config.h"
#include "framework/forms/menu_builder.h"
#include "platform/termination_signals.h"

namespace kvmodul {

using namespace kv;

namespace {

// The text is read as UTF-8 because the Danish letters stand in the source as such. The stretch
// below the label keeps it at the top of the page. The page has no parent here; the tab widget
// takes it over in addTab.
QWidget* Page(const char* text) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QString::fromUtf8(text), page);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch();
    return page;
}

} // namespace

TDemoModuleForm::TDemoModuleForm() {
    setObjectName("DemoModuleForm");
    setWindowTitle(QStringLiteral("Korvane - Evledger"));
    resize(640, 420);
    mainMenu_ = new TKvMainMenu(this);
    mainMenu_->setObjectName("mnuMain");
    mainMenu_->addMenu(QStringLiteral("&Moduler"));
    QMenu* file = mainMenu_->addMenu(QStringLiteral("&Filer"));
    auto* admin = new TKvMenuItem(QStringLiteral("Administration..."), file);
    admin->setObjectName("miAdministration");
    // The same message that RunStartOption sends for "popup" without a mode, so the menu item and
    // the start option open the same setup.
    admin->OnClick = [this](QObject*) { CPerform(this, KV_MENUSETUPUSER); };
    file->addAction(admin);
    auto* back = new TKvMenuItem(QStringLiteral("Tilbage til menuen"), file);
    back->setObjectName("miReturn");
    back->OnClick = [this](QObject*) { ReturnToMenu(); };
    file->addAction(back);
    SetMenu(mainMenu_);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(mainMenu_);
    layout->addWidget(ToolBar());
    pages_ = new QTabWidget(this);
    pages_->setObjectName("pgBanner");
    pages_->addTab(Page("Oversigt over bedriftens husdyr og gødning."), QStringLiteral("Oversigt"));
    pages_->addTab(Page("Kontrol af indberetningen før den sendes."), QStringLiteral("Kontrol"));
    layout->addWidget(pages_);
    // Made after both tabs are in place. The form keeps the ownership and the base class gets the
    // bare pointer. As a member, banner_ is destroyed before the base class deletes the child
    // widget pages_ that it refers to.
    banner_ = std::make_unique<TTabBannerPages>(pages_);
    SetBannerPages(banner_.get());
}

int TDemoModuleForm::ModuleNumber() {
    // The protocol test expects this number as the argument of the module's start question to the
    // menu, so the two must change together.
    return 10;
}

bool TDemoModuleForm::UseSetupDatabase() {
    return false;
}

int TDemoModuleForm::CloseMethod() {
    // The answer can change while the module runs: it is 0 until RunStartOption has met the verb
    // "resident".
    return resident_ ? 1 : 0;
}

// Looks for the file every 100 ms, at most 600 times. Both a file that turns up and a wait that
// runs out let the start go on; only an interruption makes it fail.
bool TDemoModuleForm::StartModule() {
    const char* hold = std::getenv("KORVANE_KVMODUL_START_WAIT");
    if (hold == nullptr || *hold == '\0')
        return true;
    const bool silent = std::getenv("KORVANE_KVMODUL_START_SILENT") != nullptr;
    for (int i = 0; i < 600 && !std::filesystem::exists(hold); ++i) {
        // The silent wait looks only for a termination signal. The other one calls StillStarting
        // in each round and gives up as soon as that returns false.
        if (silent ? TTerminationSignals::Received() != 0 : !StillStarting()) {
            SetStartFailure("Starten blev afbrudt");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

KvParam TDemoModuleForm::Perform(int msg, KvParam wParam, KvParam lParam) {
    const KvParam answer = TKvMainForm::Perform(msg, wParam, lParam);
    // The base class handles the message first. The option then runs from the event loop, after
    // this call has returned, because it may hand back or open a setup. With the form as context,
    // the timer is dropped if the form is gone by then.
    if (msg == KV_FORMINITIALIZED)
        QTimer::singleShot(0, this, [this] { RunStartOption(); });
    return answer;
}

void TDemoModuleForm::RunStartOption() {
    if (Hubcall() == nullptr)
        return;
    std::string option = SuiteConfig().StartFileOption(1, ModuleKey());
    // The menu program writes no options: its tests hand the module one through the environment.
    if (const char* given = std::getenv("KORVANE_KVMODUL_OPTION"); option.empty() && given != nullptr)
        option = given;
    // Takes the verb off and leaves the rest in option: "lukned mark" gives the verb "lukned" and
    // leaves "mark" as the module key.
    const std::string verb = SplitAtSeparator(option, ' ');
    if (verb == "afslut") {
        Hubcall()->ExitToMenu();
    } else if (verb == "lukned" || verb == "resident") {
        // Set before HandBack, so that CloseMethod already gives the right answer if it is asked
        // during the hand-back.
        resident_ = verb == "resident";
        TPgmMenuItem item;
        // The key "mark" gives the item "mark1"; without a key it becomes "menu" and "menu1".
        item.ModuleKey = option.empty() ? std::string("menu") : option;
        item.ItemKey = item.ModuleKey + "1";
        Hubcall()->HandBack(item);
    } else if (verb == "popup") {
        // A text that is no number becomes 0 and, like 1 and other unknown modes, ends in the user
        // setup.
        const int mode = option.empty() ? 1 : std::atoi(option.c_str());
        CPerform(this, mode == 2 ? KV_MENUSETUPLEVEL : mode == 3 ? KV_MENUSETUPMEMBER : KV_MENUSETUPUSER);
    }
}

} // namespace kvmodul
