// Evledger's main window.
#include "evledger/shell/forms/ev_main_form.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "datalayer/general/user_message_hooks.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/ev_about_box.h"
#include "evledger/shell/forms/ev_detail_page.h"
#include "evledger/shell/forms/period_dialog.h"
#include "evledger/shell/grundoplysninger.h"
#include "framework/controls/clipboard_shortcuts.h"
#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/hourglass.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_tool_bar.h"
#include "framework/controls/menu_execution.h"
#include "framework/controls/scaling.h"
#include "framework/controls/virtual_keys.h"
#include "framework/core/suite_config.h"
#include "framework/forms/help_viewer.h"
#include "framework/forms/kv_message_box.h"
#include "framework/setups/kv_setup.h"
#include "platform/platform_errors.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Used twice when the start work meets an unexpected error: first as the text shown in the error
// box, then as the reason handed to EndWithUnusableDatabases. An upgrade that reports
// EUpgradeFailed has shown its own message and does not use these texts.
const std::string NormVersionFailure = "Alvorlig fejl: Kan ikke læse strukturversion af normdatabasen";
const std::string PropertyVersionFailure =
    "Alvorlig fejl: Kan ikke læse strukturversion af ejendomsdatabasen";

} // namespace

namespace {

// The structure versions this program works with. RunStartWork compares with "not equal", so a
// version read as 0 or a higher one also leads to Upgrade, not just a lower one. Raising a number
// here therefore needs an upgrade step that reaches it.
constexpr int PropertyVersionNow = 9;
constexpr int NormVersionNow = 13;

// Reads the bytes as UTF-8, as QString::fromStdString does, which the Danish letters in these
// texts depend on.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The tool bar box's designed width, or wider where the text it shows needs more at its font.
int WidthShowing(const QComboBox& box, int designed, const QString& text) {
    // The style is asked how wide a combo box must be around the text, because frame and arrow
    // differ from style to style. Four pixels are added to the text's own width before asking. The
    // designed width is scaled and acts as the lower limit: if it scales to 173 and the style
    // wants 190, the result is 190; if the style wants 150, it stays 173.
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    const QFontMetrics metrics(box.font());
    const QSize contents(metrics.horizontalAdvance(text) + 4, metrics.height());
    return std::max(ScaleSize(designed),
                    box.style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, &box).width());
}

} // namespace

const std::string TfrmEvMain::PeriodInformation =
    "OPRET NY PERIODE:\rOpret en ny periode ved at trykke på Rediger, Vælg, Periode i menulinien. I dialogen "
    "\"Vælg periode\" kan du angive til- og fradato\r\rÆNDRE PERIODE:\rDu kan ændre en periode ved at trykke "
    "på "
    "Rediger, Vælg, Periode i menulinien. Til- og fradato kan ændres ved at overskrive";

// The year turns on 1 August. A period starting 1 August 2003 has m = 8 and gives 2004, while one
// starting 31 July 2003 has m = 7 and gives 2003. ImportFieldData passes the result to the field
// import together with the member number.
int HarvestYearOf(TDateTime periodStart) {
    int y, m, d;
    DecodeDate(periodStart, y, m, d);
    return m >= 8 ? y + 1 : y;
}

// Builds the window without touching a database: it hooks up the dialogs, registers the factories,
// then makes menus, tool bar and pages. The order matters, since BuildPages and UpdateEditCommands
// look up actions that BuildMenus has put in actions_. The databases come later through
// StartModule, and version upgrades later still, when the timer set up at the end fires.
TfrmEvMain::TfrmEvMain(TEvApplication& app, TEvRegistries registries, TEvStartOptions options)
    : app_(app), registries_(std::move(registries)), options_(options) {
    setObjectName("frmEvMain");
    setWindowTitle(QStringLiteral("Korvane - Evledger"));
    resize(800, 560);
    Session.Dialogs.Information = [](const std::string& t) { KvInformation(t); };
    Session.Dialogs.Error = [](const std::string& t) { KvError(t); };
    // The answer 6 is passed on as true; every other result of the box counts as a no.
    Session.Dialogs.Question = [](const std::string& t) { return KvQuestion(t) == 6; };
    // The three progress functions share this one pointer, so they must be used as start, steps,
    // end. It is a QPointer and turns null when the dialog is deleted, also when this window takes
    // the dialog with it, so a late step or end does nothing instead of reaching a dead dialog.
    auto progress = std::make_shared<QPointer<QProgressDialog>>();
    Session.Dialogs.ProgressStart = [this, progress](const std::string& caption, int maximum) {
        auto* dialog = new QProgressDialog(this);
        dialog->setWindowTitle(Q(caption));
        // Without a cancel button the user is offered no way to break off, as nothing here passes
        // a cancellation on to the work being shown.
        dialog->setCancelButton(nullptr);
        dialog->setRange(0, maximum);
        dialog->setValue(0);
        dialog->setMinimumDuration(0);
        dialog->show();
        *progress = dialog;
    };
    Session.Dialogs.ProgressStep = [progress] {
        if (*progress) {
            (*progress)->setValue((*progress)->value() + 1);
        }
    };
    Session.Dialogs.ProgressEnd = [progress] {
        if (*progress) {
            (*progress)->deleteLater();
        }
    };
    Session.Dialogs.ProcessMessages = [] { QCoreApplication::processEvents(); };

    // The shell's own data modules; the later parts register theirs in the other slots.
    app_.SetFactory(EvSlot::dmEvMain, [this](TEvApplication&) {
        // The paths are read when the factory runs, not when it is registered. StartModule must
        // therefore have filled configIni_ and startFile_ before it asks for this slot; at
        // construction they are not yet resolved.
        EvMainSettings s = ReadEvMainSettings(configIni_, startFile_);
        s.processMessages = [] { QCoreApplication::processEvents(); };
        s.lockWait = options_.LockWait;
        s.whileWaiting = [this] { return StillStarting(); };
        auto dm = std::make_unique<TdmEvMain>(s);
        // The session keeps a bare pointer into the data module. Moving the unique_ptr out does
        // not move the module itself, so the address stays good for as long as the module lives
        // and no longer.
        Session.NormFile = &dm->dbEvNormer;
        return dm;
    });
    // This module works on the one in the dmEvMain slot and holds on to it by reference, so it is
    // not made when that slot is empty. Callers of dmGrundoplysninger() must for that reason be
    // ready for null.
    app_.SetFactory(EvSlot::dmGrundoplysninger, [this](TEvApplication& a) -> std::unique_ptr<TEvInstance> {
        TdmEvMain* dm = a.As<TdmEvMain>(EvSlot::dmEvMain);
        if (!dm) {
            return nullptr;
        }
        return std::make_unique<TdmGrundoplysninger>(*dm, Session, &a);
    });
    app_.onError = [](const std::string& t) { KvError(t); };

    mnuEvMain_ = new TKvMainMenu(this);
    mnuEvMain_->setObjectName("mnuEvMain");
    BuildMenus();
    UpdateEditCommands();
    SetMenu(mnuEvMain_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mnuEvMain_);
    layout->addWidget(ToolBar());
    BuildToolBar();
    BuildPages();
    layout->addWidget(bpMain_, 1);

    // Runs the start work once from the event loop. The interval of 0 is a starting value:
    // showEvent sets 50 ms and starts the timer when the window is first shown.
    timerDbKonvertering.setObjectName("timerDbKonvertering");
    timerDbKonvertering.setSingleShot(true);
    timerDbKonvertering.setInterval(0);
    connect(&timerDbKonvertering, &QTimer::timeout, this, [this] { RunStartWork(); });
}

// The flag goes up first because pages report back while they are being closed. With it set,
// ForgetActiveDetailForm and UpdateEditCommands do nothing, and SetActiveDetailForm merely stores
// the pointer, so no half-destroyed menu item is switched.
TfrmEvMain::~TfrmEvMain() {
    destroying_ = true;
    activeDetail_ = nullptr;
    // The pages leave while the actions they switch still exist.
    BeforeDestruction();
    EndInnerForms();
    // CreateHandler installed a function that captures this window in a place shared by the child
    // forms. It is taken out under the same condition it was put in, or a later call would reach a
    // window that is gone.
    if (registries_.UnitNames) {
        TKvChildDetailForm::UnitNamesSource() = nullptr;
    }
}

// Looked up in the slot at each call instead of being stored, so the answer follows the module's
// creation. It can be null, before StartModule for one, and callers test for that.
TdmEvMain* TfrmEvMain::dmEvMain() const {
    return app_.As<TdmEvMain>(EvSlot::dmEvMain);
}

TdmGrundoplysninger* TfrmEvMain::dmGrundoplysninger() const {
    return app_.As<TdmGrundoplysninger>(EvSlot::dmGrundoplysninger);
}

// Makes a command and files it in actions_ under its object name, which is how Action(), the tool
// bar buttons and the shortcut search in Perform find it. Names must be unique, as a second one
// would replace the first in the map. A null menu gives a command that this window owns but shows
// nowhere by itself. The item is returned so that callers can go on with setCheckable.
TKvMenuItem* TfrmEvMain::AddAction(QMenu* menu, const char* name, const char* caption,
                                   const QKeySequence& key, unsigned help, std::function<void()> run) {
    auto* item = new TKvMenuItem(QString::fromUtf8(caption), menu ? static_cast<QObject*>(menu) : this);
    item->setObjectName(name);
    if (!key.isEmpty()) {
        item->SetShortCut(key);
    }
    item->SetHelpContext(help);
    if (run) {
        // Errors from a command end here and do not travel on into Qt's event handling. EAbort
        // must be caught ahead of std::exception, or an abort that was already explained would
        // bring up a second box.
        item->OnClick = [this, run](QObject*) {
            try {
                run();
            } catch (const EAbort&) {
                // already shown
            } catch (const std::exception& e) {
                Session.Dialogs.Fail(e.what());
            }
        };
    } else {
        // A command given no function starts out disabled; nothing in this form gives it something
        // to do.
        item->setEnabled(false);
    }
    if (menu) {
        menu->addAction(item);
    }
    actions_[name] = item;
    return item;
}

// Called when the focus moves to another grid page, or with null when there is none. The bound
// setup survives only while its own page is the active one. If page A's setup is bound and B
// becomes active, the cast gives B, which differs from A, and the five layout commands are
// switched off. Null does the same.
void TfrmEvMain::SetActiveDetailForm(IEvDetailPage* page) {
    activeDetail_ = page;
    // A page that is not the one whose setup is bound also rests the setup commands.
    if (!destroying_ && setupPage_ && dynamic_cast<TKvBasisForm*>(page) != setupPage_.data()) {
        setupPage_ = nullptr;
        EnableSetupCommands(false);
    }
    UpdateEditCommands();
}

// A page that is closing calls this with itself. If another page has become active in the meantime
// the call changes nothing, so a late goodbye cannot clear the newer page.
void TfrmEvMain::ForgetActiveDetailForm(const IEvDetailPage* page) {
    if (!destroying_ && activeDetail_ == page) {
        SetActiveDetailForm(nullptr);
    }
}

// Brings the commands that depend on the current cell or page in line with it. It runs when the
// active page changes and again each time a menu holding one of the clipboard commands is about to
// open, since the cell may have changed with no page change.
void TfrmEvMain::UpdateEditCommands() {
    if (destroying_) {
        return;
    }
    IEvDetailPage* p = activeDetail_;
    // The text page's clipboard counts only while no grid page is active. The commands are then on
    // without asking further, whereas a grid page is asked for each operation.
    const bool text = !p && bool(registries_.TextClipboard);
    // A menu that offers the commands brings them up to date as it opens.
    for (const char* name : {"actMainRedKlipFelt", "actMainRedKopierFelt", "actMainRedIndsaetFelt"}) {
        if (TKvMenuItem* a = Action(name)) {
            for (QObject* o : a->associatedObjects()) {
                if (auto* menu = qobject_cast<QMenu*>(o)) {
                    // This code runs many times over the same menus, and the unique connection
                    // keeps the calls from piling up. Qt can recognise a repeated connection for a
                    // member function but not for a lambda, so the slot must stay a member
                    // function.
                    connect(menu, &QMenu::aboutToShow, this, &TfrmEvMain::UpdateEditCommands,
                            Qt::UniqueConnection);
                }
            }
        }
    }
    // The states are worked out with the page test first in each entry, so without a page they
    // come out false and no page is called. An action that does not exist is skipped in the loop
    // below.
    const std::pair<const char*, bool> states[] = {
        {"actMainRedBasisvaerdi", p && p->OffersBasisValue()},
        {"actMainRedKlipFelt", text || (p && p->CanCutField())},
        {"actMainRedKopierFelt", text || (p && p->CanCopyField())},
        {"actMainRedIndsaetFelt", text || (p && p->CanPasteField())},
        {"actOvfFoderIndkTilOpfodret", p && p->OffersCommand("actOvfFoderIndkTilOpfodret")},
        {"actOvfGrovfoderIndkTilOpfodret", p && p->OffersCommand("actOvfGrovfoderIndkTilOpfodret")}};
    for (const auto& [name, on] : states) {
        if (TKvMenuItem* a = Action(name)) {
            a->setEnabled(on);
        }
    }
}

void TfrmEvMain::HideDetailHints() {
    if (activeDetail_) {
        activeDetail_->HideHints();
    }
}

// Searches with find, since indexing the map would add an empty entry for an unknown name, and the
// loop in Perform would then meet a null item.
TKvMenuItem* TfrmEvMain::Action(const std::string& name) const {
    const auto it = actions_.find(name);
    return it == actions_.end() ? nullptr : it->second;
}

// Fills two kinds of commands. Those given a menu appear at once under Hovedmenu, Opsætning or
// Hjælp, while those given a null menu are just kept in actions_ for pages to use. The handlers
// read activeDetail_ when they run, not when they are made, so one set of commands serves
// whichever page is active at that moment.
void TfrmEvMain::BuildMenus() {
    auto top = [this](const char* name, const char* caption, int group) {
        auto* item = new TKvMenuItem(QString::fromUtf8(caption), mnuEvMain_);
        item->setObjectName(name);
        item->SetGroupIndex(group);
        auto* menu = new QMenu(mnuEvMain_);
        item->setMenu(menu);
        mnuEvMain_->addAction(item);
        return menu;
    };
    // Applied to the menus of the main form itself, so that a hint window beside a page's control
    // does not stay on the screen while one of them is open.
    auto hidesHints = [this](QMenu* menu) {
        connect(menu, &QMenu::aboutToShow, this, &TfrmEvMain::HideDetailHints);
        return menu;
    };
    QMenu* hoved = hidesHints(top("mnuMainHovedmenu", "Hoved&menu", 1));
    auto* admin = new TKvMenuItem(QStringLiteral("A&dministration..."), hoved);
    admin->setObjectName("mnuMainHovedmenuAdministration");
    admin->OnClick = [this](QObject*) { ShowMenu(); };
    hoved->addAction(admin);
    hoved->addSeparator();
    AddAction(hoved, "actMainHovedmenuUdskriv", "&Udskriv...", QKeySequence(Qt::CTRL | Qt::Key_P), 249,
              [this] { PrintCommand(); });
    hoved->addSeparator();
    AddAction(hoved, "actMainHovedmenuLommeregner", "&Lommeregner...", QKeySequence(Qt::ALT | Qt::Key_F1), 0,
              [this] { StartCalculator(); });
    hoved->addSeparator();
    AddAction(hoved, "actMainHovedmenuAfslut", "&Afslut", QKeySequence(Qt::ALT | Qt::Key_F4), 250,
              [this] { Exit(); });
    AddAction(nullptr, "actRestartApplication", "Genstart Evledger", {}, 0, [this] { Restart(); });

    // The commands the pages merge into the menu bar with their own Rediger, Vis and Funktioner.
    auto page = [this](const char* name) -> IEvDetailPage* {
        (void)name;
        return activeDetail_;
    };
    AddAction(nullptr, "actMainRedFortrydLinie", "&Fortryd linie", QKeySequence(Qt::CTRL | Qt::Key_Z), 225,
              [page] {
                  if (IEvDetailPage* p = page(""))
                      p->UndoCurrentRow();
              });
    AddAction(nullptr, "actMainRedBasisvaerdi", "&Basisværdi", QKeySequence(Qt::CTRL | Qt::Key_B), 226,
              [page] {
                  if (IEvDetailPage* p = page(""))
                      p->ApplyBasisValue();
              });
    AddAction(nullptr, "actMainRedNyNorm", "&Ny norm", QKeySequence(Qt::CTRL | Qt::Key_N), 227, [page] {
        if (IEvDetailPage* p = page(""))
            p->NewNormFromCurrentRow();
    });
    AddAction(nullptr, "actMainRedSletLinie", "&Slet linie", QKeySequence(Qt::CTRL | Qt::Key_D), 232, [page] {
        // A refused delete leaves the line and its totals as they were stored.
        if (IEvDetailPage* p = page(""); p && p->DeleteCurrentLine()) {
            p->ExtraDeleteAction();
        }
    });
    // The last number is the operation: 0 cut, 1 copy, 2 paste. It picks the function in the array
    // below, chooses the page's method and is handed to TextClipboard, so the three places must
    // keep the same numbering.
    const struct {
        const char* name;
        const char* caption;
        Qt::Key key;
        unsigned help;
        int op;
    } clip[] = {{"actMainRedKlipFelt", "Kli&p felt", Qt::Key_X, 233, 0},
                {"actMainRedKopierFelt", "&Kopiér felt", Qt::Key_C, 234, 1},
                {"actMainRedIndsaetFelt", "&Indsæt felt", Qt::Key_V, 235, 2}};
    for (const auto& c : clip) {
        // Copied into a local so that each handler keeps its own number after the loop has ended.
        const int op = c.op;
        AddAction(nullptr, c.name, c.caption, QKeySequence(Qt::CTRL | c.key), c.help, [this, op] {
            // An edit beside a page's grid keeps its own clipboard: the keys act where the user
            // types, not on the grid's field.
            if (QWidget* current = CurrentControl();
                activeDetail_ && qobject_cast<QLineEdit*>(current) && CPerform(current, KV_GETGRID) == 0) {
                // Reached when the focused control is a line edit that answers no grid to
                // KV_GETGRID. Ctrl+C in such an edit gives op = 1, runs CopyCurrent and returns,
                // so the grid's field is left alone.
                const std::array<void (*)(), 3> own = {CutCurrent, CopyCurrent, PasteCurrent};
                own[std::size_t(op)]();
                return;
            }
            // The page is asked again although the menu state was set from the same question,
            // because a shortcut can arrive after the cell has changed and before any menu was
            // opened. A page that refuses ends the matter: the text clipboard is tried only
            // without a page.
            if (IEvDetailPage* p = activeDetail_) {
                if (op == 0 && p->CanCutField())
                    p->CutField();
                if (op == 1 && p->CanCopyField())
                    p->CopyField();
                if (op == 2 && p->CanPasteField())
                    p->PasteField();
            } else if (registries_.TextClipboard) {
                try {
                    registries_.TextClipboard(*this, op);
                } catch (...) {
                    // The text page's clipboard errors are not shown.
                }
            }
        });
    }
    AddAction(nullptr, "actMainRedVaelgPeriode", "&Periode...", {}, 236, [this] { ChoosePeriod(); });
    AddAction(nullptr, "actMainRedVaelgForrigePeriode", "F&oregående periode",
              QKeySequence(Qt::ALT | Qt::Key_F7), 237, [this] { PreviousOrNextPeriod(false); });
    AddAction(nullptr, "actMainRedVaelgNaestePeriode", "N&æste periode", QKeySequence(Qt::ALT | Qt::Key_F8),
              238, [this] { PreviousOrNextPeriod(true); });
    // Shares Ctrl+Z with the command that undoes a line, but has no function here and so starts
    // out disabled.
    AddAction(nullptr, "actMainRedFortrydTekst", "&Fortryd tekst", QKeySequence(Qt::CTRL | Qt::Key_Z), 225,
              nullptr);
    AddAction(nullptr, "actMainRedKopierTilAndenPeriode", "Til anden &periode", {}, 228, nullptr);
    AddAction(nullptr, "actMainRedKopierLinie", "&Linie", QKeySequence(Qt::CTRL | Qt::Key_K), 231, nullptr);
    // The tick is set from the tool bar's visibility after the change, not simply flipped, so it
    // shows what really happened.
    AddAction(nullptr, "actMainVisVaerktoejslinie", "&Værktøjslinje", {}, 209, [this] {
        SetToolBarVisible(!ToolBarVisible());
        Action("actMainVisVaerktoejslinie")->setChecked(ToolBarVisible());
    })->setCheckable(true);
    TKvMenuItem* symbols = AddAction(nullptr, "actMainVisRefSymb", "&Referencesymboler", {}, 210, [this] {
        if (activeDetail_) {
            TKvMenuItem* a = Action("actMainVisRefSymb");
            activeDetail_->SetShowNormSymbols(a->isChecked());
        }
    });
    symbols->setCheckable(true);
    AddAction(nullptr, "actMainVisEnheder", "&Enheder", QKeySequence(Qt::CTRL | Qt::Key_E), 211, [this] {
        if (activeDetail_) {
            activeDetail_->SetShowUnits(Action("actMainVisEnheder")->isChecked());
        }
    })->setCheckable(true);
    for (const auto& [name, caption, help, alpha] :
         {std::tuple{"actMainVisListerSortAlfa", "Lister sorteret &alfabetisk", 213u, true},
          std::tuple{"actMainVisListerSortNiv", "Lister sorteret efter &niveau", 214u, false}}) {
        // The two list commands work as a pair: each sets both ticks itself, so exactly one is on.
        // Choosing "niveau" has a = false, which clears the alphabetical tick, sets the other and
        // puts ListsAlphabetical to false. The session must be changed before the page rebuilds
        // its lists, as their order follows that option.
        const bool a = alpha;
        AddAction(nullptr, name, caption, {}, help, [this, a] {
            Action("actMainVisListerSortAlfa")->setChecked(a);
            Action("actMainVisListerSortNiv")->setChecked(!a);
            Session.ListsAlphabetical = a;
            if (activeDetail_) {
                activeDetail_->ResetDropDownCache();
            }
        })->setCheckable(true);
    }
    AddAction(nullptr, "actMainFunkOverfFraMark", "Hent data fra &Zuzi", {}, 195,
              [this] { ImportFieldData(); });
    // The fed areas' take-overs of the purchases, carried out by the page that shows such an area.
    for (const auto& [name, caption] :
         {std::pair{"actOvfFoderIndkTilOpfodret", "Hent data fra Køb og beholdninger af foder"},
          std::pair{"actOvfGrovfoderIndkTilOpfodret", "Hent data fra Køb og beholdninger af grovfoder"}}) {
        // One string serves as the action's name and as the command the page is asked about. The
        // page is asked once more at the click, since it may have moved to an area that does not
        // offer the command after the state was last updated.
        const std::string action = name;
        AddAction(nullptr, name, caption, {}, 0, [this, action] {
            if (activeDetail_ && activeDetail_->OffersCommand(action)) {
                activeDetail_->RunCommand(action);
            }
        });
    }
    AddAction(nullptr, "actMainFunkOpdaterBeholdninger", "Hent &beholdninger fra forrige periode", {}, 196,
              [this] { TransferStocksCommand(); });
    AddAction(nullptr, "actKopierFraForrigePeriode", "Forrige periode", {}, 0, [this] {
        // The text page goes first. When it is shown and no copy function is registered, nothing
        // happens; the command does not fall through to a grid page that may still be set as
        // active.
        if (registries_.TextPageShown && registries_.TextPageShown(*this)) {
            if (registries_.CopyTextsFromPreviousPeriod)
                registries_.CopyTextsFromPreviousPeriod(*this);
        } else if (activeDetail_) {
            activeDetail_->CopyFromPreviousPeriod();
        }
    });

    mnuTreeview_ = new QMenu(this);
    mnuTreeview_->setObjectName("mnuTreeview");
    // Filled by index from TTreeCommands::Names, so its size must keep up with that table: a fifth
    // command there needs a fifth place here. The order is kept too, because SetActions receives
    // the bare array without names.
    std::array<QAction*, 4> treeActions{};
    for (std::size_t i = 0; i < TTreeCommands::Names.size(); ++i) {
        const TTreeCommands::TCommandName& c = TTreeCommands::Names[i];
        treeActions[i] = AddAction(mnuTreeview_, c.Name, c.Caption, {}, 0,
                                   [this, command = c.Command] { treeCommands_.Run(command); });
    }
    treeCommands_.SetActions(treeActions);

    QMenu* ops = hidesHints(top("mnuMainOpsaetning", "&Opsætning", 20));
    for (const auto& [name, caption, help, mode] :
         {std::tuple{"actMainOpsNiveau", "&Niveau", 177u, int(KV_MENUSETUPLEVEL)},
          std::tuple{"actMainOpsMedlem", "&Medlem", 178u, int(KV_MENUSETUPMEMBER)},
          std::tuple{"actMainOpsBruger", "&Bruger", 179u, int(KV_MENUSETUPUSER)}}) {
        const int msg = mode;
        // The choice is sent to this window as a message, and the answer decides what follows: a
        // result other than 0 sends the user back to the menu, 0 leaves the program as it is.
        AddAction(ops, name, caption, {}, help, [this, msg] {
            if (CPerform(this, msg) != 0) {
                ReturnToMenu();
            }
        });
    }
    ops->addSeparator();
    // The layout setups belong to the pages; without one the commands rest.
    const auto onSetup = [this](auto command) {
        return [this, command] {
            auto* setup = setupPage_ ? dynamic_cast<TKvSetup*>(setupPage_->Setup()) : nullptr;
            if (setup == nullptr) {
                return;
            }
            // The setup's dialogs can move the focus and with it the active page. The old page is
            // put back by plain assignment, which leaves setupPage_ and the command states
            // untouched.
            IEvDetailPage* before = activeDetail_;
            try {
                command(*this, *setup);
            } catch (const std::exception&) {
                // The setup's own boxes have spoken; the command just ends.
            }
            activeDetail_ = before;
        };
    };
    AddAction(ops, "actMainOpsVaelg", "&Vælg", {}, 181u,
              onSetup([](TfrmEvMain&, TKvSetup& setup) { setup.SelectSetup(setup.CurrentName(), true); }));
    AddAction(ops, "actMainOpsRediger", "&Redigér", {}, 182u, onSetup([](TfrmEvMain& main, TKvSetup&) {
                  main.setupPage_->EditGridSetup(main.setupGrid_, main.setupKeyTable_);
              }));
    AddAction(ops, "actMainOpsGem", "&Gem", {}, 183u,
              onSetup([](TfrmEvMain&, TKvSetup& setup) { setup.SaveSetup(setup.CurrentName()); }));
    AddAction(ops, "actMainOpsGemSom", "Gem &som", {}, 184u,
              onSetup([](TfrmEvMain&, TKvSetup& setup) { setup.SaveSetupAs(); }));
    AddAction(ops, "actMainOpsSlet", "S&let", {}, 185u,
              onSetup([](TfrmEvMain&, TKvSetup& setup) { setup.DeleteSetup(setup.CurrentName(), true); }));
    // The commands were created with functions and so came out enabled. They rest from here until
    // BindPageSetup finds a page with a setup.
    EnableSetupCommands(false);
    QMenu* help = hidesHints(top("mnuMainHjaelp", "&Hjælp", 25));
    AddAction(help, "actMainHjaelpIndhold", "&Indhold", QKeySequence(Qt::CTRL | Qt::Key_F1), 0,
              [this] { ShowHelp(3); });
    AddAction(help, "actMainHjaelpSoeg", "&Søg efter hjælp om...", {}, 0, [this] { ShowHelp(11); });
    AddAction(nullptr, "actMainHjaelpContext", "Hjælp", QKeySequence(Qt::Key_F1), 0, [this] { ShowHelp(0); });
    auto* about = new TKvMenuItem(QStringLiteral("&Om Evledger"), help);
    about->setObjectName("mnuMainHjaelpOm");
    about->OnClick = [this](QObject*) { ShowAbout(); };
    help->addAction(about);
}

// Places the tools from left to right, each from the edge of the one before. Qt's right() is the
// last pixel inside a control, so adding 7 leaves 6 free: a box at 2 with width 173 ends at 174,
// and the next starts at 181. The first box must have its width before the second is placed.
void TfrmEvMain::BuildToolBar() {
    cbxToolbarArbBlokOps_ = new TKvComboBox(ToolBar());
    cbxToolbarArbBlokOps_->setObjectName("cbxToolbarArbBlokOps");
    cbxToolbarArbBlokOps_->setToolTip(QStringLiteral("Vælg arbejdsopsætning"));
    cbxToolbarArbBlokOps_->AddItem(QStringLiteral("- Vælg arbejdsblokopsætning -"), 0);
    // The tools get their designed sizes and places; the form's layout scales them with the
    // scaling the user's settings give once the program has started.
    cbxToolbarArbBlokOps_->resize(WidthShowing(*cbxToolbarArbBlokOps_, 173, cbxToolbarArbBlokOps_->itemText(0)),
                                  cbxToolbarArbBlokOps_->height());
    cbxToolbarArbBlokOps_->move(2, 2);
    ToolBar()->AddTool("cbxToolbarArbBlokOps", cbxToolbarArbBlokOps_);
    cbxToolbarVaelgPeriode_ = new TKvComboBox(ToolBar());
    cbxToolbarVaelgPeriode_->setObjectName("cbxToolbarVaelgPeriode");
    // The box is still empty, so a sample with the shape of a period caption is measured instead.
    // FillPeriodCombo brings the real captions later.
    cbxToolbarVaelgPeriode_->resize(
        WidthShowing(*cbxToolbarVaelgPeriode_, 153, QStringLiteral("00.00.0000 - 00.00.0000")),
        cbxToolbarVaelgPeriode_->height());
    cbxToolbarVaelgPeriode_->setToolTip(
        QStringLiteral("Vælg periode. Opret ny periode i Rediger, Vælg, Periode"));
    cbxToolbarVaelgPeriode_->move(cbxToolbarArbBlokOps_->geometry().right() + 7, 2);
    cbxToolbarVaelgPeriode_->OnChange = [this](QObject*) {
        // Filling the box or setting its entry from code may raise the same change as a choice by
        // the user. Code that does so sets fillingBox_ around it, or the period would be switched
        // in the middle of an update.
        if (!fillingBox_) {
            PeriodChosenInBox();
        }
    };
    ToolBar()->AddTool("cbxToolbarVaelgPeriode", cbxToolbarVaelgPeriode_);
    int x = cbxToolbarVaelgPeriode_->geometry().right() + 7;
    // Makes a button that clicks the menu command of the given name, so button, menu and shortcut
    // run the same code with the same error handling. The running x moves by 26 for a button 24
    // wide, which leaves 2 pixels between neighbours.
    auto button = [this, &x](const char* name, const char* hint, const char* action) {
        auto* b = new TKvSpeedButton(ToolBar());
        b->setObjectName(name);
        b->resize(24, 22);
        b->move(x, 2);
        x += 26;
        // A letter stands in for the glyph until the program's pictures are drawn.
        b->SetCaption(QString::fromUtf8(hint).left(1));
        b->setToolTip(QString::fromUtf8(hint));
        const std::string a = action;
        b->OnClick = [this, a](QObject*) {
            if (TKvMenuItem* item = Action(a)) {
                item->Click();
            }
        };
        ToolBar()->AddTool(name, b);
        return b;
    };
    btnToolbarForrigePeriode_ =
        button("btnToolbarForrigePeriode", "Forrige periode", "actMainRedVaelgForrigePeriode");
    btnToolbarNaestePeriode_ =
        button("btnToolbarNaestePeriode", "Næste periode", "actMainRedVaelgNaestePeriode");
    btnToolbarPrint_ = button("btnToolbarPrint", "Bestil udskrift", "actMainHovedmenuUdskriv");
    btnToolbarRegnemaskine_ = button("btnToolbarRegnemaskine", "Lommeregner", "actMainHovedmenuLommeregner");
    btnToolbarHjaelp_ = button("btnToolbarHjaelp", "Hjælp", "actMainHjaelpContext");
    btnToolbarPrint_->setEnabled(bool(registries_.ReportDialog));
}

// Adds three empty holders; the forms inside them are made by PageChanged on the first visit. The
// positions are fixed: 0 registration, 1 tables, 2 property, and the checks on page numbers
// elsewhere in this class rely on that order.
void TfrmEvMain::BuildPages() {
    bpMain_ = new QTabWidget(this);
    bpMain_->setObjectName("bpMain");
    bpMain_->setTabPosition(QTabWidget::West);
    for (const char* caption : {"Re&gistrering", "&Tabeller", "&Ejendom"}) {
        auto* holder = new QWidget(bpMain_);
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        bpMain_->addTab(holder, QString::fromUtf8(caption));
    }
    bpMain_->widget(0)->setObjectName("nbpRegistrering");
    bpMain_->widget(1)->setObjectName("nbpNormer");
    bpMain_->widget(2)->setObjectName("nbpEjendom");
    banner_ = std::make_unique<TTabBannerPages>(bpMain_);
    // Its own connection: the framework keeps the page handler of the banner pages for itself.
    connect(bpMain_, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
    SetBannerPages(banner_.get());
    Action("actMainHovedmenuUdskriv")->setEnabled(bool(registries_.ReportDialog));
    Action("actMainFunkOverfFraMark")->setEnabled(bool(registries_.FieldImport));
}

QWidget* TfrmEvMain::PageForm(int index) const {
    return index >= 0 && index < 3 ? pageForms_[std::size_t(index)] : nullptr;
}

// Decides whether the chosen tab may be shown, tells the session about it and builds its form if
// this is the first visit. A form is built once and kept in pageForms_; if the registered function
// returns null the place stays empty and the next visit tries again.
void TfrmEvMain::PageChanged(int index) {
    // Set while the user is being sent back to the property page. ShowPage changes the tab and can
    // bring a nested call here, which the flag ends at once.
    static thread_local bool back = false;
    if (back || index < 0 || index > 2) {
        return;
    }
    TdmGrundoplysninger* g = dmGrundoplysninger();
    if (index == 0 && g) {
        // Registration requires a municipality. A check that throws leaves the value at false, so
        // a failed read keeps the tab closed in the same way as a missing municipality.
        bool has = false;
        try {
            has = g->MemberHasMunicipality();
        } catch (const std::exception&) {
        }
        if (!has) {
            Session.Dialogs.Inform("Fanen Registrering kan ikke vælges før du har registreret en kommune");
            back = true;
            banner_->ShowPage(2);
            back = false;
            return;
        }
    }
    // Session and listeners are brought up to date before the form is built, so a page made below
    // already finds the right value of TablesPageShown.
    Session.TablesPageShown = index == 1;
    if (registries_.SessionChanged) {
        registries_.SessionChanged(*this);
    }
    if (!pageForms_[std::size_t(index)] && registries_.BannerPages[std::size_t(index)]) {
        QWidget* holder = bpMain_->widget(index);
        QWidget* form = registries_.BannerPages[std::size_t(index)](*this, holder);
        if (form) {
            holder->layout()->addWidget(form);
            form->show();
            pageForms_[std::size_t(index)] = form;
        }
    }
}

int TfrmEvMain::ModuleNumber() {
    return 10;
}

// The menu's administration may restore a backup over the property: it opens only once the
// program has closed and handed its work back.
std::string TfrmEvMain::AdministrationCloseNotice() {
    return "Evledger lukker nu, så administrationen kan åbne: ejendommens data gemmes, og en "
           "sikkerhedskopi må ikke indlæses, mens en ejendom er åben. Start Evledger igen fra menuen "
           "bagefter.";
}

bool TfrmEvMain::RunsWithoutMenu() {
    return false;
}

void TfrmEvMain::EnableSetupCommands(bool enabled) {
    for (const char* name :
         {"actMainOpsVaelg", "actMainOpsRediger", "actMainOpsGem", "actMainOpsGemSom", "actMainOpsSlet"}) {
        if (TKvMenuItem* item = Action(name)) {
            item->setEnabled(enabled);
        }
    }
}

// Ties the five layout commands and the tool bar box to a page's setup. A null page, or one whose
// Setup() is not a TKvSetup, unbinds them. Grid and key table are kept for the edit command, which
// hands both to the page, so they must belong to the same page.
void TfrmEvMain::BindPageSetup(TKvBasisForm* page, QWidget* grid, QWidget* keyTable) {
    auto* setup = page ? dynamic_cast<TKvSetup*>(page->Setup()) : nullptr;
    setupPage_ = setup ? page : nullptr;
    setupGrid_ = grid;
    setupKeyTable_ = keyTable;
    EnableSetupCommands(setup != nullptr);
    if (setup == nullptr) {
        return;
    }
    // A setup that cannot be loaded is not reported; the box is emptied so that it does not offer
    // entries from an earlier page. The commands stay enabled, as the page does have a setup.
    try {
        setup->SetComboBox(cbxToolbarArbBlokOps_);
        setup->LoadStartSetup(nullptr);
    } catch (const std::exception&) {
        cbxToolbarArbBlokOps_->clear();
    }
}

// Returns false when the program cannot go on without its databases. The three paths come first,
// because the factory for dmEvMain and later CreateHandler read them.
bool TfrmEvMain::StartModule() {
    // The start check has passed: only now are the databases touched, and only now is it known
    // whose configuration serves (the adviser's own in per-user mode).
    configIni_ = ResolvePath(GetConfigIniName());
    startFile_ = ResolvePath(StartFileName("evledger"));
    moduleDir_ = ResolvePath(GetModuleDir("evledger"));
    app_.CreateThrough(EvSlot::dmEvMain);
    // Without its databases (a second Evledger on the same folders, a file that cannot be opened)
    // the program ends after the box that said why, before anything else reaches for them, and
    // nothing is copied back over the stored property.
    TdmEvMain* dm = dmEvMain();
    if (app_.CreationFailed(EvSlot::dmEvMain) || (dm && !dm->Ready())) {
        // The module can be missing or present but not ready, and the reason is taken from it when
        // it is there. The work copy is discarded before Destroy, so that closing the module has
        // nothing to copy back.
        SetStartFailure(dm ? dm->CreateError() : std::string());
        if (dm) {
            dm->DiscardWorkCopy();
            dm->Destroy();
        }
        return false;
    }
    // CreateHandler stands between the two creation steps: it needs the data modules, and it fills
    // the session with period, member and settings before the remaining slots are created.
    app_.CreateUpTo(EvSlot::frmEvMain);
    CreateHandler();
    app_.CreateRest();
    return true;
}

// Moves the start values from the databases and ini files into Session and then sets the controls
// from them. An error in the first part is shown and skips the rest of that part, but the controls
// are still set, from whatever the session holds by then.
void TfrmEvMain::CreateHandler() {
    try {
        TdmGrundoplysninger* g = dmGrundoplysninger();
        if (g) {
            g->ReadCurrentMember();
            // A first period is ensured before the latest is looked up, so a new property has one
            // to find. A Today other than 0 in the start options replaces the real date.
            g->EnsureFirstPeriod(options_.Today != 0 ? options_.Today : Date());
            TDateTime start = 0, end = 0;
            int id = 0;
            g->LatestPeriod(start, end, id);
            // An id of 0 means that no period was found, and the session's period is then left
            // alone. The box is filled after this because FillPeriodCombo selects the session's
            // current period.
            if (id != 0) {
                Session.CurrentPeriodId = id;
                Session.CurrentPeriodStart = start;
                Session.CurrentPeriodEnd = end;
            }
            FillPeriodCombo();
        }
        ReadStartValues(Session, startFile_);
        ReadProgramSettings(Session, moduleDir_ / "evledger.ini");
        if (g && registries_.NormTexts) {
            g->SetNormTexts(registries_.NormTexts(*this));
        }
        if (registries_.UnitNames) {
            TKvChildDetailForm::UnitNamesSource() = [this] { return registries_.UnitNames(*this); };
        }
        if (registries_.SessionChanged) {
            registries_.SessionChanged(*this);
        }
        if (TdmEvMain* dm = dmEvMain()) {
            dm->SetTranslationAdministrator(Session.TranslationAdministrator);
        }
    } catch (const std::exception& e) {
        Session.Dialogs.Fail(e.what());
    }
    // At user level "V" only the tables page stays open: registration and property are disabled,
    // and printing is switched off in both the menu and the tool bar.
    if (Session.UserLevel == "V") {
        banner_->SetPageDisabled(0, true);
        banner_->SetPageDisabled(2, true);
        btnToolbarPrint_->setEnabled(false);
        Action("actMainHovedmenuUdskriv")->setEnabled(false);
    }
    Action("actMainVisRefSymb")->setChecked(Session.ShowNormSymbols);
    Action("actMainVisListerSortAlfa")->setChecked(Session.ListsAlphabetical);
    Action("actMainVisListerSortNiv")->setChecked(!Session.ListsAlphabetical);
    Action("actMainHovedmenuLommeregner")->setEnabled(!Session.Calculator.empty());
    btnToolbarRegnemaskine_->setEnabled(!Session.Calculator.empty());
}

void TfrmEvMain::Activated(bool active, bool first) {
    TKvMainForm::Activated(active, first);
    // Applied at the first activation only, so a tool bar the user hides later stays hidden when
    // the window is activated again. Any setting but "N" shows it.
    if (active && first) {
        SetToolBarVisible(Session.ToolbarSetting != "N");
        Action("actMainVisVaerktoejslinie")->setChecked(ToolBarVisible());
    }
}

// Opens the property page, number 2, instead of the wanted one while no municipality is known; a
// missing data module or a failed check counts as not known. The explicit PageChanged at the end
// is needed because Qt sends no signal when the wanted tab is already current. If the signal did
// come, the second call finds the form already built.
void TfrmEvMain::ShowStartPage(int pageIndex) {
    TdmGrundoplysninger* g = dmGrundoplysninger();
    bool has = true;
    try {
        has = g && g->MemberHasMunicipality();
    } catch (const std::exception&) {
        has = false;
    }
    TKvMainForm::ShowStartPage(has ? pageIndex : 2);
    if (!has && bpMain_->currentIndex() != 2) {
        banner_->ShowPage(2);
    }
    PageChanged(bpMain_->currentIndex());
}

void TfrmEvMain::showEvent(QShowEvent* event) {
    TKvMainForm::showEvent(event);
    // Later shows, such as after the window has been hidden, must not start the work again. The 50
    // ms let this event finish and control return to the event loop before an upgrade can begin.
    if (!shown_) {
        shown_ = true;
        timerDbKonvertering.setInterval(50);
        timerDbKonvertering.start();
    }
}

// Handles keys in a fixed order: Alt+F4 first, then the framework, then the commands in actions_.
// A result other than 0 means that the key was used. The first test wants Alt alone, so
// Ctrl+Alt+F4 is not taken as "Afslut".
KvParam TfrmEvMain::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg == KV_MAINKEY) {
        const int key = int(wParam);
        const int shift = int(lParam);
        // Alt+F4 is the program's own "Afslut", not the framework's plain close.
        if (key == VK_F4 && shift == KvShiftAlt) {
            if (TKvMenuItem* exit = Action("actMainHovedmenuAfslut")) {
                exit->Click();
            }
            return 1;
        }
        if (const KvParam done = TKvMainForm::Perform(msg, wParam, lParam)) {
            return done;
        }
        // Every command keeps its shortcut, also while no page has merged its menu.
        for (const auto& [name, item] : actions_) {
            if (FindShortCutItem(item, key, (shift & KvShiftAlt) != 0, (shift & KvShiftCtrl) != 0,
                                 (shift & KvShiftShift) != 0)) {
                return 1;
            }
        }
        return 0;
    }
    return TKvMainForm::Perform(msg, wParam, lParam);
}

bool TfrmEvMain::CanCloseForm() {
    // A close waits for the start work: its upgrade must not be cut off halfway.
    if (startWorkRunning_) {
        // The wish to close is remembered, not lost: the Done guard in RunStartWork closes the
        // window when the work is over.
        closePending_ = true;
        return false;
    }
    // The banner pages are no page book: their forms are asked as a page book asks its own, so
    // that the page shown there stores what the user typed before the program ends.
    for (QWidget* page : pageForms_) {
        // The first page that refuses stops the close, and the pages after it are not asked.
        // Places for tabs never visited are null and are skipped.
        if (page != nullptr && !AllowClose(page)) {
            return false;
        }
    }
    return TKvMainForm::CanCloseForm();
}

// Brings both databases to the versions this program needs and then recomputes the norm counters.
// With norm version 12 and property version 9, Upgrade runs from 12 to 13, a restart is noted, the
// property step is skipped, the counters are recomputed and the guard restarts the program. After
// a failed upgrade the steps that follow it are not run.
void TfrmEvMain::RunStartWork() {
    if (startWorkDone_) {
        return;
    }
    // Set before the work begins, so a second call ends at once even if the first is still running
    // and lets events through.
    startWorkDone_ = true;
    timerDbKonvertering.stop();
    startWorkRunning_ = true;
    // A guard object, because the function has many ways out and each must clear the running flag
    // and carry out a waiting close or restart. Both go through a timer of 0 ms, so this function
    // has returned before the window closes; with the window as context, the call is dropped if
    // the window is deleted first.
    struct Done {
        TfrmEvMain* f;
        ~Done() {
            f->startWorkRunning_ = false;
            // A close asked for meanwhile wins over the restart: the program ends.
            if (f->closePending_) {
                f->closePending_ = false;
                QTimer::singleShot(0, f, [form = f] { form->close(); });
            } else if (f->restartPending_) {
                f->restartPending_ = false;
                QTimer::singleShot(0, f, [form = f] { form->Restart(); });
            }
        }
    } done{this};
    TdmEvMain* dm = dmEvMain();
    if (!dm) {
        return;
    }
    if (dm->NormVersion != NormVersionNow) {
        try {
            Upgrade(true, dm->NormVersion, NormVersionNow);
            // Set to the new version as soon as the upgrade has returned, so the about box shows
            // what the database now has.
            dm->NormVersion = NormVersionNow;
            // Not now: a close during the start work is held until it is over, and would end the
            // program (and the menu with it) in place of the restart.
            restartPending_ = true;
        } catch (const EUpgradeFailed&) {
            return; // shown by the upgrade; the database keeps its version
        } catch (const std::exception&) {
            Session.Dialogs.Fail(NormVersionFailure);
            dm->NormVersion = 0;
            EndWithUnusableDatabases(NormVersionFailure);
            return;
        }
    }
    if (dm->PropertyVersion != PropertyVersionNow) {
        try {
            Upgrade(false, dm->PropertyVersion, PropertyVersionNow);
            dm->PropertyVersion = PropertyVersionNow;
        } catch (const EUpgradeFailed&) {
            // A restart noted by the norm upgrade above still takes place, since that database was
            // upgraded and only this one keeps its old version.
            return;
        } catch (const std::exception&) {
            restartPending_ = false; // the program ends after its failure instead
            Session.Dialogs.Fail(PropertyVersionFailure);
            EndWithUnusableDatabases(PropertyVersionFailure);
            return;
        }
    }
    try {
        // Reached only when both databases have the wanted version. An error here is shown but
        // does not end the program.
        dm->RecomputeNormCounters();
    } catch (const std::exception&) {
        Session.Dialogs.Fail("Der opstod en fejl under verifikation af ID'er");
    }
}

void TfrmEvMain::EndWithUnusableDatabases(const std::string& reason) {
    // Nothing of this run is copied back, and the window goes before anything can reach for
    // the databases again.
    if (TdmEvMain* dm = dmEvMain()) {
        dm->DiscardWorkCopy();
    }
    setEnabled(false);
    EndAfterFailure(reason);
}

// A registered upgrade replaces the built-in one entirely. The built-in way uses the data module
// without testing it, so a caller must know that it exists, as RunStartWork does. Failure is
// reported by exception, and the type decides what the caller does next.
void TfrmEvMain::Upgrade(bool norms, int from, int to) {
    if (registries_.StructureUpgrade) {
        registries_.StructureUpgrade(*this, norms, from, to);
        return;
    }
    TdmEvMain* dm = dmEvMain();
    dm->RunUpgrade(norms ? dm->dbEvNormer : dm->dbEvEjendom, from, to);
}

void TfrmEvMain::CloseDatabases() {
    if (TdmEvMain* dm = dmEvMain()) {
        dm->dbEvNormer.Close();
        dm->dbEvEjendom.Close();
    }
}

// Ends the program in one of two ways. Started from the menu, it asks the forms first and then
// leaves the closing to the menu; if a form refuses, nothing has happened yet. Started alone, or
// when the menu does not answer, it ends itself.
void TfrmEvMain::Exit() {
    // From the menu the program hands back with "afslut" and ends on the menu's close request.
    if (StartedFromMenu() && Hubcall()) {
        if (!AllowClose(this)) {
            return;
        }
        if (!Hubcall()->ExitToMenu()) {
            TerminateModule(); // the menu is gone: nobody else will close the program
        }
    } else {
        TerminateModule();
    }
    // The databases stay open until the pages have closed: a page hands its last lines and areas
    // on as it closes, and the work copy goes back when the data modules are freed after it.
}

void TfrmEvMain::Restart() {
    // Closed only once every form agreed, so a refused restart keeps working on open databases.
    if (!AllowClose(this)) {
        return;
    }
    if (FrameworkActive()) {
        CloseDatabases();
    }
    ReturnToMenu();
}

// Rebuilds the list from the data module and selects the session's period. The flag covers the
// clearing and the selection as well as the filling, and it is lowered on an error too, since a
// flag left up would make the box ignore the user from then on.
void TfrmEvMain::FillPeriodCombo() {
    TdmGrundoplysninger* g = dmGrundoplysninger();
    if (!g) {
        return;
    }
    fillingBox_ = true;
    try {
        cbxToolbarVaelgPeriode_->clear();
        for (const TPeriodItem& item : g->PeriodItems()) {
            cbxToolbarVaelgPeriode_->AddItem(Q(item.Caption), item.Id);
        }
        cbxToolbarVaelgPeriode_->SetId(Session.CurrentPeriodId);
    } catch (...) {
        fillingBox_ = false;
        throw;
    }
    fillingBox_ = false;
}

// The one way to change period here: buttons and box both end in this function. The order is
// fixed: close the old period's datasets, change the session, move the box, tell the listeners,
// then refresh the page, which must find the new period in the session.
void TfrmEvMain::SetCurrentPeriod(int id, TDateTime start, TDateTime end) {
    // The registration page's datasets close while their period is still the current one: what
    // an area hands on as it closes then reaches the rows of that period, not of the next. The
    // registration's refresh below opens them again.
    if (activeDetail_ && bpMain_ && bpMain_->currentIndex() == 0 &&
        registries_.RefreshRegistreringForPeriode) {
        activeDetail_->CloseDatasets();
    }
    Session.CurrentPeriodId = id;
    Session.CurrentPeriodStart = start;
    Session.CurrentPeriodEnd = end;
    fillingBox_ = true;
    cbxToolbarVaelgPeriode_->SetId(id);
    fillingBox_ = false;
    if (registries_.SessionChanged) {
        registries_.SessionChanged(*this);
    }
    if (registries_.RefreshRegistreringForPeriode) {
        registries_.RefreshRegistreringForPeriode(*this);
    }
}

// True means that the caller may go on, false that the page refused its row. Without a page, or
// without dataset and grid, there is nothing to store and the answer is true. With ignoreErrors an
// exception also counts as true, which the period changes use; PrintCommand passes false, so the
// error stops the printing and is shown by the command's handler.
bool TfrmEvMain::PendingRowPosts(bool ignoreErrors) {
    if (!activeDetail_ || !activeDetail_->HasDatasetAndGrid()) {
        return true;
    }
    try {
        return activeDetail_->PostRow();
    } catch (const std::exception&) {
        if (!ignoreErrors) {
            throw;
        }
        return true;
    }
}

void TfrmEvMain::PreviousOrNextPeriod(bool next) {
    HideDetailHints();
    if (!PendingRowPosts(true)) {
        return;
    }
    TdmGrundoplysninger* g = dmGrundoplysninger();
    int id = 0;
    TDateTime start = 0, end = 0;
    // There is no earlier or later period to go to, so the user is told how periods are created
    // and changed, and the current one stays.
    if (!g || !g->NeighbourPeriod(next, id, start, end)) {
        Session.Dialogs.Inform(PeriodInformation);
        return;
    }
    SetCurrentPeriod(id, start, end);
}

// Called when the user picks an entry in the box. The box already shows the new period at this
// point while the session still has the old one, so a refusal must also set the box back.
void TfrmEvMain::PeriodChosenInBox() {
    HideDetailHints();
    const int chosen = cbxToolbarVaelgPeriode_->Id();
    // Choosing the period already in use ends here, so its datasets are not closed and opened for
    // nothing.
    if (chosen == Session.CurrentPeriodId) {
        return;
    }
    if (!PendingRowPosts(true)) {
        fillingBox_ = true;
        cbxToolbarVaelgPeriode_->SetId(Session.CurrentPeriodId);
        fillingBox_ = false;
        return;
    }
    TdmGrundoplysninger* g = dmGrundoplysninger();
    if (!g) {
        return;
    }
    TClientDataSet& c = g->cdsPeriode();
    // The dataset is opened if needed for the lookup and left as it was found, so another user of
    // it does not have it closed underneath.
    const bool wasOpen = c.Active();
    if (!wasOpen) {
        c.Open();
    }
    TDateTime start = 0, end = 0;
    // The three lists run side by side, one index per period. With ids 3 and 7 and 7 chosen, index
    // 1 gives the start and end dates.
    for (std::size_t i = 0; i < g->PeriodIds.size(); ++i) {
        if (g->PeriodIds[i] == chosen) {
            start = g->PeriodStarts[i];
            end = g->PeriodEnds[i];
        }
    }
    if (!wasOpen) {
        c.Close();
    }
    SetCurrentPeriod(chosen, start, end);
}

// Stores the page's row and then its whole dataset before the dialog opens, and gives up if either
// is refused, because periods can be changed there. The test with || keeps the order: SaveDetail
// is not tried after a refused row.
void TfrmEvMain::ChoosePeriod() {
    HideDetailHints();
    IEvDetailPage* before = activeDetail_;
    if (activeDetail_ && activeDetail_->HasDatasetAndGrid()) {
        if (!activeDetail_->PostRow() || !activeDetail_->SaveDetail()) {
            return;
        }
    }
    TdmGrundoplysninger* g = dmGrundoplysninger();
    if (!g) {
        return;
    }
    try {
        TfrmPeriodeBasis dialog(*this, *g);
        dialog.ShowModalDialog();
    } catch (...) {
        SetActiveDetailForm(before);
        FillPeriodCombo();
        throw;
    }
    SetActiveDetailForm(before);
    FillPeriodCombo();
    if (registries_.SessionChanged) {
        registries_.SessionChanged(*this);
    }
    if (registries_.RefreshRegistreringForPeriode) {
        registries_.RefreshRegistreringForPeriode(*this);
    }
}

// Stores what is pending, closes the page's datasets while the report dialog is open and opens
// them again afterwards. Text page and grid page are alternatives: when the text page is shown it
// is saved, and the grid's row is not asked for.
void TfrmEvMain::PrintCommand() {
    HideDetailHints();
    // Its shortcut reaches the command from the open dialog too: one dialog at a time.
    if (!registries_.ReportDialog || printDialogOpen_) {
        return;
    }
    if (registries_.TextPageShown && registries_.TextPageShown(*this)) {
        if (registries_.SaveTextPage) {
            registries_.SaveTextPage(*this);
        }
    } else if (!PendingRowPosts(false)) {
        return;
    }
    IEvDetailPage* page = activeDetail_;
    if (page) {
        try {
            page->CloseDatasets();
        } catch (...) {
        }
    }
    // Opens the datasets however the dialog ends, also by exception. Errors are swallowed inside
    // the destructor, since one that escaped from there would end the program.
    struct Reopen {
        IEvDetailPage* p;
        ~Reopen() {
            if (p) {
                try {
                    p->OpenDatasets();
                } catch (...) {
                }
            }
        }
    } reopen{page};
    printDialogOpen_ = true;
    // Declared after the other guard and therefore run before it: the flag is down by the time the
    // page opens its datasets again.
    struct Closed {
        bool& open;
        ~Closed() { open = false; }
    } closed{printDialogOpen_};
    registries_.ReportDialog(*this);
}

// Asks twice, first about what is fetched and then with a warning that names the current period,
// because existing data in the areas concerned are deleted. A no to either leaves everything as it
// was. The page is refreshed afterwards so that it shows the imported rows.
void TfrmEvMain::ImportFieldData() {
    if (!registries_.FieldImport) {
        return;
    }
    if (!Session.Dialogs.Ask(
            "Du kan hente en række data fra Korvane ZUZI\r\n\r\n· Areal, jordtype og afgrøder (Areal og "
            "produktion)\r\n"
            "· Besætning (husdyrarter, staldsystem og antal dyr)\r\n· Handelsgødning (udbragt i "
            "vækstsæsonen)\r\n"
            "· Organisk gødning indkøbt\r\n· Udsæd (anvendt i vækstsæsonen)\r\n· Kvælstoffikserende "
            "afgrøder\r\n"
            "· Salg og beholdning af organisk gødning\r\n· Referencetal (afgrøder, areal og "
            "gødningsnormgruppe)\r\n"
            "· Behandlingsindeks (afgrøder og index)\r\n· Aktivstof (sprøjtemidler)\r\n\r\n"
            "Alle data overføres på én gang, hvis data er registreret i ZUZI. Alle data vedrørende "
            "handelsgødning og "
            "organisk gødning overføres som sumtal (se under fanen Sum).\r\n\r\n"
            "Det er beregnede beholdninger af organisk gødning pr. 31.12, der overføres, uanset hvilken "
            "regnskabsperiode, der er valgt for Evledger.\r\n\r\n"
            "Efter overførsel skal du tilrette eller slette de data, der ikke er gyldige.\r\n\r\n"
            "Ønsker du at foretage overførsel af data fra Korvane ZUZI?")) {
        return;
    }
    if (!Session.Dialogs.Ask(
            "** ADVARSEL **\r\n\r\nData fra Korvane ZUZI overføres til Evledger for perioden " +
            DateToStr(Session.CurrentPeriodStart) + " - " + DateToStr(Session.CurrentPeriodEnd) +
            ".\r\n\r\nOverførsel fra ZUZI medfører automatisk sletning af data, der eventuelt allerede "
            "er registreret i regnskabsperioden på de områder, hvortil der kan overføres data.\r\n\r\n"
            "Der overføres kun data til én periode.\r\n\r\n"
            "Ønsker du at foretage overførsel af data fra Korvane ZUZI?")) {
        return;
    }
    THourglass hourglass;
    // The import gets the harvest year, not the calendar year of the start date: a period starting
    // 1 September 2003 is fetched as 2004.
    registries_.FieldImport(*this, HarvestYearOf(Session.CurrentPeriodStart), Session.MemberNumber);
    if (registries_.RefreshRegistreringForPeriode) {
        registries_.RefreshRegistreringForPeriode(*this);
    }
}

void TfrmEvMain::TransferStocksCommand() {
    // The row being edited is stored before the question, so the transfer and the refresh after it
    // do not run over an unfinished line. Without an active grid page the command does nothing.
    if (!activeDetail_ || !activeDetail_->HasDatasetAndGrid() || !activeDetail_->PostRow()) {
        return;
    }
    if (!Session.Dialogs.Ask(
            "Du kan hente slutbeholdninger fra forrige periode, så de indgår som startbeholdninger i denne "
            "periode. "
            "Du henter på én gang slutbeholdninger fra følgende skærmbilleder:\r\n\r\n· Besætning\r\n"
            "· Køb og beholdning af foder/grovfoder\r\n· Køb og beholdning af handelsgødning\r\n"
            "· Køb og beholdning af udsæd\r\n· Salg og beholdning af afgrøder/grovfoder\r\n"
            "· Salg og beholdning af organisk gødning\r\n· Aktivstof\r\n· Forbrug af brædstof, fyringsolie, "
            "gas mv.\r\n"
            "\r\nTips: Hent data fra Zuzi før du henter beholdninger fra forrige periode.\r\n\r\n"
            "Ønsker du at foretage overførsel af beholdninger fra forrige periode?")) {
        return;
    }
    if (TdmGrundoplysninger* g = dmGrundoplysninger()) {
        g->TransferStocks();
    }
    if (registries_.RefreshRegistreringForPeriode) {
        registries_.RefreshRegistreringForPeriode(*this);
    }
}

void TfrmEvMain::ShowAbout() {
    TdmEvMain* dm = dmEvMain();
    // Without the data module both versions are passed as 0, which the box shows as "Ukendt".
    TfrmEvAboutbox box(this, dm ? dm->PropertyVersion : 0, dm ? dm->NormVersion : 0);
    box.ShowModalDialog();
}

std::string TfrmEvMain::HelpFile() const {
    return GetModuleDir("evledger") + "HELP/EVLEDGER.HLP";
}

// The help file is set before each call, whichever kind of help is wanted. Contents and search go
// straight to the viewer; every other command is taken as help for the place where the user is.
void TfrmEvMain::ShowHelp(int command) {
    HideDetailHints();
    SetApplicationHelpFile(HelpFile());
    if (command == static_cast<int>(THelpCommand::Contents) || command == static_cast<int>(THelpCommand::Finder)) {
        ShowHelpCommand(static_cast<THelpCommand>(command));
        return;
    }
    // The starting value serves when neither a text page nor a grid page is shown. A text page
    // comes before a grid page, and its own number is moved up by 12000000: 5 becomes 12000005.
    // The numbers of grid pages are used as they are.
    std::uint32_t context = 100;
    if (registries_.TextPageShown && registries_.TextPageShown(*this) && registries_.TextPageHelpContext) {
        context = registries_.TextPageHelpContext(*this) + 12000000;
    } else if (activeDetail_) {
        context = activeDetail_->PageHelpContext();
    }
    ShowHelpContext(context);
}

void TfrmEvMain::StartCalculator() {
    HideDetailHints();
    if (Session.Calculator.empty()) {
        return;
    }
    // Started on its own, without a shell, and not waited for.
    if (!QProcess::startDetached(Q(Session.Calculator), {})) {
        Session.Dialogs.Fail("Lommeregneren " + Session.Calculator + " kunne ikke startes.");
    }
}

} // namespace kv
