// The user edit dialog: one user record's initials, name, tool bar, reference symbols, list order
// and text size, edited in the caller's record.
#pragma once

#include "framework/core/me_records.h"
#include "framework/forms/kv_popup_dialogs.h"

namespace kv {

class TKvButton;
class TKvComboBox;
class TKvDoubleRadioButton;
class TKvFreeText;

class TBruger_MP_Rediger : public TKvModalPopupDialog {
    Q_OBJECT

public:
    // record is the user edited (UserEditRecord).
    TBruger_MP_Rediger(QWidget* owner, TMEBruger& record, bool initialsEditable);

    // OK closed the dialog and at least one field changed.
    bool UserChanged() const { return userChanged_; }

    TKvFreeText* Initials() const { return initials_; }
    TKvFreeText* UserName() const { return name_; }
    TKvDoubleRadioButton* ToolBar() const { return toolbar_; }
    TKvDoubleRadioButton* NormSymbols() const { return normSymbols_; }
    TKvDoubleRadioButton* ListOption() const { return listOption_; }
    TKvComboBox* Scaling() const { return scaling_; }
    TKvButton* OkButton() const { return ok_; }

    void Activated(bool active, bool first) override;
    void ftINITIALERChange();
    // False, after the error box, when the initials hold other characters than letters and digits.
    bool ftINITIALERCanExit();
    void btnOKClick();
    void btnAnnulerClick();

private:
    TMEBruger& record_;
    TMEBruger backup_{};
    bool initialsEditable_;
    bool userChanged_ = false;
    TKvFreeText* initials_ = nullptr;
    TKvFreeText* name_ = nullptr;
    TKvDoubleRadioButton* toolbar_ = nullptr;
    TKvDoubleRadioButton* normSymbols_ = nullptr;
    TKvDoubleRadioButton* listOption_ = nullptr;
    TKvComboBox* scaling_ = nullptr;
    TKvButton* ok_ = nullptr;
    TKvButton* cancel_ = nullptr;
    TKvButton* help_ = nullptr;
};

} // namespace kv
