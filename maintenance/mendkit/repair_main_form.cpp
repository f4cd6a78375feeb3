// Mendkit's main form.
#include "maintenance/mendkit/repair_main_form.h"

#include <QMenu>
#include <QTimer>

#include <array>

#include "datalayer/general/user_message_hooks.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/scaling.h"
#include "framework/controls/trace_hook.h"
#include "framework/core/suite_config.h"
#include "framework/core/translate.h"
#include "framework/forms/help_viewer.h"
#include "framework/forms/kv_message_box.h"
#include "framework/mainform/hint_handler.h"
#include "maintenance/mendkit/member_dialog.h"
#include "platform/delphi_format.h"
#include "platform/file_version.h"

namespace kv {

namespace {

// The field module, whose dictionary and help Mendkit uses.
constexpr int FieldModuleNumber = 3;
// Passed to GetModuleDir in FormCreate. FindMainMenu lists the same text at index 2 of its keys.
constexpr const char* FieldModuleKey = "mark";
constexpr int HelpMenuGroup = 60;

// The caption is read as UTF-8, which the Danish letters in "Søg" need. The object name is what
// FindMainMenu compares, so a changed name changes what can be found. QMenu::addAction does not
// take ownership of an action, hence the menu is also handed to the item's constructor. The item
// is returned so that the caller can set OnClick.
TKvMenuItem* Item(QMenu* menu, const char* name, const char* caption) {
    auto* item = new TKvMenuItem(QString::fromUtf8(caption), menu);
    item->setObjectName(QString::fromUtf8(name));
    menu->addAction(item);
    return item;
}

// ReportRydopLine and KeepRunning stay empty here: TRydop drops report lines and a run is not
// asked whether to go on, until somebody sets them through Rydop().Hooks().
TRydopHooks FrameworkBoxes() {
    TRydopHooks hooks;
    hooks.Information = [](const std::string& text) { KvInformation(text); };
    hooks.Error = [](const std::string& text) { KvError(text); };
    return hooks;
}

} // namespace

TKvRepair::TKvRepair() : rydop_(FrameworkBoxes()) {
    setObjectName("KvRepair");
    // Forms are not rescaled.
    SetScalePercent(100);
    // Hints show as soon as the mouse rests and stay ten seconds.
    THintHandler::SetPauses(0, 10000);
    resize(640, 420);
    QPalette olive = palette();
    olive.setColor(QPalette::Window, QColor(128, 128, 0));
    setPalette(olive);
    setAutoFillBackground(true);

    MenuMainMenu = new TKvMainMenu(this);
    MenuMainMenu->setObjectName("MenuMainMenu");
    Hovedmenu1 = MenuMainMenu->addMenu(QStringLiteral("Hoved&menu"));
    Hovedmenu1->setObjectName("Hovedmenu1");
    Item(Hovedmenu1, "mmnuHovedmenuAfslut", "&Afslut")->OnClick = [this](QObject*) { TerminateModule(); };
    QMenu* help = MenuMainMenu->addMenu(QStringLiteral("&Hjælp"));
    help->setObjectName("mmnuHjaelp");
    help->menuAction()->setProperty("GroupIndex", HelpMenuGroup);
    Item(help, "mmnuHjaelpIndhold", "Indhold")->OnClick = [](QObject*) { ShowHelpCommand(THelpCommand::Contents); };
    Item(help, "mmnuHjaelpSoeg", "Søg efter hjælp om...")->OnClick = [](QObject*) {
        ShowHelpCommand(THelpCommand::Finder);
    };
    // CaptionText is static, so the lambda needs no form. It translates at the click, after
    // FormCreate has had its chance to install the dictionary.
    Item(help, "mmnuHjaelpOm", "Om Mendkit...")->OnClick = [](QObject*) { KvInformation(CaptionText()); };
    SetMenu(MenuMainMenu);
    FormCreate();
}

TKvRepair::~TKvRepair() = default;

// Without a directory for the field module it returns early and installs no dictionary. The file
// names are appended to the directory as it stands, so GetModuleDir must end its answer with a
// separator.
void TKvRepair::FormCreate() {
    const std::string moduleDir = SuiteConfig().GetModuleDir(FieldModuleKey);
    if (moduleDir.empty())
        return;
    auto dictionary = std::make_unique<TTranslationDictionary>();
    dictionary->SetFileName(moduleDir + "data/translat.txt");
    dictionary->SetLanguageFileName(moduleDir + "data/language.txt");
    dictionary->SetPrimaryLanguage(6);
    dictionary->SetSubLanguage(0);
    dictionary->Open();
    SetTranslationDictionary(std::move(dictionary));
}

std::string TKvRepair::CaptionText() {
    return Format(Translate("¤0 Korvane v%0:s VUVUDOZAVAV Databasereparationsværktøj"), {ProgramVersion()}) + " - C";
}

void TKvRepair::Activated(bool active, bool first) {
    TKvBasisMainForm::Activated(active, first);
    if (first)
        setWindowTitle(QString::fromStdString(CaptionText()));
    if (active && !memberDialogShown_) {
        // Set before the timer is queued: the window may be activated again before the dialog
        // appears, or when it closes, and must not queue a second one.
        memberDialogShown_ = true;
        // Once the activation is over: the dialog's modal loop does not run inside it.
        QTimer::singleShot(0, this, [this] { ShowMemberDialog(); });
    }
}

// The inner block destroys the dialog, which was given this form and rydop_, before
// TerminateModule starts to end the program.
void TKvRepair::ShowMemberDialog() {
    {
        TKvModalPopupDialog1 dialog(this, rydop_);
        dialog.ShowModal();
    }
    TerminateModule();
}

void TKvRepair::EndAfterError() {
    exitCode_ = 1;
    EndProgram();
}

int TKvRepair::ModuleNumber() {
    return FieldModuleNumber;
}

void TKvRepair::ReleaseModule() {}

// The zero timer lets the caller return to the event loop before SysClose runs. With the form as
// its context, the call is dropped if the form is destroyed first.
void TKvRepair::CloseModule() {
    QTimer::singleShot(0, this, [this] { SysClose(); });
}

bool TKvRepair::CheckStart() {
    // The start check runs for its messages; Mendkit starts whatever it found.
    TKvBasisMainForm::CheckStart();
    return true;
}

QAction* TKvRepair::FindMainMenu(int index) const {
    static constexpr std::array<const char*, 7> Keys{"kvaeg", "bygning", "mark", "oekonomi", "svin", "evledger",
                                                     "bidragsb"};
    // Read once, so the start and end lines of one call are either both traced or both left out.
    const bool tracing = SuiteConfig().GetLogLevel() > 2;
    if (tracing)
        Trace("TKvMenu.FindMainMenu start");
    // The range is checked before the cast: -1 as a size_t would be a huge index. Both -1 and 7
    // fall through to nullptr.
    if (index >= 0 && index < static_cast<int>(Keys.size()))
        for (QAction* item : Hovedmenu1->actions())
            if (item->objectName() == QString::fromLatin1(Keys[static_cast<size_t>(index)])) {
                if (tracing)
                    Trace("TKvMenu.FindMainMenu exit");
                return item;
            }
    if (tracing)
        Trace("TKvMenu.FindMainMenu end");
    return nullptr;
}

} // namespace kv
