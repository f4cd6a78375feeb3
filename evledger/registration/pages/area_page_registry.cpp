// The areas' pages in the registration tree.
#include "evledger/registration/pages/area_page_registry.h"

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/dm_affald.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/registration/dm_datagrundlag_regnskabspraksis.h"
#include "evledger/registration/dm_energi_el.h"
#include "evledger/registration/dm_energi_fossil.h"
#include "evledger/registration/dm_energi_halm_trae.h"
#include "evledger/registration/registration_area.h"
#include "evledger/registration/dm_salg_aeg.h"
#include "evledger/registration/dm_salg_maelk.h"
#include "evledger/registration/dm_tekniske_anlaeg.h"
#include "evledger/registration/pages/area_kons_page.h"
#include "evledger/registration/pages/documentation_pages.h"
#include "evledger/registration/pages/energy_pages.h"
#include "evledger/registration/pages/livestock_page.h"
#include "evledger/registration/pages/sales_pages.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/registration/frm_registrering.h"

namespace kv {

namespace {

TRegistrationPage PageOf(TKvChildDetailForm* f) {
    TRegistrationPage page;
    page.Form = f;
    page.SaveDetail = [f] { return f->SaveDetail(); };
    page.RefreshForPeriod = [f] {
        if (f->actLukCDS) {
            f->actLukCDS();
        }
        if (f->actAabnCDS) {
            f->actAabnCDS();
        }
        f->grdChildDetail()->ReInit();
    };
    return page;
}

} // namespace

void RegisterAreaPages(TRegistreringHost& host, TfrmEvMain& main) {
    TfrmEvMain* m = &main;
    auto slot = [m](EvSlot s) { return m->App().Get(s); };
    host.Pages[27] = [m, slot](QWidget* parent) {
        auto* dm = dynamic_cast<TdmEnergiEl*>(slot(EvSlot::dmEnergiEl));
        return dm ? PageOf(new TfrmRegistreringEnergiEl(*m, parent, parent, *dm, 34)) : TRegistrationPage{};
    };
    host.Pages[28] = [m, slot](QWidget* parent) {
        auto* dm = dynamic_cast<TdmEnergiFossil*>(slot(EvSlot::dmEnergiFossil));
        return dm ? PageOf(new TfrmRegistreringEnergiFossil(*m, parent, parent, *dm, 35))
                  : TRegistrationPage{};
    };
    host.Pages[29] = [m, slot](QWidget* parent) {
        auto* dm = dynamic_cast<TdmEnergiHalmTrae*>(slot(EvSlot::dmEnergiHalmTrae));
        return dm ? PageOf(new TfrmRegistreringEnergiHalmTrae(*m, parent, parent, *dm, 36))
                  : TRegistrationPage{};
    };
    host.Pages[4] = [m, slot](QWidget* parent) {
        auto* dm = dynamic_cast<TdmBesaetning*>(slot(EvSlot::dmBesaetning));
        auto* norms = dynamic_cast<TdmNormerHusdyr*>(slot(EvSlot::dmNormerHusdyr));
        return dm && norms ? PageOf(new TfrmRegistreringBesaetning(*m, parent, parent, *dm, *norms, 6))
                           : TRegistrationPage{};
    };
    host.Pages[18] = [m, slot](QWidget* parent) {
        auto* dm = dynamic_cast<TdmSalgMaelk*>(slot(EvSlot::dmSalgMaelk));
        auto* norms = dynamic_cast<TdmNormerHusdyr*>(slot(EvSlot::dmNormerHusdyr));
        return dm && norms ? PageOf(new TfrmRegistreringSalgMaelk(*m, parent, parent, *dm, *norms, 21))
                           : TRegistrationPage{};
    };
    host.Pages[19] = [m, slot](QWidget* parent) {
        auto* dm = dynamic_cast<TdmSalgAeg*>(slot(EvSlot::dmSalgAeg));
        auto* norms = dynamic_cast<TdmNormerHusdyr*>(slot(EvSlot::dmNormerHusdyr));
        return dm && norms ? PageOf(new TfrmRegistreringSalgAeg(*m, parent, parent, *dm, *norms, 22))
                           : TRegistrationPage{};
    };
    host.Pages[0] = [m, slot](QWidget* parent) {
        auto* dm = dynamic_cast<TdmGrundoplysninger*>(slot(EvSlot::dmGrundoplysninger));
        auto* ev = dynamic_cast<TdmEvMain*>(slot(EvSlot::dmEvMain));
        auto* norms = dynamic_cast<TdmNormerAndet*>(slot(EvSlot::dmNormerAndet));
        return dm && ev && norms
                   ? PageOf(new TfrmGrundoplysninger(*m, parent, parent, *dm, ev->dbEvEjendom, *norms))
                   : TRegistrationPage{};
    };
    host.Pages[2] = [m, slot](QWidget* parent) {
        auto* dm =
            dynamic_cast<TdmDatagrundlagRegnskabspraksis*>(slot(EvSlot::dmDatagrundlagRegnskabspraksis));
        auto* norms = dynamic_cast<TdmNormerAndet*>(slot(EvSlot::dmNormerAndet));
        return dm && norms ? PageOf(new TfrmDatagrundlag(*m, parent, parent, *dm, *norms))
                           : TRegistrationPage{};
    };
    host.Pages[3] = [m, slot](QWidget* parent) {
        auto* dm = dynamic_cast<TdmTekniskeAnlaeg*>(slot(EvSlot::dmTekniskeAnlaeg));
        auto* norms = dynamic_cast<TdmNormerAndet*>(slot(EvSlot::dmNormerAndet));
        return dm && norms ? PageOf(new TfrmTekniskeAnlaeg(*m, parent, parent, *dm, *norms))
                           : TRegistrationPage{};
    };
    host.Pages[33] = [m, slot](QWidget* parent) {
        auto* dm = dynamic_cast<TdmAffald*>(slot(EvSlot::dmAffald));
        auto* norms = dynamic_cast<TdmNormerAndet*>(slot(EvSlot::dmNormerAndet));
        return dm && norms ? PageOf(new TfrmRegistreringAffald(*m, parent, parent, *dm, *norms))
                           : TRegistrationPage{};
    };
    // The field areas whose lines and totals the common page shows.
    auto konsPage = [m, slot](EvSlot s, const char* name, int treeNode) {
        return [m, slot, s, name, treeNode](QWidget* parent) {
            auto* dm = dynamic_cast<TRegistrationArea*>(slot(s));
            return dm ? PageOf(new TAreaKonsPage(
                            *m, parent, parent, name, dm->Detail.cds, dm->Kons.cds, [dm] { dm->actUpdateKons(); },
                            treeNode))
                      : TRegistrationPage{};
        };
    };
    host.Pages[12] = konsPage(EvSlot::dmKoebKvaelstoffiksering, "frmRegistreringKoebKvaelstoffiksering", 15);
    host.Pages[13] = konsPage(EvSlot::dmDepositionVanding, "frmRegistreringDepositionVanding", 16);
    host.Pages[25] = konsPage(EvSlot::dmPesticiderBehandlingsindex, "frmRegistreringPesticiderBehandlingsindex", 31);
    host.Pages[26] = konsPage(EvSlot::dmPesticiderAktivstof, "frmRegistreringPesticiderAktivstof", 32);
    host.Pages[31] = konsPage(EvSlot::dmVandMarkvanding, "frmRegistreringVandMarkvanding", 38);
    host.Pages[32] = konsPage(EvSlot::dmVandStaldMark, "frmRegistreringVandStaldMark", 39);
}

} // namespace kv
