// The registration pages over an area's lines and totals.
#include "evledger/registration/pages/area_kons_page.h"

#include "evledger/shell/forms/ev_main_form.h"
#include "platform/dataset/client_data_set.h"

namespace kv {

// The sign of the node is dropped, so nodes 15 and -15 share a context: 11200000 + 100 * 15 =
// 11201500.
std::uint32_t AreaHelpContext(std::uint32_t design, int treeNode) {
    return design + 100u * std::uint32_t(treeNode < 0 ? -treeNode : treeNode);
}

// The page keeps references to both datasets, so the area module must outlive it.
TAreaKonsPage::TAreaKonsPage(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, const std::string& name,
                             TClientDataSet& detail, TClientDataSet& kons, std::function<void()> updateKons,
                             int treeNode)
    : TKvChildDetailKonsForm(main, owner, parentWindow), detailCds_(detail), konsCds_(kons),
      updateKons_(std::move(updateKons)) {
    setObjectName(QString::fromStdString(name));
    SetHelpContext(AreaHelpContext(RegistrationHelpContext, treeNode));
    // The grid and the table are given their datasets before these open. If the lines fail to
    // open, the totals are not tried, but the table is still redefined and refreshed.
    actAabnCDS = [this] {
        SetDetailCDS(&detailCds_);
        SetKonsCDS(&konsCds_);
        try {
            if (!detailCds_.Active()) {
                detailCds_.Open();
            }
            if (!konsCds_.Active()) {
                konsCds_.Open();
            }
        } catch (const std::exception& e) {
            main_.Session.Dialogs.Fail(e.what());
        }
        KvConsequenceTable1()->Redefine();
        KvConsequenceTable1()->RefreshData();
    };
    // Each dataset is closed in a call of its own, so a failure on the lines does not leave the
    // totals open.
    actLukCDS = [this] {
        CloseShowingFailure(detailCds_);
        CloseShowingFailure(konsCds_);
    };
    // After every row the grid accepted, the totals stored with it are shown.
    auto commit = grdChildDetail()->OnEntityValue;
    grdChildDetail()->OnEntityValue = [this, commit](void* sender, const void* original, int rowNo,
                                                     bool& accept) {
        if (commit) {
            commit(sender, original, rowNo, accept);
        }
        KvConsequenceTable1()->RefreshData();
    };
}

void TAreaKonsPage::CloseShowingFailure(TClientDataSet& c) {
    try {
        if (c.Active()) {
            c.Close();
        }
    } catch (const std::exception& e) {
        main_.Session.Dialogs.Fail(e.what());
    }
}

// The totals are recomputed before the table is refreshed; a failure is shown and the refresh
// still runs.
void TAreaKonsPage::ExtraDeleteAction() {
    try {
        if (updateKons_) {
            updateKons_();
        }
    } catch (const std::exception& e) {
        main_.Session.Dialogs.Fail(e.what());
    }
    KvConsequenceTable1()->RefreshData();
}

} // namespace kv
