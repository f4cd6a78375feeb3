// The demonstration's forms: a base form with a few suite controls, and a small modal dialog.
#pragma once

#include "framework/forms/kv_basis_form.h"
#include "framework/forms/kv_popup_dialogs.h"

namespace kv {
class TKvButton;
class TKvHeader;
class TKvLabel;
} // namespace kv

namespace kvdemo {

class TDemoDialog : public kv::TKvModalPopupDialog {
    Q_OBJECT

public:
    explicit TDemoDialog(QWidget* owner);

    kv::TKvButton* okButton;
    kv::TKvButton* cancelButton;
};

class TDemoForm : public kv::TKvBasisForm {
    Q_OBJECT

public:
    TDemoForm();

    kv::TKvHeader* header;
    kv::TKvLabel* intro;
    kv::TKvButton* messageButton;
    kv::TKvButton* dialogButton;
    kv::TKvButton* closeButton;
    kv::TKvButton* galleryButton;
    kv::TKvButton* registrationButton;
    // What the dialog answered last: "OK", "Annuller" or empty.
    QString lastAnswer;
};

} // namespace kvdemo
