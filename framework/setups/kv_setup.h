// A form's named setups: the present arrangement of its table grids and key-figure tables as one
// setup text, saved under a name, chosen again, deleted, and the last one applied when the form
// opens; optionally listed in a bound combo box.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "framework/controls/kv_control.h"
#include "framework/forms/form_setup.h"
#include "framework/setups/setup_store.h"

namespace kv {

class TKvBasisForm;
class TKvComboBox;
class TKvConsequenceTable;
class TKvCustomTableGrid;
class TKvGrid;
class TKvSetup;

// Tells the setup object that the user picked a name in the bound combo box (KV_SETUPCHANGED,
// posted by the combo box after its own change handling).
class TKvNotifyWin : public QWidget, public TKvControl {
    Q_OBJECT

public:
    TKvNotifyWin(QWidget* parent, TKvSetup& setup);
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override;

private:
    TKvSetup& setup_;
};

class TKvSetup : public TKvFormSetup {
public:
    static constexpr int MaxGrids = 5;

    // The form's setup grids: its table grids and key-figure tables that keep setups, in the
    // form's order. A sixth raises ERangeError.
    TKvSetup(int fag, int setupId, TKvBasisForm* form);
    ~TKvSetup() override;

    void SetComboBox(TKvComboBox* combo);
    TKvComboBox* ComboBox() const;

    int32_t SetupIndex(const std::string& name);
    const std::vector<std::string>& SetupNames();
    void FillComboBox();
    void SelectCurrentInCombo();
    void TellForm(int setupType);

    void SaveSetup(const std::string& name);
    void SaveSetupAs();
    bool SelectSetup(const std::string& name, bool showDialog);
    void DeleteSetup(const std::string& name, bool confirm);
    void ResetSetup();
    void LoadStartSetup(QWidget* grid) override;
    void OnComboChange();

    // The present arrangement as a setup text; false (with its box) when it would not fit.
    bool WriteSetupText(std::string& text);
    // Applies a setup text to the grids (SingleGrid alone while set) and the split bars; false
    // when a grid rejected its part.
    bool ApplySetupText(const std::string& text);

    TSetupIdentity Identity() const { return identity_; }
    const std::string& CurrentName() const { return currentName_; }
    int GridCount() const { return static_cast<int>(grids_.size()); }
    TKvBasisForm* Form() const { return form_; }

private:
    bool PostRows();

    TSetupIdentity identity_;
    TKvBasisForm* form_;
    std::string currentName_;
    std::vector<std::string> nameList_;
    std::vector<TKvGrid*> grids_;
    QPointer<TKvComboBox> comboBox_;
    QPointer<TKvNotifyWin> notifyWindow_;
    QWidget* singleGrid_ = nullptr;
};

} // namespace kv
