// The periods: the list page TfrmPeriode on the generic grid page over cdsPeriode, and the dialog
// TfrmPeriodeBasis around it in which the user creates, changes, deletes and chooses periods.
#pragma once

#include <QPushButton>

#include "evledger/shell/forms/child_detail_form.h"
#include "framework/forms/kv_basis_form.h"

namespace kv {

class TdmGrundoplysninger;
class TfrmEvMain;

class TfrmPeriode : public TKvChildDetailForm {
    Q_OBJECT

public:
    TfrmPeriode(TfrmEvMain& main, TdmGrundoplysninger& g, QWidget* owner, QWidget* parentWindow);

    bool DialogActive = false;
    // Opens the member's periods and shows them, on the row of the current period.
    void actAabenDetailCDS();
    // Stores the list and makes the period of the current row the current one; false when
    // something was refused.
    bool actLukPeriodeCDS();
    // Deletes the period of the current row (the context menu's "Slet").
    void mnuPeriodeSletClick();
    // Goes to the grid row of the current period.
    void GotoCurrentPeriod();

private:
    TdmGrundoplysninger& g_;
};

class TfrmPeriodeBasis : public TKvBasisForm {
    Q_OBJECT

public:
    TfrmPeriodeBasis(TfrmEvMain& main, TdmGrundoplysninger& g);
    ~TfrmPeriodeBasis() override;

    int ShowModalDialog();
    TfrmPeriode* Page() const { return page_; }
    void btnOKClick();
    void btnAnnullerClick();

private:
    TfrmEvMain& main_;
    TdmGrundoplysninger& g_;
    TfrmPeriode* page_;
    QPushButton* btnOK_;
    QPushButton* btnAnnuller_;
    QPushButton* btnHjaelp_;
};

} // namespace kv
