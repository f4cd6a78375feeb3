// The reference figures' page: the crop lines behind the computed N reference in the grid, the
// period's totals below, and the figures the user types for the other nutrients (and, to print
// instead of the computed ones, for nitrogen), each stored as it is typed. An edit shows its hint
// beside it while it has the focus.
#pragma once

#include <array>

#include "evledger/registration/pages/area_kons_page.h"

namespace kv {

class TdmBesaetning;
class TdmKoebOrganiskGoedning;
class TdmReferencetal;
class TKvEdit;
class TKvGroupPanel;

class TfrmRegistreringReferencetal : public TAreaKonsPage {
    Q_OBJECT

public:
    static constexpr int EditCount = 8;

    // herd and bought may be missing: their datasets are then not closed with the page's.
    TfrmRegistreringReferencetal(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, TdmReferencetal& dm,
                                 TdmBesaetning* herd, TdmKoebOrganiskGoedning* bought, int treeNode);

    TKvGroupPanel* pnlReferencetal() const { return panel_; }
    // In the order N (farm), P, K, Mg, S, Cu, Zn, N (field).
    TKvEdit* Edit(int index) const { return edits_[std::size_t(index)]; }
    TKvEdit* EditByName(const char* name) const;

    // The edit's value into its field of the typed figures' row (inserted when there is none),
    // stored at once; a refused store is undone in the dataset and shown.
    void StoreEdit(int index);

    void Activated(bool active, bool first) override;
    void HideHints() override { HideAllHints(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The edits from the period's typed figures; empty where a figure is missing.
    void LoadEdits();
    void HideAllHints();
    // A value into the edit's field, stored as StoreEdit does.
    void StoreFigure(int index, const Variant& value);

    TdmReferencetal& dm_;
    TKvGroupPanel* panel_ = nullptr;
    std::array<TKvEdit*, EditCount> edits_{};
    // Each figure as it stood before the user began to type over it: read, or left with its edit.
    std::array<Variant, EditCount> left_{};
    bool loading_ = false;
};

} // namespace kv
