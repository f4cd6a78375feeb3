// The ammonia page.
#include "evledger/registration/pages/ammonia_page.h"

#include <QGridLayout>

#include "evledger/registration/dm_ammoniak_til_halm.h"
#include "evledger/registration/pages/figure_edits.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_label.h"
#include "platform/dataset/client_data_set.h"

namespace kv {

// The base page is built first with area number 11, under which the caller must already have
// registered the area. Its open and close actions are then wrapped below, so they must be set by
// the time the base constructor returns.
TfrmAmmoniakTilHalm::TfrmAmmoniakTilHalm(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                         const TDetailSumAreas& areas, TdmAmmoniakTilHalm& dm, int treeNode)
    : TfrmDetailKons(main, owner, parentWindow, areas, 11, treeNode), dm_(dm) {
    setObjectName(QStringLiteral("frmAmmoniakTilHalm"));
    QGridLayout* grid = FigurePanel(panDetail_, "pnlAmmoniakTilHalm", 0);
    QWidget* pan = grid->parentWidget();
    edtMaengde = IntegerEdit(pan, "edtMaengde", 5, 99999);
    edtKgN = IntegerEdit(pan, "edtKgN", 5, 99999);
    // The nitrogen follows from the amount and is only shown, so the edit takes no input.
    edtKgN->setEnabled(false);
    FigureLabel(grid, "Ammoniak til behandling af halm", 0, 0)->SetFocusControl(edtMaengde);
    grid->addWidget(edtMaengde, 0, 1);
    FigureLabel(grid, "kg", 0, 2);
    FigureLabel(grid, "N", 0, 3);
    grid->addWidget(edtKgN, 0, 4);
    FigureLabel(grid, "kg", 0, 5);
    grid->setColumnStretch(6, 1);
    edtMaengde->OnCanExit = [this](bool& accept, QObject*) {
        // A value outside the limits is the edit's own to refuse.
        if (WithinLimits(edtMaengde) && !StoreAmount()) {
            accept = false;
        }
    };
    // A period change reads the period's row again; leaving the node stores what is pending.
    auto open = actAabnCDS;
    // The straw lines are opened by the base action first. The ammonia row is then closed and
    // opened again, because a dataset left open would still hold the former period's row.
    // LoadAmmonia runs even after a failure.
    actAabnCDS = [this, open] {
        open();
        try {
            TClientDataSet& a = dm_.cdsAmmoniakHalm;
            if (a.Active()) {
                a.Close();
            }
            a.Open();
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(e.what());
        }
        LoadAmmonia();
    };
    auto close = actLukCDS;
    actLukCDS = [this, close] {
        TClientDataSet& a = dm_.cdsAmmoniakHalm;
        try {
            // Pending changes are applied before the base action closes the lines. A failure is
            // shown but does not stop that closing.
            if (a.Active() && a.ChangeCount() > 0 && a.ApplyUpdates(0) > 0) {
                main_.Session.Dialogs.Fail("Ammoniakken blev ikke gemt");
            }
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(e.what());
        }
        close();
    };
    try {
        if (!dm_.cdsAmmoniakHalm.Active()) {
            dm_.cdsAmmoniakHalm.Open();
        }
    } catch (const std::exception& e) {
        main_.Session.Dialogs.Fail(e.what());
    }
    LoadAmmonia();
}

void TfrmAmmoniakTilHalm::LoadAmmonia() {
    const TClientDataSet& a = dm_.cdsAmmoniakHalm;
    // IsEmpty is asked only of an open dataset; without a row both edits are given no field.
    const bool row = a.Active() && !a.IsEmpty();
    ShowField(edtMaengde, row ? &a.FieldByName("f_amh_maengde_kg") : nullptr);
    ShowField(edtKgN, row ? &a.FieldByName("f_amh_kg_n") : nullptr);
}

bool TfrmAmmoniakTilHalm::StoreAmount() {
    const std::optional<double> kg = EditValue(edtMaengde);
    TClientDataSet& a = dm_.cdsAmmoniakHalm;
    bool stored = true;
    try {
        // An empty edit is stored as null, not as 0 kg.
        dm_.SetAmmoniak(kg ? Variant::Int(std::int32_t(*kg)) : Variant());
    } catch (const std::exception& e) {
        // The stored amount stays; the typed one waits in the edit to be corrected.
        stored = false;
        // A dataset left in edit or insert state is brought back to its stored row. An error from
        // Cancel is swallowed so that the first error is the one shown.
        try {
            if (a.State() == TDataSetState::dsEdit || a.State() == TDataSetState::dsInsert) {
                a.Cancel();
            }
        } catch (const std::exception&) {
        }
        main_.Session.Dialogs.Fail(e.what());
    }
    // Loading again shows the nitrogen stored with the amount. After a refusal it is skipped, as
    // it would overwrite the typed figure.
    if (stored) {
        LoadAmmonia();
    }
    KvConsequenceTable1()->RefreshData();
    return stored;
}

} // namespace kv
