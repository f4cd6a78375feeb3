// The milk and egg sale pages.
#pragma once

#include "evledger/registration/pages/area_kons_page.h"

namespace kv {

class TdmSalgMaelk;
class TdmSalgAeg;
class TdmNormerHusdyr;

// The page is TAreaKonsPage given the milk datasets and an update call, plus the ordering of the
// kinds. dm and norms are used by reference after construction, so both must outlive the page.
class TfrmRegistreringSalgMaelk : public TAreaKonsPage {
    Q_OBJECT

public:
    TfrmRegistreringSalgMaelk(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, TdmSalgMaelk& dm,
                              TdmNormerHusdyr& norms, int treeNode);
};

// The same arrangement for eggs.
class TfrmRegistreringSalgAeg : public TAreaKonsPage {
    Q_OBJECT

public:
    TfrmRegistreringSalgAeg(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, TdmSalgAeg& dm,
                            TdmNormerHusdyr& norms, int treeNode);
};

} // namespace kv
