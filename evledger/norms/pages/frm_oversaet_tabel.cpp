// The translation tables' page.
#include "evledger/norms/pages/frm_oversaet_tabel.h"

#include <QBoxLayout>

#include "evledger/norms/dm_oversaettelse.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_label.h"
#include "platform/dataset/client_data_set.h"

namespace kv {

TfrmOversaetTabel::TfrmOversaetTabel(TfrmEvMain& main, TdmOversaettelse& dm, QWidget* owner,
                                     QWidget* parentWindow)
    : TKvChildDetailForm(main, owner, parentWindow), dm_(dm) {
    setObjectName(QStringLiteral("frmOversaetTabel"));
    setWindowTitle(QStringLiteral("Oversættelses tabeller"));
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("panOversaettelsestabel"));
    top->setFixedHeight(34);
    lblOversaettelsestabel = new TKvLabel(top);
    lblOversaettelsestabel->setObjectName(QStringLiteral("lblOversaettelsestabel"));
    lblOversaettelsestabel->setGeometry(8, 10, 110, 16);
    lblOversaettelsestabel->SetCaption(QStringLiteral("Oversættelsestabel"));
    cbxOversaettelsestabel = new TKvComboBox(top);
    cbxOversaettelsestabel->setObjectName(QStringLiteral("cbxOversaettelsestabel"));
    cbxOversaettelsestabel->setGeometry(122, 6, 200, 21);
    const auto& names = TdmOversaettelse::TableNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        cbxOversaettelsestabel->AddItem(QString::fromStdString(names[i]), int(i));
    }
    cbxOversaettelsestabel->SetItemIndex(0);
    cbxOversaettelsestabel->OnChange = [this](QObject*) { actAabnCds(); };
    static_cast<QBoxLayout*>(layout())->insertWidget(0, top);
    // The chooser keeps its place from the upper left corner whatever the page's size.
    lblOversaettelsestabel->SetKvExplosion(exUpperLeft);
    cbxOversaettelsestabel->SetKvExplosion(exUpperLeft);

    // Activation opens the shown table (already open once the field program's norms are);
    // deactivation stores and closes it and the field program's norm databases.
    actAabnCDS = [this] {
        if (TClientDataSet* shown = dm_.Shown(); shown && !shown->Active()) {
            shown->Open();
        }
        SetDetailCDS(dm_.Shown());
    };
    actLukCDS = [this] { dm_.Deactivate(); };
    // The field program's lists show every column of a row, tab-separated.
    grdChildDetail()->OnGetDropDownData = [this](const void*, int, int idxNo, TKvDropDownList& list) {
        list.clear();
        TClientDataSet* shown = dm_.Shown();
        if (!shown || !fieldNormsOpen_) {
            return;
        }
        int visible = 0;
        for (int i = 0; i < shown->FieldCount(); ++i) {
            const TField& f = shown->Fields(i);
            if (f.Visible && ++visible == idxNo) {
                for (const TDropDownItem& item : dm_.DropDownItems(f.FieldName())) {
                    list.emplace_back(QString::fromStdString(item.Text),
                                      item.Key.IsNull() ? 0 : int(item.Key.AsInt()));
                }
                return;
            }
        }
    };
}

void TfrmOversaetTabel::ShownToGrid() {
    SetDetailCDS(dm_.Shown());
    grdChildDetail()->ReInit();
}

void TfrmOversaetTabel::actAabnCds() {
    if (!fieldNormsOpen_) {
        return;
    }
    try {
        dm_.Choose(cbxOversaettelsestabel->ItemIndex());
    } catch (const std::exception& e) {
        // The shown table could not be stored: it stays, and so does the chooser's choice of it.
        main_.Session.Dialogs.Fail(e.what());
        const auto& names = TdmOversaettelse::TableNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (&dm_.DataSetOf(int(i)) == dm_.Shown()) {
                cbxOversaettelsestabel->SetSuppressChange(true);
                cbxOversaettelsestabel->SetItemIndex(int(i));
                cbxOversaettelsestabel->SetSuppressChange(false);
            }
        }
        return;
    }
    ShownToGrid();
}

void TfrmOversaetTabel::Activated(bool active, bool first) {
    if (active) {
        // Without the field program's norm databases the page stays inactive.
        if (fieldNormsOpen_ || !dm_.Activate(cbxOversaettelsestabel->ItemIndex())) {
            return;
        }
        fieldNormsOpen_ = true;
        TKvChildDetailForm::Activated(true, first);
        return;
    }
    if (!fieldNormsOpen_) {
        return;
    }
    fieldNormsOpen_ = false;
    try {
        TKvChildDetailForm::Activated(false, first);
    } catch (const std::exception& e) {
        main_.Session.Dialogs.Fail(e.what());
    }
    SetDetailCDS(nullptr);
    grdChildDetail()->ReInit();
}

} // namespace kv
