// The areas' pages in the registration tree.
#include "evledger/registration/pages/area_page_registry.h"

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/norms/dm_normer_andet.h"
#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/dm_affald.h"
#include "evledger/registration/dm_ammoniak_til_halm.h"
#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/dm_deposition_vanding.h"
#include "evledger/registration/dm_foder_opfodret.h"
#include "evledger/registration/dm_grovfoder_opfodret.h"
#include "evledger/registration/dm_koeb_af_dyr.h"
#include "evledger/registration/dm_koeb_af_grovfoder.h"
#include "evledger/registration/dm_koeb_beholdning_foder_halm.h"
#include "evledger/registration/dm_koeb_beholdning_handels_goedning.h"
#include "evledger/registration/dm_koeb_beholdning_udsaed.h"
#include "evledger/registration/dm_koeb_kvaelstoffiksering.h"
#include "evledger/registration/dm_koeb_organisk_goedning.h"
#include "evledger/registration/dm_pesticider_aktivstof.h"
#include "evledger/registration/dm_pesticider_behandlingsindex.h"
#include "evledger/registration/dm_referencetal.h"
#include "evledger/registration/dm_salg_beholdning_afgroeder.h"
#include "evledger/registration/dm_salg_beholdning_grovfoder.h"
#include "evledger/registration/dm_salg_beholdning_organisk_goedning.h"
#include "evledger/registration/dm_salg_dyr.h"
#include "evledger/registration/dm_stroeelse.h"
#include "evledger/registration/dm_udbragt_husdyrgoedning.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/registration/dm_datagrundlag_regnskabspraksis.h"
#include "evledger/registration/dm_energi_el.h"
#include "evledger/registration/dm_energi_fossil.h"
#include "evledger/registration/dm_energi_halm_trae.h"
#include "evledger/registration/registration_area.h"
#include "evledger/registration/dm_salg_aeg.h"
#include "evledger/registration/dm_salg_maelk.h"
#include "evledger/registration/dm_tekniske_anlaeg.h"
#include "evledger/registration/pages/ammonia_page.h"
#include "evledger/registration/pages/area_kons_page.h"
#include "evledger/registration/pages/areal_page.h"
#include "evledger/registration/pages/detail_sum_pages.h"
#include "evledger/registration/pages/documentation_pages.h"
#include "evledger/registration/pages/energy_pages.h"
#include "evledger/registration/pages/field_pages.h"
#include "evledger/registration/pages/livestock_page.h"
#include "evledger/registration/pages/reference_page.h"
#include "evledger/registration/pages/sales_pages.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "framework/controls/kv_page_book.h"

#include <memory>

namespace kv {

namespace {

// Wraps a form in the entry the registration tree works with. The callbacks hold the plain form
// pointer, so they must not be called once the form is deleted.
TRegistrationPage PageOf(TKvChildDetailForm* f) {
    TRegistrationPage page;
    page.Form = f;
    page.SaveDetail = [f] { return f->SaveDetail(); };
    // The close action runs before the open action, so that whatever it stores belongs to the data
    // being left and the open action then reads afresh. The grid is initialised again last, when
    // its datasets are open. Either action may be unset and is then skipped.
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

// The Detail/Sum container: the tree saves and reopens the sub-page that is shown.
TRegistrationPage PageOf(TfrmRegistreringDetailSum* f, const TDetailSumArea& area) {
    // The page is looked up at each call, not once, so saving and refreshing follow the user's
    // switches between the two sub-pages. Index 1 is the Sum page, and any other index gives the
    // Detail page.
    auto shown = [f]() -> TKvChildDetailForm* {
        return f->nbpDetailSum->ActivePageIndex() == 1 ? static_cast<TKvChildDetailForm*>(f->SumPage())
                                                       : static_cast<TKvChildDetailForm*>(f->DetailPage());
    };
    TRegistrationPage page;
    page.Form = f;
    page.DetailCds = area.Detail;
    page.SumCds = area.Sum;
    page.SetDefaultSubPage = [f](int subPage) { f->nbpDetailSum->SetDefaultPageIndex(subPage); };
    page.SaveDetail = [shown] {
        TKvChildDetailForm* p = shown();
        // Without a sub-page there is nothing to store, and true lets the caller go on.
        return p ? p->SaveDetail() : true;
    };
    // Only the sub-page on show is closed and opened again; the other one is not touched here.
    page.RefreshForPeriod = [shown] {
        if (TKvChildDetailForm* p = shown()) {
            if (p->actLukCDS) {
                p->actLukCDS();
            }
            if (p->actAabnCDS) {
                p->actAabnCDS();
            }
            p->grdChildDetail()->ReInit();
        }
    };
    return page;
}

// An area's datasets for the generic pages; a null Detail: its module is not there.
template <class Dm>
TDetailSumArea LinesOf(Dm* dm, TClientDataSet* sum, bool updateKons, bool basis) {
    TDetailSumArea area;
    // The empty area has a null Detail, which the page factories below test to decide that there
    // is no page. The actions set further down capture dm as a plain pointer, so the module must
    // outlive the area.
    if (!dm) {
        return area;
    }
    area.Detail = &dm->Detail.cds;
    area.Sum = sum;
    area.Kons = &dm->Kons.cds;
    // Areas that recompute their totals by themselves pass false and leave UpdateKons empty.
    if (updateKons) {
        area.UpdateKons = [dm] { dm->actUpdateKons(); };
    }
    // The requires test lets one template serve modules with and without actBasisVaerdi. For a
    // module without it the basis flag has no effect, and BasisVaerdi stays empty.
    if constexpr (requires { dm->actBasisVaerdi(); }) {
        if (basis) {
            area.BasisVaerdi = [dm] { dm->actBasisVaerdi(); };
        }
    }
    return area;
}

// A norm list in name or level order on every column of a page.
// The page of the area module in slot s on its tree node; none without the module.
template <class Page, class Module>
TRegistrationPageFactory ModulePage(TfrmEvMain* m, EvSlot s, int treeNode) {
    // The slot is read when the page is asked for, not at registration, so a module created in
    // between is found. The cast gives null both for an empty slot and for a module of another
    // type, and either way an entry without a form is returned.
    return [m, s, treeNode](QWidget* parent) {
        auto* dm = dynamic_cast<Module*>(m->App().Get(s));
        return dm ? PageOf(new Page(*m, parent, parent, *dm, treeNode)) : TRegistrationPage{};
    };
}

// The same for a page that also reads a second module (norms or another area).
template <class Page, class Module, class Other>
TRegistrationPageFactory ModulePage(TfrmEvMain* m, EvSlot s, EvSlot other, int treeNode) {
    return [m, s, other, treeNode](QWidget* parent) {
        auto* dm = dynamic_cast<Module*>(m->App().Get(s));
        auto* second = dynamic_cast<Other*>(m->App().Get(other));
        // Both modules are passed by reference, so the page is made only when both are there.
        return dm && second ? PageOf(new Page(*m, parent, parent, *dm, *second, treeNode))
                            : TRegistrationPage{};
    };
}

std::vector<TListOrder> Ordered(TNormTable* norms) {
    if (!norms) {
        return {};
    }
    // One entry covers the whole page; the index names keep the defaults of TListOrder, unlike in
    // FeedLists, which names its own.
    return {TListOrder{.Norms = &norms->cds, .Field = {}}};
}

// The two feed lists of a feed line: the feeds by name and by code and lot.
std::vector<TListOrder> FeedLists(TdmNormerHusdyr* husdyr, const std::string& tag) {
    if (!husdyr) {
        return {};
    }
    // Both columns list the same dataset, so each entry must name its own pair of indexes. With
    // tag "kfd" the columns are lf_kfd_fodermiddel and lf_kfd_kode_parti.
    TClientDataSet* feeds = &husdyr->NormFodermiddel.cds;
    return {{feeds, "lf_" + tag + "_fodermiddel", "idx_alfa_fodermiddel", "idx_niveau_fodermiddel"},
            {feeds, "lf_" + tag + "_kode_parti", "idx_alfa_kode_parti", "idx_niveau_kode_parti"}};
}

} // namespace

// Fills the host's page table with factories; no page or area module is touched until a factory is
// called with its parent widget. The index in Pages is the area's number and differs from the tree
// node passed to the page: Pages[27] belongs to node 34. The factories keep a pointer to main,
// which must outlive them.
void RegisterAreaPages(TRegistreringHost& host, TfrmEvMain& main) {
    TfrmEvMain* m = &main;
    // Captured by copy in the factories below, as this local is gone when they run.
    auto slot = [m](EvSlot s) { return m->App().Get(s); };
    host.Pages[27] = ModulePage<TfrmRegistreringEnergiEl, TdmEnergiEl>(m, EvSlot::dmEnergiEl, 34);
    host.Pages[28] = ModulePage<TfrmRegistreringEnergiFossil, TdmEnergiFossil>(m, EvSlot::dmEnergiFossil, 35);
    host.Pages[29] =
        ModulePage<TfrmRegistreringEnergiHalmTrae, TdmEnergiHalmTrae>(m, EvSlot::dmEnergiHalmTrae, 36);
    // The herd page reads the livestock norms as well, so it needs both modules.
    host.Pages[4] = ModulePage<TfrmRegistreringBesaetning, TdmBesaetning, TdmNormerHusdyr>(
        m, EvSlot::dmBesaetning, EvSlot::dmNormerHusdyr, 6);
    // The reference figures: the typed figures are applied before the tree leaves the page.
    host.Pages[30] = [m, slot](QWidget* parent) {
        auto* dm = dynamic_cast<TdmReferencetal*>(slot(EvSlot::dmReferencetal));
        if (!dm) {
            return TRegistrationPage{};
        }
        // Only the reference module is required. The herd and the purchased manure are passed as
        // pointers, which are null when their modules are absent.
        auto* page = new TfrmRegistreringReferencetal(
            *m, parent, parent, *dm, dynamic_cast<TdmBesaetning*>(slot(EvSlot::dmBesaetning)),
            dynamic_cast<TdmKoebOrganiskGoedning*>(slot(EvSlot::dmKoebOrganiskGoedning)), 24);
        TRegistrationPage entry = PageOf(page);
        // Replaces the save that PageOf set. The typed figures are applied first, and if some are
        // refused or an error is raised the answer is false and the page's own save is not run. A
        // closed dataset has nothing to apply and goes straight on to that save.
        entry.SaveDetail = [page, dm, m] {
            TClientDataSet& typed = dm->cdsReferencetalOevrigeNaeringsstoffer;
            try {
                if (typed.Active() && typed.ApplyUpdates(0) > 0) {
                    return false;
                }
            } catch (const std::exception& e) {
                m->Session.Dialogs.Fail(e.what());
                return false;
            }
            return page->SaveDetail();
        };
        return entry;
    };
    host.Pages[18] = ModulePage<TfrmRegistreringSalgMaelk, TdmSalgMaelk, TdmNormerHusdyr>(
        m, EvSlot::dmSalgMaelk, EvSlot::dmNormerHusdyr, 21);
    host.Pages[19] = ModulePage<TfrmRegistreringSalgAeg, TdmSalgAeg, TdmNormerHusdyr>(
        m, EvSlot::dmSalgAeg, EvSlot::dmNormerHusdyr, 22);
    // Three modules must be present, because the page also takes the property database held by the
    // main data module.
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
    host.Pages[1] = [m, slot](QWidget* parent) {
        auto* dm = dynamic_cast<TdmArealOgProduktion*>(slot(EvSlot::dmArealOgProduktion));
        // Both modules are tested before the callback is set, so without the norms the area module
        // is left unchanged.
        auto* norms = dynamic_cast<TdmNormerAndet*>(slot(EvSlot::dmNormerAndet));
        if (!dm || !norms) {
            return TRegistrationPage{};
        }
        // Only closing the area row from this page hands the areas on; the page is asked by name,
        // so a page freed since cannot answer.
        dm->AreaPageActive = [m] {
            const IEvDetailPage* active = m->ActiveDetailForm();
            return active && active->PageName() == "frmArealOgProduktion";
        };
        return PageOf(new TfrmArealOgProduktion(*m, parent, parent, *dm, *norms, 2));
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
            if (!dm) {
                return TRegistrationPage{};
            }
            auto* page = new TAreaKonsPage(*m, parent, parent, name, dm->Detail.cds, dm->Kons.cds,
                                           [dm] { dm->actUpdateKons(); }, treeNode);
            // Nitrogen fixation is the one area here given a basis-value action; for the others
            // the cast is null and the action is left as the page made it.
            if (auto* fix = dynamic_cast<TdmKoebKvaelstoffiksering*>(dm)) {
                page->actBasisVaerdi = [fix] { fix->actBasisVaerdi(); };
            }
            return PageOf(page);
        };
    };
    host.Pages[12] = konsPage(EvSlot::dmKoebKvaelstoffiksering, "frmRegistreringKoebKvaelstoffiksering", 15);
    host.Pages[13] =
        ModulePage<TfrmRegistreringDepositionVanding, TdmDepositionVanding, TdmArealOgProduktion>(
            m, EvSlot::dmDepositionVanding, EvSlot::dmArealOgProduktion, 16);
    host.Pages[25] = ModulePage<TfrmRegistreringPesticiderBehandlingsindex, TdmPesticiderBehandlingsindex>(
        m, EvSlot::dmPesticiderBehandlingsindex, 31);
    host.Pages[26] = ModulePage<TfrmRegistreringPesticiderAktivstof, TdmPesticiderAktivstof>(
        m, EvSlot::dmPesticiderAktivstof, 32);
    host.Pages[31] = konsPage(EvSlot::dmVandMarkvanding, "frmRegistreringVandMarkvanding", 38);
    host.Pages[32] = konsPage(EvSlot::dmVandStaldMark, "frmRegistreringVandStaldMark", 39);
    host.Pages[23] = konsPage(EvSlot::dmStroeelse, "frmRegistreringStroeelse", 28);

    // The areas on the generic Detail and Sum pages. Feed fed, roughage fed and manure applied
    // recompute their totals by themselves after a delete.
    auto areas = std::make_shared<TDetailSumAreas>();
    // Builds the factory of a Detail/Sum page. The function of is run each time the page is made,
    // so the area is described from the modules present at that moment.
    auto detailSum = [m, areas](int areaNo, int treeNode, std::function<TDetailSumArea()> of) {
        return [m, areas, areaNo, treeNode, of](QWidget* parent) {
            TDetailSumArea area = of();
            if (!area.Detail) {
                return TRegistrationPage{};
            }
            // The area must be registered before the page is constructed, since the page is given
            // only its number and PageOf looks the area up by the same number. That number also
            // equals the index in Pages for each area below.
            areas->Register(areaNo, area);
            return PageOf(new TfrmRegistreringDetailSum(*m, parent, parent, *areas, areaNo, treeNode),
                          *areas->Find(areaNo));
        };
    };
    // The second argument is only there to carry the module type: the callers pass a null pointer
    // of the wanted class, and Dm is deduced from it.
    auto as = [slot]<class Dm>(EvSlot s, Dm*) { return dynamic_cast<Dm*>(slot(s)); };
    // The norm modules behind the drop-down lists; a missing one leaves its lists unordered.
    auto husdyr = [as] { return as(EvSlot::dmNormerHusdyr, static_cast<TdmNormerHusdyr*>(nullptr)); };
    auto afgroeder = [as] {
        return as(EvSlot::dmNormerAfgroeder, static_cast<TdmNormerAfgroeder*>(nullptr));
    };
    // Gives the goods types as their base TNormTable, which is what Ordered takes.
    auto goods = [as]() -> TNormTable* {
        auto* andet = as(EvSlot::dmNormerAndet, static_cast<TdmNormerAndet*>(nullptr));
        return andet ? &andet->NormVaretype : nullptr;
    };
    host.Pages[5] = detailSum(5, 8, [as, husdyr] {
        auto* dm = as(EvSlot::dmKoebAfDyr, static_cast<TdmKoebAfDyr*>(nullptr));
        // The Sum dataset is a member of the module, so its address may be taken only when dm is
        // not null. The last flag is false: this area offers no basis values.
        TDetailSumArea area = LinesOf(dm, dm ? &dm->cdsKoebAfDyrSum : nullptr, true, false);
        auto* h = husdyr();
        // Both sub-pages choose among the same animal norms, so one list order serves the two.
        area.DetailLists = area.SumLists = Ordered(h ? &h->NormHusdyr : nullptr);
        return area;
    });
    host.Pages[6] = detailSum(6, 9, [as, husdyr] {
        auto* dm = as(EvSlot::dmKoebBeholdningFoderHalm, static_cast<TdmKoebBeholdningFoderHalm*>(nullptr));
        TDetailSumArea area = LinesOf(dm, dm ? &dm->cdsKoebBeholdningFoderHalmSum : nullptr, true, true);
        // Only the Detail lines choose a feed; SumLists stays empty.
        area.DetailLists = FeedLists(husdyr(), "kfd");
        return area;
    });
    host.Pages[7] = detailSum(7, 10, [as, husdyr] {
        auto* dm = as(EvSlot::dmKoebAfGrovfoder, static_cast<TdmKoebAfGrovfoder*>(nullptr));
        TDetailSumArea area = LinesOf(dm, dm ? &dm->cdsKoebAfGrovfoderSum : nullptr, true, true);
        area.DetailLists = FeedLists(husdyr(), "kgd");
        return area;
    });
    host.Pages[8] = detailSum(8, 11, [as, afgroeder, goods] {
        auto* dm = as(EvSlot::dmKoebBeholdningHandelsGoedning,
                      static_cast<TdmKoebBeholdningHandelsGoedning*>(nullptr));
        TDetailSumArea area =
            LinesOf(dm, dm ? &dm->cdsKoebBeholdningHandelsGoedningSum : nullptr, true, true);
        auto* a = afgroeder();
        // The lines choose among the fertiliser norms and the sums among the goods types, which
        // come from two different norm modules. Either may be missing without affecting the other.
        area.DetailLists = Ordered(a ? &a->NormHandelsgoedning : nullptr);
        area.SumLists = Ordered(goods());
        return area;
    });
    host.Pages[9] = detailSum(9, 12, [as, husdyr] {
        auto* dm = as(EvSlot::dmKoebOrganiskGoedning, static_cast<TdmKoebOrganiskGoedning*>(nullptr));
        TDetailSumArea area =
            LinesOf(dm, dm ? &dm->cdsKoebBeholdningOrganiskGoedningSum : nullptr, true, true);
        auto* h = husdyr();
        area.DetailLists = Ordered(h ? &h->NormOrganiskGoedning : nullptr);
        return area;
    });
    host.Pages[10] = detailSum(10, 13, [as, afgroeder] {
        auto* dm = as(EvSlot::dmKoebBeholdningUdSaed, static_cast<TdmKoebBeholdningUdSaed*>(nullptr));
        TDetailSumArea area = LinesOf(dm, dm ? &dm->cdsKoebBeholdningUdsaedSum : nullptr, true, true);
        auto* a = afgroeder();
        area.DetailLists = Ordered(a ? &a->NormUdsaed : nullptr);
        return area;
    });
    host.Pages[15] = detailSum(15, 18, [as, afgroeder, goods] {
        auto* dm = as(EvSlot::dmSalgBeholdningAfgroeder, static_cast<TdmSalgBeholdningAfgroeder*>(nullptr));
        TDetailSumArea area = LinesOf(dm, dm ? &dm->cdsSalgBeholdningAfgroederSum : nullptr, true, true);
        auto* a = afgroeder();
        // Crop products for the lines and goods types for the sums, again from separate modules.
        area.DetailLists = Ordered(a ? &a->NormAfgroedeprodukter : nullptr);
        area.SumLists = Ordered(goods());
        return area;
    });
    host.Pages[16] = detailSum(16, 19, [as, husdyr] {
        auto* dm = as(EvSlot::dmSalgBeholdningGrovfoder, static_cast<TdmSalgBeholdningGrovfoder*>(nullptr));
        TDetailSumArea area = LinesOf(dm, dm ? &dm->cdsSalgBeholdningGrovfoderSum : nullptr, true, true);
        // The tag must be the one in the line's field names, as FeedLists builds the column names
        // from it.
        area.DetailLists = FeedLists(husdyr(), "sgd");
        return area;
    });
    host.Pages[17] = detailSum(17, 20, [as, husdyr] {
        auto* dm = as(EvSlot::dmSalgDyr, static_cast<TdmSalgDyr*>(nullptr));
        TDetailSumArea area = LinesOf(dm, dm ? &dm->cdsSalgDyrSum : nullptr, true, false);
        auto* h = husdyr();
        area.DetailLists = area.SumLists = Ordered(h ? &h->NormHusdyr : nullptr);
        return area;
    });
    host.Pages[20] = detailSum(20, 23, [as, husdyr] {
        auto* dm = as(EvSlot::dmSalgBeholdningOrganinskGoedning,
                      static_cast<TdmSalgBeholdningOrganinskGoedning*>(nullptr));
        TDetailSumArea area =
            LinesOf(dm, dm ? &dm->cdsSalgBeholdningOrganiskGoedningSum : nullptr, true, true);
        auto* h = husdyr();
        area.DetailLists = Ordered(h ? &h->NormOrganiskGoedning : nullptr);
        return area;
    });
    host.Pages[21] = detailSum(21, 26, [as] {
        auto* dm = as(EvSlot::dmFoderOpfodret, static_cast<TdmFoderOpfodret*>(nullptr));
        // The first flag is false, so no separate recomputation is bound for the totals of feed
        // fed.
        TDetailSumArea area = LinesOf(dm, dm ? &dm->cdsFoderOpfodretSum : nullptr, false, true);
        area.ReadDetailAgain = true;
        // The action and its function are set together, and only with a module to call. Without
        // one, Detail is null and no page is made anyway.
        if (dm) {
            area.TakeOverAction = "actOvfFoderIndkTilOpfodret";
            area.TakeOver = [dm] { return dm->HentFraKoebAfFoder(); };
        }
        return area;
    });
    host.Pages[22] = detailSum(22, 27, [as] {
        auto* dm = as(EvSlot::dmGrovfoderOpfodret, static_cast<TdmGrovfoderOpfodret*>(nullptr));
        TDetailSumArea area = LinesOf(dm, dm ? &dm->cdsGrovfoderOpfodretSum : nullptr, false, true);
        area.ReadDetailAgain = true;
        if (dm) {
            area.TakeOverAction = "actOvfGrovfoderIndkTilOpfodret";
            // The same arrangement as for feed fed, with the take-over reading from the purchased
            // roughage.
            area.TakeOver = [dm] { return dm->KopierFraKoebAfGrovfoder(); };
        }
        return area;
    });
    host.Pages[24] = detailSum(24, 29, [m, as] {
        auto* dm = as(EvSlot::dmUdbragtHusdyrgoedning, static_cast<TdmUdbragtHusdyrgoedning*>(nullptr));
        auto* norms = as(EvSlot::dmNormerHusdyr, static_cast<TdmNormerHusdyr*>(nullptr));
        TDetailSumArea area = LinesOf(dm, dm ? &dm->cdsUdbragtHusdyrgoedningSum : nullptr, false, true);
        // LinesOf copes with a missing module, but the norms are needed too, because the drop-down
        // action below points into them. The empty area returned has a null Detail, so no page is
        // made.
        if (!dm || !norms) {
            return TDetailSumArea{};
        }
        // The period is read from the session when the lines open, so a later change of period is
        // followed.
        area.OnDetailOpen = [m, dm] { dm->VisUdbragtInfo(m->Session.CurrentPeriodId); };
        // The group sums are entered for livestock manure only; the list keeps the filter.
        TClientDataSet* groups = &norms->NormGoedningsgruppe.cds;
        area.BeforeSumDropDown = [groups] {
            // The filter is off while its text changes and is then switched on with the new text.
            // This is done before each drop-down and not once, since the dataset belongs to the
            // norm module and may carry another filter by then.
            groups->SetFiltered(false);
            groups->SetFilter("f_gdg_id = 1");
            groups->SetFiltered(true);
        };
        return area;
    });
    // Ammonia: its straw-treatment lines on a Detail page alone, the ammonia above them.
    host.Pages[11] = [m, slot, areas](QWidget* parent) {
        auto* dm = dynamic_cast<TdmAmmoniakTilHalm*>(slot(EvSlot::dmAmmoniakTilHalm));
        if (!dm) {
            return TRegistrationPage{};
        }
        // There is no Sum dataset, so null is passed; totals and basis values are bound as for the
        // purchase areas.
        TDetailSumArea area = LinesOf(dm, nullptr, true, true);
        auto* norms = dynamic_cast<TdmNormerHusdyr*>(slot(EvSlot::dmNormerHusdyr));
        area.DetailLists = Ordered(norms ? &norms->NormFoderhalm : nullptr);
        // Number 11 is the one the ammonia page hands to its base class, so the two must be
        // changed together, and the area has to be registered before the page is built.
        areas->Register(11, std::move(area));
        return PageOf(new TfrmAmmoniakTilHalm(*m, parent, parent, *areas, *dm, 14));
    };
}

} // namespace kv
