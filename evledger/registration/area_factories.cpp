// The registration areas' factories.
#include "evledger/registration/area_factories.h"

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/norms/dm_normer_andet.h"
#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/registration/dm_affald.h"
#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/dm_deposition_vanding.h"
#include "evledger/registration/dm_koeb_beholdning_handels_goedning.h"
#include "evledger/registration/dm_koeb_beholdning_udsaed.h"
#include "evledger/registration/dm_koeb_kvaelstoffiksering.h"
#include "evledger/registration/dm_pesticider_aktivstof.h"
#include "evledger/registration/dm_referencetal.h"
#include "evledger/registration/dm_pesticider_behandlingsindex.h"
#include "evledger/registration/dm_vand_markvanding.h"
#include "evledger/registration/dm_vand_stald_mark.h"
#include "evledger/registration/livestock_handoff.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/registration/dm_datagrundlag_regnskabspraksis.h"
#include "evledger/registration/dm_energi_el.h"
#include "evledger/registration/dm_energi_fossil.h"
#include "evledger/registration/dm_energi_halm_trae.h"
#include "evledger/registration/dm_koeb_organisk_goedning.h"
#include "evledger/registration/dm_salg_aeg.h"
#include "evledger/registration/dm_salg_beholdning_organisk_goedning.h"
#include "evledger/registration/dm_salg_maelk.h"
#include "evledger/registration/dm_tekniske_anlaeg.h"
#include "evledger/registration/dm_udbragt_husdyrgoedning.h"

namespace kv {

// Registers one factory per area slot and builds nothing itself; each lambda runs when the
// application makes that slot's instance. The lambdas hold propertyDb and session by value, so
// they outlive this call, and ask the application for the database and session only at that
// moment. The wrappers withOther, withLivestock and withCrops fetch the norm modules from their
// slots and turn a missing one into a null instance. Factories that link areas look their partners
// up with As while they run, so those links depend on the order in which the slots are made.
void SetAreaFactories(TEvApplication& app, std::function<TDAODatabase&(TEvApplication&)> propertyDb,
                      std::function<TEvSession&(TEvApplication&)> session) {
    using Made = std::unique_ptr<TEvInstance>;
    // No norms are read here, so this factory has no null path and makes its area even in an
    // application without norm modules.
    app.SetFactory(EvSlot::dmEnergiEl, [propertyDb, session](TEvApplication& a) -> Made {
        return std::make_unique<TdmEnergiEl>(propertyDb(a), session(a));
    });
    // The areas that read norms take the norm modules from their slots.
    auto withOther = [propertyDb, session](auto make) {
        // The inner lambda takes its own copies of the two getters and of make, because the
        // wrapper's arguments are gone by the time the application calls it.
        return [propertyDb, session, make](TEvApplication& a) -> Made {
            TdmNormerAndet* n = a.As<TdmNormerAndet>(EvSlot::dmNormerAndet);
            // The test comes before the dereference, and the getters are called only on the branch
            // that makes the area.
            return n ? make(propertyDb(a), session(a), *n) : nullptr;
        };
    };
    // Works as withOther does, but for the livestock norms; the two stay apart because make is
    // called with a different norm type.
    auto withLivestock = [propertyDb, session](auto make) {
        return [propertyDb, session, make](TEvApplication& a) -> Made {
            TdmNormerHusdyr* n = a.As<TdmNormerHusdyr>(EvSlot::dmNormerHusdyr);
            return n ? make(propertyDb(a), session(a), *n) : nullptr;
        };
    };
    app.SetFactory(EvSlot::dmDatagrundlagRegnskabspraksis,
                   withOther([](TDAODatabase& db, TEvSession& s, TdmNormerAndet& n) -> Made {
                       return std::make_unique<TdmDatagrundlagRegnskabspraksis>(db, s, n);
                   }));
    app.SetFactory(EvSlot::dmTekniskeAnlaeg,
                   withOther([](TDAODatabase& db, TEvSession& s, TdmNormerAndet& n) -> Made {
                       return std::make_unique<TdmTekniskeAnlaeg>(db, s, n);
                   }));
    app.SetFactory(EvSlot::dmEnergiFossil,
                   withOther([](TDAODatabase& db, TEvSession& s, TdmNormerAndet& n) -> Made {
                       return std::make_unique<TdmEnergiFossil>(db, s, n);
                   }));
    app.SetFactory(EvSlot::dmEnergiHalmTrae,
                   withOther([](TDAODatabase& db, TEvSession& s, TdmNormerAndet& n) -> Made {
                       return std::make_unique<TdmEnergiHalmTrae>(db, s, n);
                   }));
    app.SetFactory(EvSlot::dmAffald,
                   withOther([](TDAODatabase& db, TEvSession& s, TdmNormerAndet& n) -> Made {
                       return std::make_unique<TdmAffald>(db, s, n);
                   }));
    app.SetFactory(EvSlot::dmBesaetning, withLivestock([](TDAODatabase& db, TEvSession& s, TdmNormerHusdyr& n) -> Made {
                       return std::make_unique<TdmBesaetning>(db, s, n);
                   }));
    // The manure bought and sold hand their DE to the herd, made before them.
    app.SetFactory(EvSlot::dmKoebOrganiskGoedning, [propertyDb, session](TEvApplication& a) -> Made {
        // The norm module is passed on by reference, so a null has to be caught before the area is
        // constructed.
        TdmNormerHusdyr* husdyr = a.As<TdmNormerHusdyr>(EvSlot::dmNormerHusdyr);
        if (!husdyr) {
            return nullptr;
        }
        // Kept under its concrete type so that the hook can be set below; the return converts it
        // to the general instance pointer.
        auto dm = std::make_unique<TdmKoebOrganiskGoedning>(propertyDb(a), session(a), *husdyr);
        if (TdmBesaetning* herd = a.As<TdmBesaetning>(EvSlot::dmBesaetning)) {
            // The hook keeps the herd's bare pointer, found once while this area is made, so the
            // herd must still exist whenever the hook is called. Without a herd the hook is left
            // as the constructor set it.
            dm->SaetDEModtaget = [herd](double de) { herd->SaetDEModtaget(de); };
        }
        return dm;
    });
    app.SetFactory(EvSlot::dmSalgBeholdningOrganinskGoedning, [propertyDb, session](TEvApplication& a) -> Made {
        TdmNormerHusdyr* husdyr = a.As<TdmNormerHusdyr>(EvSlot::dmNormerHusdyr);
        TdmNormerAndet* andet = a.As<TdmNormerAndet>(EvSlot::dmNormerAndet);
        // This area takes both norm modules, so either one missing is enough to leave the slot
        // empty.
        if (!husdyr || !andet) {
            return nullptr;
        }
        auto dm = std::make_unique<TdmSalgBeholdningOrganinskGoedning>(propertyDb(a), session(a), *husdyr, *andet);
        if (TdmBesaetning* herd = a.As<TdmBesaetning>(EvSlot::dmBesaetning)) {
            // The counterpart of the bought manure's hook: DE sold goes to the herd's own setter,
            // apart from DE received. The same rule holds for the herd's lifetime.
            dm->SaetDEAfsat = [herd](double de) { herd->SaetDEAfsat(de); };
        }
        return dm;
    });
    // The manure ex storage comes from the stable balance once the balances are made; until then
    // it counts 0.
    app.SetFactory(EvSlot::dmUdbragtHusdyrgoedning,
                   withLivestock([](TDAODatabase& db, TEvSession& s, TdmNormerHusdyr& n) -> Made {
                       return std::make_unique<TdmUdbragtHusdyrgoedning>(db, s, n);
                   }));
    app.SetFactory(EvSlot::dmSalgMaelk, withLivestock([](TDAODatabase& db, TEvSession& s, TdmNormerHusdyr& n) -> Made {
                       return std::make_unique<TdmSalgMaelk>(db, s, n);
                   }));
    app.SetFactory(EvSlot::dmSalgAeg,
                   withLivestock([](TDAODatabase& db, TEvSession& s, TdmNormerHusdyr& n) -> Made {
                       return std::make_unique<TdmSalgAeg>(db, s, n);
                   }));
    // The field areas. The area and production module hands its areas to deposition, other
    // water and the herd; it is connected once the last of them is made.
    auto withCrops = [propertyDb, session](auto make) {
        // Unlike the other two wrappers, this one also passes the application to make, so that a
        // maker can look up a neighbouring area.
        return [propertyDb, session, make](TEvApplication& a) -> Made {
            TdmNormerAfgroeder* c = a.As<TdmNormerAfgroeder>(EvSlot::dmNormerAfgroeder);
            TdmNormerAndet* n = a.As<TdmNormerAndet>(EvSlot::dmNormerAndet);
            // Both norm modules are required of every area made through this wrapper, even where
            // the maker leaves the second unnamed. With crop norms but no TdmNormerAndet, seed is
            // therefore not made either.
            return c && n ? make(a, propertyDb(a), session(a), *c, *n) : nullptr;
        };
    };
    app.SetFactory(EvSlot::dmArealOgProduktion,
                   withCrops([](TEvApplication&, TDAODatabase& db, TEvSession& s, TdmNormerAfgroeder& c,
                                TdmNormerAndet& n) -> Made { return std::make_unique<TdmArealOgProduktion>(db, s, c, n); }));
    app.SetFactory(EvSlot::dmKoebBeholdningHandelsGoedning,
                   withCrops([](TEvApplication&, TDAODatabase& db, TEvSession& s, TdmNormerAfgroeder& c,
                                TdmNormerAndet& n) -> Made {
                       return std::make_unique<TdmKoebBeholdningHandelsGoedning>(db, s, c, n);
                   }));
    // Seed works on the crop norms alone; the unnamed last parameter is there because withCrops
    // calls every maker with the same five arguments.
    app.SetFactory(EvSlot::dmKoebBeholdningUdSaed,
                   withCrops([](TEvApplication&, TDAODatabase& db, TEvSession& s, TdmNormerAfgroeder& c,
                                TdmNormerAndet&) -> Made { return std::make_unique<TdmKoebBeholdningUdSaed>(db, s, c); }));
    app.SetFactory(EvSlot::dmKoebKvaelstoffiksering,
                   withCrops([](TEvApplication&, TDAODatabase& db, TEvSession& s, TdmNormerAfgroeder& c,
                                TdmNormerAndet&) -> Made { return std::make_unique<TdmKoebKvaelstoffiksering>(db, s, c); }));
    app.SetFactory(EvSlot::dmDepositionVanding,
                   withCrops([](TEvApplication& a, TDAODatabase& db, TEvSession& s, TdmNormerAfgroeder& c,
                                TdmNormerAndet& n) -> Made {
                       // Deposition is constructed on a reference to the area module, so that
                       // module has to be in its slot already; otherwise this slot stays empty
                       // too.
                       auto* area = a.As<TdmArealOgProduktion>(EvSlot::dmArealOgProduktion);
                       return area ? std::make_unique<TdmDepositionVanding>(db, s, *area, c, n) : nullptr;
                   }));
    app.SetFactory(EvSlot::dmPesticiderBehandlingsindex,
                   withCrops([](TEvApplication&, TDAODatabase& db, TEvSession& s, TdmNormerAfgroeder& c,
                                TdmNormerAndet&) -> Made {
                       return std::make_unique<TdmPesticiderBehandlingsindex>(db, s, c);
                   }));
    app.SetFactory(EvSlot::dmPesticiderAktivstof,
                   withCrops([](TEvApplication& a, TDAODatabase& db, TEvSession& s, TdmNormerAfgroeder& c,
                                TdmNormerAndet&) -> Made {
                       // The active substances are built on the treatment index module in the same
                       // way: no index, no instance.
                       auto* index = a.As<TdmPesticiderBehandlingsindex>(EvSlot::dmPesticiderBehandlingsindex);
                       return index ? std::make_unique<TdmPesticiderAktivstof>(db, s, c, *index) : nullptr;
                   }));
    // The reference figures read the field losses of the manure bought and sold, and take them
    // and the herd's losses when their lines close; each reaches the other through its slot, so neither
    // outlives the other's hooks.
    app.SetFactory(EvSlot::dmReferencetal,
                   withCrops([](TEvApplication& a, TDAODatabase& db, TEvSession& s, TdmNormerAfgroeder& c,
                                TdmNormerAndet& n) -> Made {
                       auto dm = std::make_unique<TdmReferencetal>(db, s, c, n);
                       // The hooks run long after this call has ended, so they capture this
                       // pointer by value. Each call then asks the slot again instead of trusting
                       // a pointer to an area that may be gone, which means the application itself
                       // must outlive the hooks.
                       TEvApplication* application = &a;
                       // The pointer found here decides whether the two are linked at all, in both
                       // directions; the reading hook below does not keep it.
                       if (auto* bought = a.As<TdmKoebOrganiskGoedning>(EvSlot::dmKoebOrganiskGoedning)) {
                           dm->Neighbours.MarktabIndkoebtGoedning = [application] {
                               auto* area = application->As<TdmKoebOrganiskGoedning>(EvSlot::dmKoebOrganiskGoedning);
                               // An empty slot at the time of the call counts as no field loss, so
                               // the reference figures can still be computed.
                               return area ? area->CurrentFieldLoss() : 0.0;
                           };
                           // The way back: the bought manure hands over its loss in kg. If the
                           // reference figures are gone by then, the figure is dropped without a
                           // message.
                           bought->SaetMarktabIndkoebtOrg = [application](double kg) {
                               if (auto* r = application->As<TdmReferencetal>(EvSlot::dmReferencetal)) {
                                   r->SaetMarktabIndkoebtOrg(kg);
                               }
                           };
                       }
                       // The manure sold is linked like the manure bought, with one hook to read
                       // its current loss and one to receive it.
                       if (auto* sold = a.As<TdmSalgBeholdningOrganinskGoedning>(EvSlot::dmSalgBeholdningOrganinskGoedning)) {
                           dm->Neighbours.MarktabSolgtGoedning = [application] {
                               auto* area = application->As<TdmSalgBeholdningOrganinskGoedning>(
                                   EvSlot::dmSalgBeholdningOrganinskGoedning);
                               return area ? area->CurrentFieldLoss() : 0.0;
                           };
                           sold->SaetMarktabSolgt = [application](double kg) {
                               if (auto* r = application->As<TdmReferencetal>(EvSlot::dmReferencetal)) {
                                   r->SaetMarktabSolgt(kg);
                               }
                           };
                       }
                       if (TdmBesaetning* herd = a.As<TdmBesaetning>(EvSlot::dmBesaetning)) {
                           // The herd is linked in one direction only. It pushes loss, DE and
                           // field loss together in a single call, and no hook is set here for
                           // reading the herd.
                           herd->Neighbours.SaetStaldLagertab = [application](double loss, double de, double fieldLoss) {
                               if (auto* r = application->As<TdmReferencetal>(EvSlot::dmReferencetal)) {
                                   r->SaetStaldLagertab(loss, de, fieldLoss);
                               }
                           };
                       }
                       return dm;
                   }));
    // Needs neither norms nor a neighbouring area, so like electricity it has no null path.
    app.SetFactory(EvSlot::dmVandMarkvanding, [propertyDb, session](TEvApplication& a) -> Made {
        return std::make_unique<TdmVandMarkvanding>(propertyDb(a), session(a));
    });
    // The hand-over to the herd lives as long as the factories, after every instance.
    auto handoff = std::make_shared<std::unique_ptr<TFieldAreaHandoff>>();
    // The factory captures a shared cell that is empty until it runs. std::function needs a
    // copyable lambda, which a directly captured unique_ptr would prevent, and all copies of the
    // factory share the one cell.
    app.SetFactory(EvSlot::dmVandStaldMark, [propertyDb, session, handoff](TEvApplication& a) -> Made {
        auto* area = a.As<TdmArealOgProduktion>(EvSlot::dmArealOgProduktion);
        // The water module and the connection below both work on the area module, so without it
        // nothing is made and the cell is left as it was.
        if (!area) {
            return nullptr;
        }
        auto* herd = a.As<TdmBesaetning>(EvSlot::dmBesaetning);
        // Either branch fills the cell, so it can be dereferenced below. Without a herd the
        // cultivated area is not passed to the reference figures by this route either, since that
        // hook belongs to the livestock hand-over.
        if (herd) {
            auto livestock = std::make_unique<TLivestockHandoff>(*herd);
            TEvApplication* application = &a;
            // Taken now for use in the hook, so the session has to live as long as the hand-over
            // does.
            TEvSession* s = &session(a);
            livestock->CultivatedArea = [application, s](double hectares) {
                if (auto* r = application->As<TdmReferencetal>(EvSlot::dmReferencetal)) {
                    try {
                        r->SaetDyrketAreal(hectares);
                    } catch (const std::exception& e) {
                        // A failure while the reference figures take the area ends as a message
                        // here and does not travel back into the code that handed the area on.
                        s->Dialogs.Fail(e.what());
                    }
                }
            };
            *handoff = std::move(livestock);
        } else {
            *handoff = std::make_unique<TNoFieldAreaHandoff>();
        }
        // The first star reaches the cell's unique_ptr, the second the hand-over itself. The water
        // module gets only a reference; filling the cell again destroys the previous hand-over, so
        // an earlier water module must be gone by then.
        auto water = std::make_unique<TdmVandStaldMark>(propertyDb(a), session(a), *area, **handoff);
        // Connecting has to wait until the water module exists. Only bare pointers are passed: the
        // water module goes to the application with the return, and the hand-over stays with the
        // cell.
        area->Connect(a.As<TdmDepositionVanding>(EvSlot::dmDepositionVanding), water.get(), handoff->get());
        return water;
    });
}

} // namespace kv
