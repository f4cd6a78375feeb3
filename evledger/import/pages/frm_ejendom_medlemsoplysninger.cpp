// The member information page.
#include "evledger/import/pages/frm_ejendom_medlemsoplysninger.h"

#include "datalayer/general/missing_values.h"
#include "evledger/norms/dm_normer_andet.h"
#include "evledger/shell/grundoplysninger.h"
#include "framework/controls/child_explosion.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_group_panel.h"
#include "framework/controls/kv_label.h"

namespace kv {

// Shows the municipalities valid in the current period and stores the chosen one on the member
// record. FormShow fills the list afresh at each show and selects the stored municipality with
// change events held back; a choice by the user then runs cbxKommuneChange, which writes it at
// once, without a save button. Both methods work on the first record of cdsMedlem and open it when
// needed.
TfrmEjendomMedlemsoplysninger::TfrmEjendomMedlemsoplysninger(QWidget* owner, QWidget* parentWindow,
                                                             TEvSession& session, TEjendomHost& host,
                                                             TdmNormerAndet& norms,
                                                             TdmGrundoplysninger& grundoplysninger)
    : TKvChildForm(owner, parentWindow), session_(session), host_(host), norms_(norms),
      grundoplysninger_(grundoplysninger) {
    setObjectName(QStringLiteral("frmEjendomMedlemsoplysninger"));
    // The design size: the layout measures the controls against it.
    resize(420, 220);
    grpKommune = new TKvGroupPanel(this);
    grpKommune->setObjectName(QStringLiteral("grpKommune"));
    grpKommune->setGeometry(8, 8, 300, 60);
    auto* label = new TKvLabel(grpKommune);
    label->setObjectName(QStringLiteral("lblKommune"));
    label->setGeometry(8, 8, 80, 16);
    label->SetCaption(QStringLiteral("Kommune"));
    cbxKommune = new TKvComboBox(grpKommune);
    cbxKommune->setObjectName(QStringLiteral("cbxKommune"));
    cbxKommune->setGeometry(8, 28, 280, 21);
    cbxKommune->SetIncrementalSearch(true);
    cbxKommune->OnChange = [this](QObject*) { cbxKommuneChange(); };
    // The page's controls keep their place from its upper left corner whatever its size.
    SetChildControlsExplosion(this, exUpperLeft);
    AfterConstruction();
}

void TfrmEjendomMedlemsoplysninger::showEvent(QShowEvent* event) {
    TKvChildForm::showEvent(event);
    FormShow();
}

void TfrmEjendomMedlemsoplysninger::FormShow() {
    TNormTable& kom = norms_.NormKommune;
    // Without this, filling the list or setting the selection could run cbxKommuneChange and write
    // to the member record merely because the page was shown.
    cbxKommune->SetSuppressChange(true);
    cbxKommune->clear();
    // Closed before the period is set, so that the Open below reads the rows for the new period.
    kom.cds.Close();
    kom.SetPeriod(session_.CurrentPeriodStart, session_.CurrentPeriodEnd);
    try {
        kom.cds.Open();
        // The two fields are looked up once and read again for each row as the cursor moves.
        const TField& id = kom.cds.FieldByName("f_kom_id");
        const TField& name = kom.cds.FieldByName("f_kom_kommune");
        for (kom.cds.First(); !kom.cds.Eof(); kom.cds.Next()) {
            cbxKommune->AddItem(QString::fromStdString(name.AsString()), static_cast<int>(id.AsInteger()));
        }
    } catch (...) {
        // If the list cannot be read, the table is closed and change events are let through again
        // before the error goes on; otherwise the box would stay silent.
        kom.cds.Close();
        cbxKommune->SetSuppressChange(false);
        throw;
    }
    kom.cds.Close();
    TClientDataSet& medlem = grundoplysninger_.cdsMedlem();
    if (!medlem.Active()) {
        medlem.Open();
    }
    medlem.First();
    const Variant current = medlem.IsEmpty() ? Variant() : medlem.FieldByName("f_med_kom_id").Value();
    // A member data set without records gives a null value above, so no record, no municipality
    // and the missing marker all end as no selection.
    if (current.IsNull() || current.AsInt() == MissingInt) {
        cbxKommune->SetItemIndex(-1);
    } else {
        cbxKommune->SetId(static_cast<int>(current.AsInt()));
    }
    cbxKommune->SetSuppressChange(false);
    cbxKommune->setFocus();
}

void TfrmEjendomMedlemsoplysninger::cbxKommuneChange() {
    TClientDataSet& medlem = grundoplysninger_.cdsMedlem();
    if (!medlem.Active()) {
        medlem.Open();
    }
    medlem.First();
    // The first choice for a member without a record creates it; later ones change the record
    // already there.
    if (medlem.IsEmpty()) {
        medlem.Append();
    } else {
        medlem.Edit();
    }
    const int id = cbxKommune->Id();
    TField& kom = medlem.FieldByName("f_med_kom_id");
    // No chosen municipality is stored as null, not as the marker number, which matches the null
    // test in FormShow.
    if (id == MissingInt) {
        kom.Clear();
    } else {
        kom.SetAsInteger(id);
    }
    medlem.Post();
    medlem.ApplyUpdates(0);
    if (host_.SetRegistrationEnabled) {
        // Asked after the change is posted and applied, so the answer reflects the new choice.
        host_.SetRegistrationEnabled(grundoplysninger_.MemberHasMunicipality());
    }
}

} // namespace kv
