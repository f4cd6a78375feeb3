// The member information page: the member's municipality, which the Registrering banner page
// needs before it can be used.
#pragma once

#include "evledger/import/pages/ejendom_host.h"
#include "framework/forms/kv_child_form.h"

namespace kv {

class TKvComboBox;
class TKvGroupPanel;
class TdmGrundoplysninger;
class TdmNormerAndet;
struct TEvSession;

class TfrmEjendomMedlemsoplysninger : public TKvChildForm {
    Q_OBJECT

public:
    TfrmEjendomMedlemsoplysninger(QWidget* owner, QWidget* parentWindow, TEvSession& session,
                                  TEjendomHost& host, TdmNormerAndet& norms,
                                  TdmGrundoplysninger& grundoplysninger);

    TKvGroupPanel* grpKommune;
    TKvComboBox* cbxKommune;

    // Lists the municipalities valid in the current period and selects the member's.
    void FormShow();
    // Stores the chosen municipality at once and enables Registrering.
    void cbxKommuneChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TEvSession& session_;
    TEjendomHost& host_;
    TdmNormerAndet& norms_;
    TdmGrundoplysninger& grundoplysninger_;
};

} // namespace kv
