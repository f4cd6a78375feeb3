/*
 * Sets up the datasets behind the report choices and hands out section objects by class name. The
 * constructor ties the datasets to the property database, and Section looks in its map before
 * asking the registered classes for a factory.
 */
#include "evledger/reports/dm_udskrifter.h"

#include "evledger/reports/qr_ev.h"
#include "evledger/reports/section_classes.h"
#include "evledger/shell/dm_ev_main.h"

namespace kv {

// Env is declared before FarmGate and so exists when FarmGate is built from it. The session is
// fetched through a function at each use, not fixed here.
TdmUdskrifter::TdmUdskrifter(TEvApplication& app)
    : Env(app), FarmGate(Env.dmEvMain().dbEvEjendom, [this]() -> TEvSession& { return Env.Sess(); }),
      classes_(&RegisteredSectionClasses()) {
    TdmEvMain& dm = Env.dmEvMain();
    ValgteUdskrifter.Wire(dm.dbEvEjendom,
                          "SELECT f_vau_id, f_vau_valgt FROM tbl_valgte_udskrifter Tbl_valgte_udskrifter");
    TField& id = cdsValgteUdskrifter().AddField<TIntegerField>("f_vau_id");
    id.DisplayLabel = "Absolute Index";
    id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    TField& chosen = cdsValgteUdskrifter().AddField<TBooleanField>("f_vau_valgt");
    chosen.DisplayLabel = "Valgt";
    ValgteUdskrifter.ApplyAfterPost();
    qryValgtUdskriftPeriode.SetDatabase(&dm.dbEvEjendom);
    qryValgtUdskriftPeriode.SetSQL(
        "SELECT f_div_id, f_div_beskrivelse, f_div_vaerdi FROM tbl_diverse WHERE f_div_beskrivelse = "
        "'VALGT_UDSKRIFT_PERIODE'");
}

TdmUdskrifter::~TdmUdskrifter() {
    // The sections go first: they may hold datasets of this module open.
    sections_.clear();
}

TqrEv* TdmUdskrifter::Section(const std::string& className) {
    // An object already made is returned even if UseSectionClasses has since switched the classes.
    const auto it = sections_.find(className);
    if (it != sections_.end()) {
        return it->second.get();
    }
    const TSectionFactory* factory = classes_->Find(className);
    if (!factory || className.empty()) {
        return nullptr;
    }
    // The map owns the object; callers hold a plain pointer that ends with this module.
    TqrEv* section = (sections_[className] = (*factory)(Env)).get();
    return section;
}

} // namespace kv
