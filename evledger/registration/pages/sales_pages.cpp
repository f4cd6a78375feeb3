// The sale pages of milk and eggs.
#include "evledger/registration/pages/sales_pages.h"

#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/dm_salg_aeg.h"
#include "evledger/registration/dm_salg_maelk.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_menu_item.h"

namespace kv {

namespace {

// The kinds in name order with the list option on, else national before adviser rows.
void OrderKinds(TKvChildDetailForm& page, TfrmEvMain& main, TClientDataSet& kinds) {
    // The page's own handler is kept here and run after the index is set, so the list is filled in
    // the new order; replacing it outright would lose the filling.
    auto fill = page.grdChildDetail()->OnGetDropDownData;
    // main and kinds are held by reference and must outlive the grid; fill is copied, since the
    // local is gone when the handler runs.
    page.grdChildDetail()->OnGetDropDownData = [&main, &kinds, fill](const void* data, int rowNo, int idxNo,
                                                                     TKvDropDownList& list) {
        TKvMenuItem* alpha = main.Action("actMainVisListerSortAlfa");
        try {
            // The option is read at each opening of the drop-down, so a change shows the next
            // time. Without the action the kinds come in idx_niveau order.
            kinds.SetIndexName(alpha && alpha->isChecked() ? "idx_alfa" : "idx_niveau");
        } catch (const std::exception& e) {
            // The error is shown and the list is still filled below.
            main.Session.Dialogs.Fail(e.what());
        }
        if (fill) {
            fill(data, rowNo, idxNo, list);
        }
    };
}

} // namespace

TfrmRegistreringSalgMaelk::TfrmRegistreringSalgMaelk(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                                     TdmSalgMaelk& dm, TdmNormerHusdyr& norms, int treeNode)
    : TAreaKonsPage(
          main, owner, parentWindow, "frmRegistreringSalgMaelk", dm.cdsSalgMaelkDetail, dm.cdsSalgMaelkKons,
          [&dm] { dm.actUpdateKons(); }, treeNode) {
    // The index is set on the norms' own dataset and stays set after the drop-down closes.
    OrderKinds(*this, main, norms.NormMaelk.cds);
}

TfrmRegistreringSalgAeg::TfrmRegistreringSalgAeg(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                                 TdmSalgAeg& dm, TdmNormerHusdyr& norms, int treeNode)
    : TAreaKonsPage(
          main, owner, parentWindow, "frmRegistreringSalgAeg", dm.cdsSalgAegDetail, dm.cdsSalgAegKons,
          [&dm] { dm.actUpdateKons(); }, treeNode) {
    OrderKinds(*this, main, norms.NormAeg.cds);
}

} // namespace kv
