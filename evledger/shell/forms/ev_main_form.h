// Evledger's main window: the hub of the current period, member and start values, the banner
// pages Registrering, Tabeller and Ejendom with the forms the later parts give them, every command
// of the program as an action, the start sequence and the two ways out (exit and restart).
#pragma once

#include <QPointer>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "evledger/shell/ev_instances.h"
#include "evledger/shell/ev_session.h"
#include "evledger/shell/forms/ev_registries.h"
#include "evledger/shell/forms/tree_commands.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_speed_button.h"
#include "framework/mainform/banner_pages.h"
#include "framework/mainform/kv_main_form.h"

namespace kv {

class IEvDetailPage;
class TdmEvMain;
class TdmGrundoplysninger;

struct TEvStartOptions {
    // Today's date for the first period (tests fix it); 0: the clock.
    TDateTime Today = 0;
    // How long a new program waits for another's work folder. None by default: the menu starts
    // the next program only once the last one has ended, so a folder still held is another copy
    // at work, and the user hears so at once.
    std::chrono::milliseconds LockWait{0};
};

class TfrmEvMain : public TKvMainForm, public TEvInstance {
    Q_OBJECT

public:
    TfrmEvMain(TEvApplication& app, TEvRegistries registries, TEvStartOptions options = {});
    ~TfrmEvMain() override;

    // The framework's main form.
    int ModuleNumber() override;
    bool RunsWithoutMenu() override;
    bool StartModule() override;
    std::string AdministrationCloseNotice() override;
    void ShowStartPage(int pageIndex) override;
    void Activated(bool active, bool first) override;
    bool CanCloseForm() override;
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

    TEvSession Session;
    TEvApplication& App() const { return app_; }
    TdmEvMain* dmEvMain() const;
    TdmGrundoplysninger* dmGrundoplysninger() const;

    // The grid page that has the focus; the pages set it on activation, the text page clears it.
    IEvDetailPage* ActiveDetailForm() const { return activeDetail_; }
    // A page that is not the one whose setup is bound also rests the setup commands.
    void SetActiveDetailForm(IEvDetailPage* page);
    // A page going away stops being the active one, with no commands updated.
    void ForgetActiveDetailForm(const IEvDetailPage* page);
    // The Rediger commands that follow the active page: "&Basisværdi" when its area offers one,
    // and the field clipboard as its current cell allows (the text page's without a grid page).
    void UpdateEditCommands();
    // Binds the page's layout setup (if it has one) to the tool bar's setup box, loads its start
    // setup and enables the setup commands on it; grid and keyTable go to the work-block dialog.
    void BindPageSetup(TKvBasisForm* page, QWidget* grid, QWidget* keyTable);

    // The command of the name ("actMainRedVaelgNaestePeriode"); nullptr when there is none.
    TKvMenuItem* Action(const std::string& name) const;
    TKvMainMenu* MainMenu() const { return mnuEvMain_; }
    QTabWidget* BannerPages() const { return bpMain_; }
    TKvComboBox* PeriodBox() const { return cbxToolbarVaelgPeriode_; }
    TKvComboBox* SetupBox() const { return cbxToolbarArbBlokOps_; }
    TKvSpeedButton* PrintButton() const { return btnToolbarPrint_; }
    // The tree the collapse and expand commands act on while its dialog is active; nullptr: none.
    void RegisterTree(QTreeWidget* tree) { treeCommands_.Register(tree); }
    // The popup menu of a registered tree: those four commands.
    QMenu* TreePopupMenu() const { return mnuTreeview_; }
    // The child form of a banner page once it was shown; nullptr before.
    QWidget* PageForm(int index) const;

    // The period box filled again from the periods, on the current period.
    void FillPeriodCombo();
    // The current period becomes id start..end; the box follows and the registration page
    // refreshes for it.
    void SetCurrentPeriod(int id, TDateTime start, TDateTime end);
    // The pending row of ActiveDetailForm posts; false when refused (an exception counts as posted
    // when ignoreErrors).
    bool PendingRowPosts(bool ignoreErrors);

    // The commands of the period tool bar and menu.
    void PreviousOrNextPeriod(bool next);
    void PeriodChosenInBox();
    void ChoosePeriod();
    // The start timer's work: structure versions and the id counters (once per process).
    void RunStartWork();
    bool StartWorkDone() const { return startWorkDone_; }

    void Exit();
    void Restart();
    void ShowAbout();
    void ShowHelp(int command);
    void StartCalculator();
    void ImportFieldData();
    void TransferStocksCommand();
    void PrintCommand();

    static const std::string PeriodInformation;

    QTimer timerDbKonvertering;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The active page's hint windows go before a menu opens or a command of the main form runs.
    void HideDetailHints();
    void EnableSetupCommands(bool enabled);
    TKvMenuItem* AddAction(QMenu* menu, const char* name, const char* caption, const QKeySequence& key,
                           unsigned help, std::function<void()> run);
    void BuildMenus();
    void BuildToolBar();
    void BuildPages();
    void CreateHandler();
    void PageChanged(int index);
    void CloseDatabases();
    // The structure upgrade of the norm or property database: the registered one, else the
    // database manager's scripts.
    void Upgrade(bool norms, int from, int to);
    // After a fatal database error's box: the program ends and says it failed.
    void EndWithUnusableDatabases(const std::string& reason);
    std::string HelpFile() const;

    TEvApplication& app_;
    TEvRegistries registries_;
    TEvStartOptions options_;
    std::filesystem::path configIni_, startFile_, moduleDir_;
    TKvMainMenu* mnuEvMain_ = nullptr;
    QTabWidget* bpMain_ = nullptr;
    std::unique_ptr<TTabBannerPages> banner_;
    std::array<QWidget*, 3> pageForms_{};
    TKvComboBox* cbxToolbarArbBlokOps_ = nullptr;
    TKvComboBox* cbxToolbarVaelgPeriode_ = nullptr;
    TKvSpeedButton* btnToolbarForrigePeriode_ = nullptr;
    TKvSpeedButton* btnToolbarNaestePeriode_ = nullptr;
    TKvSpeedButton* btnToolbarPrint_ = nullptr;
    TKvSpeedButton* btnToolbarRegnemaskine_ = nullptr;
    TKvSpeedButton* btnToolbarHjaelp_ = nullptr;
    std::map<std::string, TKvMenuItem*> actions_;
    QMenu* mnuTreeview_ = nullptr;
    TTreeCommands treeCommands_;
    IEvDetailPage* activeDetail_ = nullptr;
    QPointer<TKvBasisForm> setupPage_;
    QPointer<QWidget> setupGrid_;
    QPointer<QWidget> setupKeyTable_;
    bool shown_ = false;
    bool startWorkRunning_ = false;
    bool startWorkDone_ = false;
    bool closePending_ = false;
    // A norm upgrade restarts the program through the menu once the start work is over.
    bool restartPending_ = false;
    bool fillingBox_ = false;
    bool destroying_ = false;
    bool printDialogOpen_ = false;
};

// The harvest year the field import asks for: the start's year, one more from August on.
int HarvestYearOf(TDateTime periodStart);

} // namespace kv
