// Mendkit's member dialog: the member number to repair, the versions the program knows and the
// warnings, repeated for member after member until "Luk".
#pragma once

#include "framework/forms/kv_popup_dialogs.h"

namespace kv {

class TKvButton;
class TKvInteger;
class TKvLabel;
class TRydop;

class TKvModalPopupDialog1 : public TKvModalPopupDialog {
    Q_OBJECT

public:
    TKvModalPopupDialog1(QWidget* owner, TRydop& rydop);

    // Repairs the typed member: the progress dialog while the tidy-up runs, then the copy back.
    void btnOKClick();

    TKvLabel* VersionLabel() const { return lbVersion; }
    TKvInteger* MemberEdit() const { return KvInteger1; }
    TKvButton* RepairButton() const { return btnOK; }
    TKvButton* CloseButton() const { return btnLuk; }
    TKvButton* HelpButton() const { return btnHelp; }

private:
    TRydop& rydop_;
    TKvLabel* lbVersion;
    TKvInteger* KvInteger1;
    TKvButton* btnOK;
    TKvButton* btnLuk;
    TKvButton* btnHelp;
};

// "Version, Lnorm: 14 Anorm: 9 Markdb: 19 Udv: 4.31": the closed and open norms, the field
// database and the program that this Mendkit goes with.
std::string MendkitVersionText();

} // namespace kv
