// The ammonia page: the generic Detail page of the straw treated, with the period's ammonia
// amount and its nitrogen in a panel above the grid.
#pragma once

#include "evledger/registration/pages/detail_sum_pages.h"

namespace kv {

class TdmAmmoniakTilHalm;
class TKvInteger;

class TfrmAmmoniakTilHalm : public TfrmDetailKons {
public:
    TfrmAmmoniakTilHalm(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, const TDetailSumAreas& areas,
                        TdmAmmoniakTilHalm& dm, int treeNode);

    // Kilograms of ammonia, and their nitrogen (shown only).
    TKvInteger* edtMaengde = nullptr;
    TKvInteger* edtKgN = nullptr;

    // The edits show the period's ammonia row.
    void LoadAmmonia();
    // The amount typed is stored with its nitrogen and the period's loss; false when refused (shown).
    bool StoreAmount();

private:
    TdmAmmoniakTilHalm& dm_;
};

} // namespace kv
