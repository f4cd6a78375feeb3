// The small progress window of long steps: the ordering dialog's preparation pass, and the
// copies from the previous period. Its users set Min, Max and Step, show it, step the bar and
// free it.
#pragma once

#include "framework/forms/kv_popup_dialogs.h"

namespace kv {

class TKvProgressBar;

class TfrmUdskriftStatus : public TKvModelessPopupDialog {
    Q_OBJECT

public:
    explicit TfrmUdskriftStatus(QWidget* owner);

    TKvProgressBar* barUdskriftStatus;
    int Step = 1;
    // The bar advanced by Step, no further than its maximum.
    void StepIt();

protected:
    // Centred on the screen.
    void showEvent(QShowEvent* event) override;
};

} // namespace kv
