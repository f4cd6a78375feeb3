// Ravnport's main form: it presents itself as the field module ("mark"), runs the start-up checks
// inside the framework's start, offers the harvest-year box and the conversion page, and at the
// end copies a converted property's field database back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datalayer/buffers/buffer_connections.h"
#include "datalayer/buffers/notification_system.h"
#include "datalayer/odbc/odbc_layer.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/mark_eksisterer_list.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/ravnport/log_client.h"
#include "fieldplan/ravnport/ravnport_switches.h"
#include "fieldplan/transferfigures/transfer_figures.h"
#include "framework/mainform/kv_main_form.h"

class QMenu;
class QWidget;

namespace kv {

class TKvComboBox;
class TKvGlobalInteger;
class TKvMainMenu;
class TKvMenuItem;
class TKvSpeedButton;
class TRAVN_Opsaetning;

// The harvest-year box's range.
inline constexpr int32_t YearListBefore = 9;
inline constexpr int32_t YearListAfter = 10;

class TmfrMarkHoved : public TKvMainForm {
    Q_OBJECT

public:
    // Ends the process (fatal-exit box) when our menu or the field program runs.
    TmfrMarkHoved(const TRavnportSwitches& switches, TLogClient& log);
    ~TmfrMarkHoved() override;

    void Activated(bool active, bool first) override;
    void InitForm() override;
    int ResourceTimerInterval() override;
    int ModuleNumber() override;
    void ReleaseModule() override;
    void AfterCreate() override;
    void DefaultIdentity(std::string& initials, std::string& memberNumber, std::string& level) override;
    bool UseSetupDatabase() override;
    int SetupVersion() override;
    bool RunsWithoutMenu() override;
    bool StartModule() override;

    // The start as the program runs it: the framework's Start, then the construction is done.
    bool StartRavnport();

    // The shared harvest year ("HarvestYearVar"); 0 means all years. Listeners hear each change.
    int32_t HarvestYear() const { return harvestYear_; }
    void SetHarvestYear(int32_t year);
    void AddHarvestYearListener(std::function<void(int32_t year)> listener);
    // The year box around the harvest year; with allYears also "Alle høstår" (id 0) first.
    void FillYearList(bool allYears);
    bool AllYearsMode() const { return allYearsMode_; }
    // While a run goes on the year controls are off; afterwards as the year says.
    void LockYearControls(bool locked);
    // "Afslut": the program ends; chosen during a run, once the run has stopped after the
    // property it is converting.
    void Afslut();
    // A pause after each property of a run, the window answering meanwhile; 0 without. For the
    // tests that choose something while a run goes on (KORVANE_RAVNPORT_PAUSE_MS).
    int PauseAfterPropertyMs = 0;

    // "Korvane <FileVersion> RAVN Konvertering / 4.31 / <build mark>".
    static std::string AboutText();
    // Today's harvest year; tests put their own clock here.
    std::function<int32_t()> TodayHarvestYear;

    TKvComboBox* YearBox() const { return cmbHostaar; }
    TKvSpeedButton* PrevYearButton() const { return sbtnPrevYear; }
    TKvSpeedButton* NextYearButton() const { return sbtnNextYear; }
    QWidget* ConversionPage() const { return nbpRAVN_konvertering; }
    TRAVN_Opsaetning* SetupForm() const { return setupForm_; }
    TKvMenuItem* AboutItem() const { return mmnuOmRAVNKonvertering; }
    TKvMenuItem* ExitItem() const { return mmnuAfslut; }

    TRavnConversion& Conversion() { return *conversion_; }
    TBufferConnections& Connections() { return *connections_; }
    TLogClient& Log() { return log_; }
    const TRavnportSwitches& Switches() const { return switches_; }
    TKeyFigureEngine& KeyFigures() { return *keyFigures_; }
    // The stores' and holdings' figures over the key figures; they go with the key figures' reset.
    TTransferKeyFigures& TransferFigures() { return *transferFigures_; }
    // Drops the key figures and makes the host and registry anew.
    void ResetKeyFigures();
    // The field program's bookkeeping buffers, made by AfterCreate; "MarkX" goes at the close.
    const TMarkEksistererList_KvBuffer* ExistingFields() const { return markX_.get(); }
    const TMarkAfgroedeEksistererList_KvBuffer* ExistingCrops() const { return markAfgrX_.get(); }
    const TUpdateField_KvBuffer* FieldChange() const { return fieldChange_.get(); }

protected:
    // A close during a run counts as AFBRYD.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    void BuildToolBar();
    // The invisible labels of the framework's global variables the user's settings go into.
    void BuildGlobalVariables();
    TKvGlobalInteger* GlobalInteger(const char* name, const char* varName);
    void SetUpDataLayer();
    void HarvestYearChanged();
    void EnableYearControls();
    void mmnuHovedmenuClick();
    // The working copy back to the member's property folder, its backup markdb.idb deleted; a
    // failure leaves both as they were, is logged and told in a box.
    void CopyBackAtClose(const std::string& member);

    TRavnportSwitches switches_;
    TLogClient& log_;
    bool constructionDone_ = false;
    bool allYearsMode_ = false;
    bool yearsLocked_ = false;
    int32_t harvestYear_ = 0;
    std::vector<std::function<void(int32_t)>> yearListeners_;

    TODBCLayer layer_;
    std::unique_ptr<TNotificationSystem> notifications_;
    std::unique_ptr<TBufferConnections> connections_;
    std::unique_ptr<TKeyFigureEngine> keyFigures_;
    std::unique_ptr<TTransferKeyFigures> transferFigures_;
    std::unique_ptr<TRavnConversion> conversion_;
    std::unique_ptr<TMarkEksistererList_KvBuffer> markX_;
    std::unique_ptr<TMarkAfgroedeEksistererList_KvBuffer> markAfgrX_;
    std::unique_ptr<TUpdateField_KvBuffer> fieldChange_;

    TKvMainMenu* mmnuMarkHoved;
    QMenu* mmnuHovedmenu;
    TKvMenuItem* mmnuAfslut;
    TKvMenuItem* mmnuOmRAVNKonvertering;
    TKvComboBox* cmbHostaar;
    TKvSpeedButton* sbtnPrevYear;
    TKvSpeedButton* sbtnNextYear;
    TKvGlobalInteger* gliRefSymbol;
    TKvGlobalInteger* gliToolbar;
    TKvGlobalInteger* gliUnits;
    TKvGlobalInteger* gliListSortNiveau;
    TKvGlobalInteger* gliEnableToolbarContents;
    TKvGlobalInteger* gliEgenskabsblok;
    QWidget* nbpRAVN_konvertering;
    TRAVN_Opsaetning* setupForm_ = nullptr;
};

} // namespace kv
