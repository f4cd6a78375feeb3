// Ravnport's main form.
#include "fieldplan/ravnport/ravnport_main_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>

#include "datalayer/bufferregistry/buffer_registry.h"
#include "datalayer/general/user_message_hooks.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/norm_levels.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "fieldplan/keyfigures/host_aar.h"
#include "fieldplan/ravnport/field_database_hold.h"
#include "fieldplan/ravnport/ravn_setup_form.h"
#include "fieldplan/ravnport/signon_dialog.h"
#include "fieldplan/ravnport/start_checks.h"
#include "fieldplan/ravnport/structure_upgrade.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_global_var.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_speed_button.h"
#include "framework/controls/kv_tool_bar.h"
#include "framework/core/property_files.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_connect_strings.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"
#include "framework/mainform/current_records.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/menu_protocol.h"
#include "platform/code_page.h"
#include "platform/delphi_format.h"
#include "platform/file_version.h"
#include "platform/ini_file.h"
#include "platform/ipc/ipc_folder.h"
#include "platform/win_path.h"

namespace kv {

namespace {

// Runs the main window of the conversion program, from the start refusals to the copy back at the
// close. The constructor builds menu, tool bar and hidden global variables before it wires the
// data layer, whose objects point at each other and are therefore taken down in reverse.
// StartModule identifies the user, opens the conversion log and runs the start checks; AfterCreate
// then makes the buffers and the conversion form. The harvest year is the shared state: a change
// goes through HarvestYearChanged to the key figures, the year controls and the listeners.
// ReleaseModule closes the databases before a converted property's file is copied back.
constexpr int FieldModuleNumber = 3;
constexpr const char* FieldModuleKey = "mark";
constexpr int HelpMenuGroup = 60;
// The buttons work up to and including these limits: from 1903 one step back still reaches 1902,
// where the button goes off, and from 2101 one step forward reaches 2102.
constexpr int32_t FirstYearWithPrevious = 1903;
constexpr int32_t LastYearWithNext = 2101;
// The version of the conversion code and the build mark the About box ends with.
constexpr const char* DevelopmentVersion = "4.31";
constexpr const char* BuildMark = "KV";

// The menu is the item's parent and deletes it. The object name is more than a label:
// mmnuHovedmenuClick compares it with the module key.
TKvMenuItem* Item(QMenu* menu, const char* name, const char* caption) {
    auto* item = new TKvMenuItem(QString::fromUtf8(caption), menu);
    item->setObjectName(QString::fromUtf8(name));
    menu->addAction(item);
    return item;
}

// Ravnport works on the field module's files only while neither program can change them.
void RefuseBesideMenuOrFieldProgram() {
    // Both windows are looked up before either answer is used, so that a user with both programs
    // open gets one message naming both instead of two refusals in turn.
    const bool menu = ipc::FindWindowByCaption(Translate(MenuWindowCaption)) != 0;
    const bool field = ipc::FindWindowByCaption("Zuzi") != 0;
    if (menu && field)
        FatalExit(Translate("¤0 Menu- og Zuzi-programmet skal være lukket ned!!!"));
    if (menu)
        FatalExit(Translate("¤0 Menu-programmet skal være lukket ned!!!"));
    if (field)
        FatalExit(Translate("¤0 Zuzi-programmet skal være lukket ned!!!"));
}

} // namespace

TmfrMarkHoved::TmfrMarkHoved(const TRavnportSwitches& switches, TLogClient& log)
    : switches_(switches), log_(log) {
    setObjectName("mfrMarkHoved");
    // The refusal stands before the menu, the data layer and the change of the framework's start
    // settings, so a refused start has set up nothing that would need undoing.
    RefuseBesideMenuOrFieldProgram();
    SetMayStartWithoutMenu(true);
    // The norm checks come first: a start they refuse leaves the user's setups as they were.
    SetSetupCheckAfterModule(true);
    // A replaceable function, not a direct call: InitForm and FillYearList ask it for the year, so
    // a test can fix the year without touching the system clock.
    TodayHarvestYear = [] { return CurrentHostAar(); };
    setWindowTitle(QStringLiteral("Korvane - VUVUDOZAVAV til WMT/RAVN konvertering"));
    // At 125 % the window, its frame included, fits a screen of 800 × 600.
    resize(636, 476);
    // The menu has to exist before the layout takes mmnuMarkHoved as its menu bar; the pointer has
    // no initial value until BuildMenu sets it.
    BuildMenu();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mmnuMarkHoved);
    layout->addWidget(ToolBar());
    BuildToolBar();
    // EnableYearControls reads gliEnableToolbarContents, so the variables must be in place before
    // the first change of the harvest year.
    BuildGlobalVariables();
    nbpRAVN_konvertering = new QWidget(this);
    nbpRAVN_konvertering->setObjectName("nbpRAVN_konvertering");
    layout->addWidget(nbpRAVN_konvertering, 1);
    SetUpDataLayer();
}

TmfrMarkHoved::~TmfrMarkHoved() {
    // Takes back what the constructor switched on, since the setting is the framework's and not a
    // member that goes with this form.
    SetMayStartWithoutMenu(false);
    // The conversion form uses the conversion object to its end.
    delete setupForm_;
    setupForm_ = nullptr;
    // The order follows who points at whom: the conversion holds the connections and both figure
    // objects, and the transfer figures hold the key figures. Resetting an object before its users
    // would leave them with a dangling reference.
    conversion_.reset();
    transferFigures_.reset();
    keyFigures_.reset();
    connections_.reset();
    // The norm environment is reached through a global function and outlives the form. It holds
    // plain pointers to layer_, notifications_ and connections_, which must not remain there once
    // the form is gone.
    ResetNormEnv();
}

// Each object is made after the ones it refers to: connections on the layer, transfer figures on
// the key figures, the conversion on the connections. The callbacks capture this form and write to
// log_, a reference, so the log client must outlive the form.
void TmfrMarkHoved::SetUpDataLayer() {
    layer_.Catalogue = TCatalogueGeneration{FieldGeneration};
    layer_.GetODBCConnectString = kv::SuiteConnectString;
    notifications_ = std::make_unique<TNotificationSystem>();
    connections_ = std::make_unique<TBufferConnections>(layer_, TODBCLogin{});
    connections_->LogMsg = [this](const std::string& name, const std::string& text) {
        log_.LogMsg(name, text);
    };
    keyFigures_ = std::make_unique<TKeyFigureEngine>();
    keyFigures_->LogMsg = [this](const std::string& name, const std::string& text) {
        log_.LogMsg(name, text);
    };
    transferFigures_ = std::make_unique<TTransferKeyFigures>(*keyFigures_);
    // Reset first, then filled, so that nothing set for an earlier form in the same process is
    // mixed with this form's pointers and folders.
    ResetNormEnv();
    TNormEnv& env = NormEnv();
    env.Layer = &layer_;
    env.Notifications = notifications_.get();
    env.Connections = connections_.get();
    env.NormerDir = GetNormerDir();
    env.FieldModuleDir = GetModuleDir(FieldModuleKey);
    env.Warning = [](const std::string& text) { KvWarning(text); };
    env.Information = [](const std::string& text) { KvInformation(text); };
    conversion_ = std::make_unique<TRavnConversion>(*connections_);
    conversion_->ProgramVersionText = ProgramVersion();
    conversion_->Question = [](const std::string& text) { return KvQuestion(text); };
    // Qt keeps override cursors on a stack. Each call with true therefore needs its own call with
    // false, or the wait cursor stays on the whole application.
    conversion_->HourGlass = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // Plain pointers: the form keeps ownership, which is why the destructor ends the conversion
    // before the figures.
    conversion_->KeyFigures = keyFigures_.get();
    conversion_->TransferFigures = transferFigures_.get();
    conversion_->Log.Translate = [](const std::string& text) { return Translate(text); };
}

void TmfrMarkHoved::BuildMenu() {
    mmnuMarkHoved = new TKvMainMenu(this);
    mmnuMarkHoved->setObjectName("mmnuMarkHoved");
    mmnuHovedmenu = mmnuMarkHoved->addMenu(QStringLiteral("Hoved&menu"));
    mmnuHovedmenu->setObjectName("mmnuHovedmenu");
    // The items are enabled afresh whenever the menu is about to open, so no other code has to
    // update them when a dialog opens or closes.
    connect(mmnuHovedmenu, &QMenu::aboutToShow, this, [this] { mmnuHovedmenuClick(); });
    mmnuAfslut = Item(mmnuHovedmenu, "mmnuAfslut", "&Afslut");
    mmnuAfslut->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    mmnuAfslut->OnClick = [this](QObject*) { Afslut(); };
    QMenu* help = mmnuMarkHoved->addMenu(QStringLiteral("&Hjælp"));
    help->setObjectName("mmnuHjaelp");
    help->menuAction()->setProperty("GroupIndex", HelpMenuGroup);
    mmnuOmRAVNKonvertering = Item(help, "mmnuOmRAVNKonvertering", "&Om RAVN Konvertering");
    mmnuOmRAVNKonvertering->OnClick = [](QObject*) { KvInformation(AboutText()); };
    SetMenu(mmnuMarkHoved);
}

void TmfrMarkHoved::BuildToolBar() {
    cmbHostaar = new TKvComboBox(ToolBar());
    cmbHostaar->setObjectName("cmbHostaar");
    cmbHostaar->SetStyle(csDropDownList);
    cmbHostaar->setToolTip(QStringLiteral("Vælg høstår"));
    cmbHostaar->setGeometry(2, 2, 110, 22);
    cmbHostaar->setEnabled(false);
    // Choosing the year already in force must still reach the listeners. SetHarvestYear returns at
    // once for an unchanged year, so that case calls HarvestYearChanged directly.
    cmbHostaar->OnChange = [this](QObject*) {
        const int32_t chosen = cmbHostaar->Id();
        if (chosen == harvestYear_)
            HarvestYearChanged();
        else
            SetHarvestYear(chosen);
    };
    ToolBar()->AddTool("cmbHostaar", cmbHostaar);
    int x = 116;
    // Places the buttons from left to right: x is captured by reference and moves 26 on for each,
    // giving 116 and then 142. The click handler takes step by value, because it runs long after
    // this helper has returned.
    auto button = [this, &x](const char* name, const char* hint, const char* caption, int32_t step) {
        auto* b = new TKvSpeedButton(ToolBar());
        b->setObjectName(name);
        b->setGeometry(x, 2, 24, 22);
        x += 26;
        b->SetCaption(QString::fromUtf8(caption));
        b->setToolTip(QString::fromUtf8(hint));
        b->setEnabled(false);
        b->OnClick = [this, step](QObject*) {
            // The conversion page is no page book: no page has to agree to be left first.
            SetHarvestYear(harvestYear_ + step);
        };
        ToolBar()->AddTool(name, b);
        return b;
    };
    sbtnPrevYear = button("sbtnPrevYear", "Foregående høstår", "<", -1);
    sbtnNextYear = button("sbtnNextYear", "Næste høstår", ">", 1);
}

// The form is the parent and deletes the control. The object name identifies the control, while
// varName is the name of the global variable it is tied to.
TKvGlobalInteger* TmfrMarkHoved::GlobalInteger(const char* name, const char* varName) {
    auto* var = new TKvGlobalInteger(this);
    var->setObjectName(name);
    var->SetKvVarName(QString::fromLatin1(varName));
    var->setVisible(false);
    return var;
}

void TmfrMarkHoved::BuildGlobalVariables() {
    gliRefSymbol = GlobalInteger("gliRefSymbol", "RefSymbolOnVar");
    gliToolbar = GlobalInteger("gliToolbar", "ToolbarOnVar");
    gliToolbar->OnNewValue = [this](QObject*) { SetToolBarVisible(gliToolbar->GetValue() != 0); };
    gliUnits = GlobalInteger("gliUnits", "UnitsOnVar");
    gliListSortNiveau = GlobalInteger("gliListSortNiveau", "ListSortNiveauVar");
    gliEnableToolbarContents = GlobalInteger("gliEnableToolbarContents", "EnableToolbarContentsVarOn");
    // The value is only a permission. EnableYearControls combines it with the lock and the year,
    // so setting it to 1 during a lock leaves the controls off.
    gliEnableToolbarContents->OnNewValue = [this](QObject*) { EnableYearControls(); };
    gliEgenskabsblok = GlobalInteger("gliEgenskabsblok", "PropertySheetVar");
}

std::string TmfrMarkHoved::AboutText() {
    return Format(Translate("¤0 Korvane %0:s RAVN Konvertering"), {ProgramVersion()}) + " / " +
           DevelopmentVersion + " / " + BuildMark;
}

// An open modal dialog turns every item off. Otherwise an item named like this module's own key is
// disabled, as it would lead to the program already running.
void TmfrMarkHoved::mmnuHovedmenuClick() {
    const bool modal = QApplication::activeModalWidget() != nullptr;
    const std::string key = ModuleKey();
    for (QAction* item : mmnuHovedmenu->actions())
        item->setEnabled(!modal && item->objectName().toStdString() != key);
    // Set once more after the loop, so that the exit item depends on the modal dialog alone and
    // not on the name comparison.
    mmnuAfslut->setEnabled(!modal);
}

// During a run the form is only told to end afterwards, since terminating here would cut off a
// property half converted. Without a run the program ends when AllowClose agrees.
void TmfrMarkHoved::Afslut() {
    if (setupForm_ != nullptr && setupForm_->Running()) {
        setupForm_->EndAfterRun();
        return;
    }
    if (AllowClose(this))
        TerminateModule();
}

// The year is stored before anyone is told. A listener or FillYearList that sets the same year
// again then returns at the comparison, which keeps the notification from going round in circles.
void TmfrMarkHoved::SetHarvestYear(int32_t year) {
    if (year == harvestYear_)
        return;
    harvestYear_ = year;
    HarvestYearChanged();
}

// Listeners are kept for the life of the form and cannot be removed, so whatever they capture must
// last as long. None may be added from inside a notification: the vector could move while
// HarvestYearChanged is walking through it.
void TmfrMarkHoved::AddHarvestYearListener(std::function<void(int32_t)> listener) {
    yearListeners_.push_back(std::move(listener));
}

// The key figure engine gets the year first, so a listener that asks for figures gets them for the
// new year. The controls and the list follow, and the listeners come last, in the order they were
// added.
void TmfrMarkHoved::HarvestYearChanged() {
    keyFigures_->Host().SetAar(harvestYear_);
    EnableYearControls();
    FillYearList(allYearsMode_);
    for (const auto& listener : yearListeners_)
        listener(harvestYear_);
}

// The lock is remembered as a flag and not just applied, because a year change or a new permission
// during a run calls EnableYearControls again and would otherwise open the controls.
void TmfrMarkHoved::LockYearControls(bool locked) {
    yearsLocked_ = locked;
    EnableYearControls();
}

void TmfrMarkHoved::EnableYearControls() {
    if (yearsLocked_) {
        for (QWidget* w : std::initializer_list<QWidget*>{cmbHostaar, sbtnPrevYear, sbtnNextYear})
            w->setEnabled(false);
        return;
    }
    cmbHostaar->setEnabled(gliEnableToolbarContents->GetValue() == 1);
    // In all-years mode the year can be 0, from which a step would give -1 or 1, so both buttons
    // are off. The box itself stays usable, being the way back to a single year.
    const bool enabled = cmbHostaar->isEnabled() && harvestYear_ != 0;
    sbtnPrevYear->setEnabled(enabled && harvestYear_ >= FirstYearWithPrevious);
    sbtnNextYear->setEnabled(enabled && harvestYear_ <= LastYearWithNext);
}

void TmfrMarkHoved::FillYearList(bool allYears) {
    const int32_t y = harvestYear_;
    // With the all-years row on top each year stands one row lower. Taking that row off gives a
    // position that can be compared in both modes; allYearsMode_ must still be the old mode here.
    const int position = cmbHostaar->ItemIndex() - (allYearsMode_ ? 1 : 0);
    // The list is left alone while it shows the right year in the same mode and the position lies
    // from 8 to 12, so stepping a year or two does not rebuild it each time. Year 0 has no place
    // among the years and needs no such test.
    if (cmbHostaar->count() > 0 && cmbHostaar->Id() == y && allYears == allYearsMode_ &&
        (std::abs(position - static_cast<int>(YearListBefore + 1)) < 3 || y == 0))
        return;
    allYearsMode_ = allYears;
    // Clearing and refilling moves the selection. Without the suppression the box would report
    // those moves as choices of the user, and OnChange would change the harvest year in the middle
    // of the rebuild.
    cmbHostaar->SetSuppressChange(true);
    cmbHostaar->clear();
    if (allYears)
        cmbHostaar->AddItem(QString::fromStdString(Translate("¤0 Alle høstår")), 0);
    // Year 0 gives no middle, so today's harvest year is used. With 2003 as the centre the list
    // runs from 1994 to 2013, 20 years, and has 21 rows when the all-years row is included.
    const int32_t centre = y == 0 ? TodayHarvestYear() : y;
    for (int32_t year = centre - YearListBefore; year <= centre + YearListAfter; ++year)
        cmbHostaar->AddItem(QString::number(year), year);
    // Year 0 is selected as such only when the all-years row exists to show it; without that row
    // the centre is selected instead.
    cmbHostaar->SetId(allYears || y != 0 ? y : centre);
    cmbHostaar->SetSuppressChange(false);
    // Without the all-years row a harvest year of 0 cannot be shown, so the year itself moves to
    // the centre. This stands last: the call comes back into this method, which needs the list
    // filled and the mode stored.
    if (!allYears && y == 0)
        SetHarvestYear(centre);
}

void TmfrMarkHoved::Activated(bool active, bool first) {
    TKvMainForm::Activated(active, first);
    // The settings are applied at the first activation only; later ones would overwrite what has
    // been changed since.
    if (!first)
        return;
    // The user's settings of the start file (section BRUGER). Without a start file there is no
    // user setting: the year box stays in reach.
    const TMEBruger& user = CurrentUser();
    const auto ja = [](const char* flag) { return std::string(flag) == "J"; };
    gliRefSymbol->SetValue(ja(user.normsymboler) ? 1 : 0);
    // Setting the value runs the OnNewValue handler, which shows or hides the tool bar. In
    // PCPAloneMode the bar is shown whatever the user's record holds.
    gliToolbar->SetValue(switches_.PCPAloneMode || ja(user.toolbar) ? 1 : 0);
    gliUnits->SetValue(1);
    // The flag is turned round here: "J" gives 0 and anything else gives 1, unlike the flags
    // above.
    gliListSortNiveau->SetValue(ja(user.listeoption) ? 0 : 1);
    gliEnableToolbarContents->SetValue(1);
    gliEgenskabsblok->SetValue(0);
}

void TmfrMarkHoved::InitForm() {
    TKvMainForm::InitForm();
    // The year is first set with a plain list, and the all-years row is added below once the
    // conversion form exists. Later year changes pass allYearsMode_ on and so keep that row.
    allYearsMode_ = false;
    SetHarvestYear(TodayHarvestYear());
    // The conversion form is the only page and always the active one: it offers all years.
    if (setupForm_ != nullptr)
        FillYearList(true);
}

void TmfrMarkHoved::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window, and with it the conversion and its connections, alive
    // while the run that uses them is still on the way to its stop.
    if (setupForm_ != nullptr && setupForm_->Running()) {
        setupForm_->RequestAbort();
        event->ignore();
        return;
    }
    TKvMainForm::closeEvent(event);
}

int TmfrMarkHoved::ResourceTimerInterval() {
    return 5000;
}

int TmfrMarkHoved::ModuleNumber() {
    return FieldModuleNumber;
}

bool TmfrMarkHoved::UseSetupDatabase() {
    return !switches_.PCPAloneMode;
}

int TmfrMarkHoved::SetupVersion() {
    return 11;
}

// Until StartRavnport has returned from the framework's start, only PCPAloneMode answers yes; from
// then on the answer is yes in either mode.
bool TmfrMarkHoved::RunsWithoutMenu() {
    return switches_.PCPAloneMode || constructionDone_;
}

bool TmfrMarkHoved::StartRavnport() {
    const bool ok = Start();
    // Set after Start whether it succeeded or not, and not earlier, because RunsWithoutMenu
    // answers differently while the start is going on.
    constructionDone_ = true;
    return ok;
}

void TmfrMarkHoved::DefaultIdentity(std::string& initials, std::string& memberNumber, std::string& level) {
    TStartup_P_signon dialog(this);
    dialog.ShowModal();
    initials = dialog.Initials();
    level = dialog.Level();
    memberNumber = dialog.MemberNo();
}

bool TmfrMarkHoved::StartModule() {
    TStartCheckSettings settings;
    settings.PCPAloneMode = switches_.PCPAloneMode;
    settings.LogLevel = switches_.LogLevel;
    // The identity comes from the sign-on dialog in PCPAloneMode. Otherwise the start file
    // supplies the restart mark, the log level and the interface version the checks look at.
    if (switches_.PCPAloneMode) {
        std::string initials, member, level;
        DefaultIdentity(initials, member, level);
        TMEBruger& user = CurrentUser();
        // The record's fields are fixed character arrays, so each size is passed along with the
        // text.
        PutFieldText(user.initialer, sizeof user.initialer, initials);
        PutFieldText(user.defaultniveau, sizeof user.defaultniveau, level);
        PutFieldText(CurrentMember().medlemnummer, sizeof CurrentMember().medlemnummer, member);
    } else {
        const TIniFile start(ResolvePath(StartFileName(FieldModuleKey)));
        // Only a stored 0 counts as a restart. A missing entry reads as 1 and is treated as a
        // first start.
        settings.Restart = start.ReadInteger("START", "foerstegang", 1) == 0;
        settings.StartFileLogLevel = start.ReadInteger("START", "LogLevel", 0);
        settings.InterfaceVersion = start.ReadInteger("START", "interfaceversion", 0);
    }
    // Filled in only now, because in PCPAloneMode the user and member are unknown until the dialog
    // has been answered.
    NormEnv().UserInitials = CurrentUserInitials();
    NormEnv().MemberNo = CurrentMemberNumber();
    // The log is opened before the start checks, which are given the conversion object it belongs
    // to. If it cannot be opened, the start ends here with the reason in a box and no check has
    // run.
    try {
        conversion_->Log.Open(GetNormerDir());
    } catch (const std::exception& e) {
        KvError(e.what());
        return false;
    }
    // The checks reach the screen and the log only through these functions, so they need no
    // knowledge of this form.
    TStartCheckHooks hooks;
    hooks.Error = [](const std::string& text) { KvError(text); };
    hooks.Question = [](const std::string& text) { return KvQuestion(text); };
    hooks.ProcessMessages = [] { QCoreApplication::processEvents(); };
    hooks.SetLogOn = [this](bool on) { log_.SetLogOn(on); };
    hooks.UpgradeNormDatabase = [](int32_t fromVersion) {
        TUpgradeHooks upgrade;
        upgrade.Error = [](const std::string& text) { KvError(text); };
        upgrade.Information = [](const std::string& text) { KvInformation(text); };
        upgrade.Initials = CurrentUserInitials();
        return UpgradeStructure(fromVersion, 1, upgrade);
    };
    TRavnportStartChecks checks(*connections_, *conversion_, hooks);
    const bool ok = checks.StartInitialise(settings);
    log_.SetLogLevel(settings.LogLevel);
    return ok;
}

void TmfrMarkHoved::AfterCreate() {
    TKvMainForm::AfterCreate();
    // The buffers come before their users: the key figures connect to them, and the conversion
    // form is made when buffers and figures are ready.
    CreateDBBuffers();
    conversion_->CreateConvBuffers();
    markX_ = std::make_unique<TMarkEksistererList_KvBuffer>(sizeof(TMarkEksistererRow), true, 1, "MarkX");
    markAfgrX_ =
        std::make_unique<TMarkAfgroedeEksistererList_KvBuffer>(sizeof(TMarkAfgroedeEksistererRow), true, 1, "MarkAfgrX");
    fieldChange_ = std::make_unique<TUpdateField_KvBuffer>(1, "FIELDCHANGE");
    keyFigures_->ConnectToBuffers();
    // The page widget is the Qt parent, yet the destructor deletes the form itself, earlier than
    // Qt would, because it needs the conversion object to the end.
    setupForm_ = new TRAVN_Opsaetning(*this, nbpRAVN_konvertering);
    auto* page = new QVBoxLayout(nbpRAVN_konvertering);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(setupForm_);
    setupForm_->show();
    // Ravnport never takes interval backups.
    tiBackup.stop();
}

void TmfrMarkHoved::ResetKeyFigures() {
    keyFigures_->ResetNoegleTal();
    keyFigures_->CreateRegistry();
}

// Both ways to fail, a false answer and an exception, end in the same box; the exception's text is
// added when there is one. The message names the working copy and its destination, so the user can
// copy the file by hand.
void TmfrMarkHoved::CopyBackAtClose(const std::string& member) {
    const std::string text =
        Format(Translate("¤0 Markdata er desværre ikke gemt, da der er opstået en fejl. Der ligger en kopi i "
                         "%0:smarkdb.mdb, som skal kopieres til %1:smarkdb.mdb."),
               {GetUserArbejdDir() + "ZUZI/", GetPropertySubDir(member, "ZUZI")});
    std::string failure;
    try {
        // No other program may be writing the file the copy replaces.
        TFieldDatabaseHold hold(member);
        if (hold.CopyBack()) {
            // Reached only after CopyBack has succeeded, so the backup is still there whenever the
            // copy fails.
            DeleteFileEjd(member, "ZUZI", "markdb.idb");
            return;
        }
        failure = text;
    } catch (const std::exception& e) {
        failure = Format(
            Translate("¤0 Markdata er desværre ikke gemt, da der er opstået en fejl. Der ligger en kopi i "
                      "%0:smarkdb.mdb, som skal kopieres til %1:smarkdb.mdb. Fejltekst: %2:s"),
            {GetUserArbejdDir() + "ZUZI/", GetPropertySubDir(member, "ZUZI"), e.what()});
    }
    // The log may itself be what fails, for instance on a full disk. Its error is swallowed so
    // that the user still gets the box.
    if (conversion_->Log.IsOpen()) {
        try {
            conversion_->WriteConvLog(4, "Kunne ikke kopiere markdata tilbage til ejendom " + member);
        } catch (const std::exception&) {
            // The box below says it all the same.
        }
    }
    KvMessageDlg(Translate("¤0 Fejl under nedlukning af Zuzi."), failure, kbError);
}

void TmfrMarkHoved::ReleaseModule() {
    // Asked for first, while the conversion form still knows which property was converted; an
    // empty text means that nothing is to be copied back.
    const std::string member = setupForm_ != nullptr ? setupForm_->MemberToSave() : std::string();
    keyFigures_->ResetNoegleTal();
    markX_.reset();
    // Figures and buffers are let go before the connections close, and markdb is closed before the
    // copy, so that the program no longer has the database open when its file is copied.
    FreeDBBuffers();
    conversion_->FreeConvBuffers();
    connections_->CloseMNorm();
    connections_->CloseConvConnections();
    connections_->CloseMarkdb();
    // Only the working copy of a property whose last year converted goes back.
    if (CurrentUserLevel() == 'E' && !switches_.PCPAloneMode && !member.empty())
        CopyBackAtClose(member);
    TKvMainForm::ReleaseModule();
}

} // namespace kv
