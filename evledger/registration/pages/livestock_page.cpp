// The herd's page.
#include "evledger/registration/pages/livestock_page.h"

#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_menu_item.h"

namespace kv {

// Sets up the herd's page on the common page with totals, giving it the herd's lines and totals
// and replacing two of its callbacks by ones that wrap the former. Opening also recomputes the
// totals and checks the fields; the drop-down narrows the stable systems to the line's animal type
// while the list is filled. Showing the page brings up the herd's notice. The callbacks hold on to
// dm and norms, so both must outlive the page.
TfrmRegistreringBesaetning::TfrmRegistreringBesaetning(TfrmEvMain& main, QWidget* owner,
                                                       QWidget* parentWindow, TdmBesaetning& dm,
                                                       TdmNormerHusdyr& norms, int treeNode)
    : TAreaKonsPage(
          main, owner, parentWindow, "frmRegistreringBesaetning", dm.cdsBesaetningDetail,
          dm.cdsBesaetningKons, [&dm] { dm.actUpdateKonsTable(); }, treeNode),
      dm_(dm) {
    // Opening does not recompute the totals by itself: the page does, and shows why when it cannot.
    auto open = actAabnCDS;
    actAabnCDS = [this, open] {
        // Runs outside the try: if opening throws, nothing below happens. A failed recomputation
        // is only shown, and the field check and refresh still follow.
        open();
        try {
            dm_.actUpdateKonsTable();
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(e.what());
        }
        dm_.actCheckFelter();
        KvConsequenceTable1()->RefreshData();
    };
    // "&Basisværdi": the current line's norm loss, manure name and standard weights.
    actBasisVaerdi = [this] { dm_.actBasisVaerdi(); };
    TClientDataSet* types = &norms.NormHusdyrart.cds;
    TClientDataSet* stables = &norms.NormHusdyrStaldsystemBesaetning.cds;
    auto fill = grdChildDetail()->OnGetDropDownData;
    grdChildDetail()->OnGetDropDownData = [this, types, stables, fill](const void* record, int rowNo,
                                                                       int idxNo, TKvDropDownList& list) {
        try {
            TKvMenuItem* alpha = main_.Action("actMainVisListerSortAlfa");
            // Without the menu action the lists fall back to the level order.
            const char* order = alpha && alpha->isChecked() ? "idx_alfa" : "idx_niveau";
            if (types->Active()) {
                types->SetIndexName(order);
            }
            if (stables->Active()) {
                stables->SetIndexName(order);
                // Only the stable systems allowed for the line's animal type.
                const Variant type = detailCds_.FieldByName("f_bed_hsa_id").Value();
                // The type is read from the dataset's current line, not from record or rowNo. A
                // line without a type filters on 0.
                stables->SetFilter("f_hsasta_hsa_id = " +
                                   (type.IsNull() ? std::string("0") : std::to_string(type.AsInt())));
                stables->SetFiltered(true);
            }
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(e.what());
        }
        if (fill) {
            fill(record, rowNo, idxNo, list);
        }
        // The filter lasts only while the list is filled, because the dataset belongs to the norms
        // and not to this page.
        if (stables->Active()) {
            stables->SetFiltered(false);
        }
    };
}

void TfrmRegistreringBesaetning::showEvent(QShowEvent* event) {
    TAreaKonsPage::showEvent(event);
    // Exceptions are caught here because Qt does not support them leaving an event handler.
    try {
        dm_.VisDEAdvarsel(main_.Session.CurrentPeriodId);
    } catch (const std::exception& e) {
        main_.Session.Dialogs.Fail(e.what());
    }
}

} // namespace kv
