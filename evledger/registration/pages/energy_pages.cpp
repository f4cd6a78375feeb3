// The energy pages.
#include "evledger/registration/pages/energy_pages.h"

#include "evledger/registration/dm_energi_el.h"
#include "evledger/registration/dm_energi_fossil.h"
#include "evledger/registration/dm_energi_halm_trae.h"

namespace kv {

// The page adds no behaviour of its own: it hands the base its two datasets and a callback that
// recomputes the totals. The callback holds dm by reference, so the module must outlive the page.
TfrmRegistreringEnergiEl::TfrmRegistreringEnergiEl(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow,
                                                   TdmEnergiEl& dm, int treeNode)
    : TAreaKonsPage(
          main, owner, parentWindow, "frmRegistreringEnergiEl", dm.cdsEnergiElDetail, dm.cdsEnergiElKons,
          [&dm] { dm.actUpdateKons(); }, treeNode) {}

// Unlike the other two energy pages, this one also keeps the module, since Activated needs it
// after construction.
TfrmRegistreringEnergiFossil::TfrmRegistreringEnergiFossil(TfrmEvMain& main, QWidget* owner,
                                                           QWidget* parentWindow, TdmEnergiFossil& dm,
                                                           int treeNode)
    : TAreaKonsPage(
          main, owner, parentWindow, "frmRegistreringEnergiFossil", dm.cdsEnergiFossilDetail,
          dm.cdsEnergiFossilKons, [&dm] { dm.actUpdateKons(); }, treeNode),
      dm_(dm) {}

void TfrmRegistreringEnergiFossil::Activated(bool active, bool first) {
    TAreaKonsPage::Activated(active, first);
    // The filter is applied at each activation, not just the first, because the shared fuel types
    // may have been changed in between. Leaving the page does not touch it.
    if (active) {
        dm_.ApplyFuelFilter();
    }
}

// Built like the electricity page, with the straw and wood module's own datasets and
// recalculation.
TfrmRegistreringEnergiHalmTrae::TfrmRegistreringEnergiHalmTrae(TfrmEvMain& main, QWidget* owner,
                                                               QWidget* parentWindow, TdmEnergiHalmTrae& dm,
                                                               int treeNode)
    : TAreaKonsPage(
          main, owner, parentWindow, "frmRegistreringEnergiHalmTrae", dm.cdsEnergiHalmTraeDetail,
          dm.cdsEnergiHalmTraeKons, [&dm] { dm.actUpdateKons(); }, treeNode) {}

} // namespace kv
