// The dialog in which the user saves the form's arrangement under a name (mode 0), chooses a
// saved one (1) or deletes one (2), over the form's setup store.
#pragma once

#include "framework/forms/kv_popup_dialogs.h"
#include "framework/setups/setup_store.h"

namespace kv {

class TKvButton;
class TKvFreeText;
class TKvGroupPanel;
class TKvListBox;

class TSetupDialog : public TKvModalPopupDialog {
    Q_OBJECT

public:
    // The store's Mode, Name, CurrentName, SetupType and (mode 0) Text are set by the caller; on
    // OK the store holds the chosen Name and, in mode 1, the chosen setup's Text.
    TSetupDialog(QWidget* owner, TSetupStore& store);

    void Activated(bool active, bool first) override;

    TSetupStore& Store() const { return store_; }

    TKvListBox* lbOpsaetninger;
    TKvFreeText* ftName;
    TKvGroupPanel* BtnPanel;
    TKvButton* btnOk;
    TKvButton* btnAnnuller;
    TKvButton* btnHelp;

    // Visible entries of the list: the number of setups held within 5..30.
    static int ListRows(int count);

private:
    void FillList();
    void btnOkClick();

    TSetupStore& store_;
};

} // namespace kv
