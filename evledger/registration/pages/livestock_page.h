// The herd's page: its lines in the grid, the period's animal units and nutrients below, the
// stable systems offered for a line those allowed for its animal type.
#pragma once

#include "evledger/registration/pages/area_kons_page.h"

namespace kv {

class TdmBesaetning;
class TdmNormerHusdyr;

class TfrmRegistreringBesaetning : public TAreaKonsPage {
    Q_OBJECT

public:
    TfrmRegistreringBesaetning(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, TdmBesaetning& dm,
                               TdmNormerHusdyr& norms, int treeNode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TdmBesaetning& dm_;
};

} // namespace kv
