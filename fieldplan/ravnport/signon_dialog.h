// Ravnport's sign-on dialog "Login", shown when it runs without the menu's start file: the user's
// initials (the letters A to Å only), the norm level and, for the lower levels, the adviser centre
// and the property.
#pragma once

#include <string>

#include "framework/forms/kv_popup_dialogs.h"

namespace kv {

class TKvButton;
class TKvComboBox;
class TKvEdit;
class TKvLabel;

class TStartup_P_signon : public TKvModalPopupDialog {
    Q_OBJECT

public:
    explicit TStartup_P_signon(QWidget* owner = nullptr);

    // What "&OK" accepted: the initials, the level letter ("L", "V" or "E") and the property.
    std::string Initials() const;
    std::string Level() const;
    std::string MemberNo() const;

    TKvEdit* UserInit() const { return UserInit_; }
    TKvComboBox* NormLevel() const { return NormLevel_; }
    TKvEdit* Fagcenter() const { return Fagcenter_; }
    TKvEdit* Ejendom() const { return Ejendom_; }
    TKvButton* OkButton() const { return btnOK; }

private:
    void UserInitChange();
    void NormLevelChange();
    void btnOKClick();
    void ShowField(TKvLabel* label, TKvEdit* edit, bool visible, const char* text);

    TKvEdit* UserInit_;
    TKvComboBox* NormLevel_;
    TKvLabel* lbFagcenter;
    TKvEdit* Fagcenter_;
    TKvLabel* lbEjendom;
    TKvEdit* Ejendom_;
    TKvButton* btnOK;
    bool changing_ = false;
};

} // namespace kv
