// The three energy pages: electricity, fossil fuel, and straw and wood.
#pragma once

#include "evledger/registration/pages/area_kons_page.h"

namespace kv {

class TdmEnergiEl;
class TdmEnergiFossil;
class TdmEnergiHalmTrae;

class TfrmRegistreringEnergiEl : public TAreaKonsPage {
    Q_OBJECT

public:
    TfrmRegistreringEnergiEl(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, TdmEnergiEl& dm,
                             int treeNode);
};

class TfrmRegistreringEnergiFossil : public TAreaKonsPage {
    Q_OBJECT

public:
    TfrmRegistreringEnergiFossil(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow, TdmEnergiFossil& dm,
                                 int treeNode);
    // The straw page may have left its own group on the shared fuel types.
    void Activated(bool active, bool first) override;

private:
    TdmEnergiFossil& dm_;
};

class TfrmRegistreringEnergiHalmTrae : public TAreaKonsPage {
    Q_OBJECT

public:
    TfrmRegistreringEnergiHalmTrae(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                   TdmEnergiHalmTrae& dm, int treeNode);
};

} // namespace kv
