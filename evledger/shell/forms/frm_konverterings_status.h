// The structure upgrade's status window: the steps of the list and the lines of the current
// script as two progress bars, shown centred while the upgrade runs.
#pragma once

#include <string>

#include "evledger/shell/structure_upgrade.h"
#include "framework/forms/kv_popup_dialogs.h"

class QProgressBar;

namespace kv {

class TfrmKonverteringsStatus : public TKvModelessPopupDialog, public TUpgradeProgress {
    Q_OBJECT

public:
    // Shows the window with the caption ("    Konverterer normdatabase...").
    explicit TfrmKonverteringsStatus(const std::string& caption, QWidget* owner = nullptr);

    QProgressBar* barKonverteringsStatus = nullptr;
    QProgressBar* barScriptStatus = nullptr;

    void StartSteps(int maximum) override;
    void StepDone() override;
    void StartScript(int maximum) override;
    void LineDone() override;
    void ProcessMessages() override;
};

} // namespace kv
