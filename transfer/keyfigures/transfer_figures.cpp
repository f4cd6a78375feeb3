// The accessors of the export libraries' key figures.
#include "transfer/keyfigures/transfer_figures.h"

#include "transfer/keyfigures/be_index.h"
#include "transfer/keyfigures/forbrug_i_gdn_plan.h"
#include "transfer/keyfigures/graes_pct.h"
#include "transfer/keyfigures/lager_indhold.h"
#include "transfer/keyfigures/n_krav_pr_lager.h"
#include "transfer/keyfigures/org_gdn_pr_lager.h"
#include "transfer/keyfigures/tilledt_pr_lager.h"

namespace kv {

// Hands out the export libraries' key figures, each from its own holder member. An accessor asks
// the holder's Get with the figure's name and this object; asked twice, it gives the same figure,
// and after the engine's reset and a new registry a fresh one. Callers should therefore fetch a
// figure through its accessor again after a reset instead of keeping the reference.
TntBeIndexMarkAfgr& TTransferKeyFigures::ntBeIndexMarkAfgr() {
    return beIndexMarkAfgr_.Get("ntBeIndexMarkAfgr", *this);
}

TntBeIndexEjendom& TTransferKeyFigures::ntBeIndexEjendom() {
    return beIndexEjendom_.Get("ntBeIndexEjendom", *this);
}

TntForbrugIGdnPlan& TTransferKeyFigures::ntForbrugIGdnPlan() {
    return forbrugIGdnPlan_.Get("ntForbrugIGdnPlan", *this);
}

TntGraesPctPrHusdyrHold& TTransferKeyFigures::ntGraesPctPrHusdyrHold() {
    return graesPct_.Get("ntGraesPctPrHusdyrHold", *this);
}

TntOrgGdnPrLager& TTransferKeyFigures::ntOrgGdnPrLager() {
    return orgGdnPrLager_.Get("ntOrgGdnPrLager", *this);
}

TntLagerIndhold& TTransferKeyFigures::ntLagerIndhold() {
    return lagerIndhold_.Get("ntLagerIndhold", *this);
}

TntTilledtPrLager& TTransferKeyFigures::ntTilledtPrLager() {
    return tilledtPrLager_.Get("ntTilledtPrLager", *this);
}

TntNKravPctPrLager& TTransferKeyFigures::ntNKravPctPrLager() {
    return nKravPct_.Get("ntNKravPctPrLager", *this);
}

// The name passed here is the one the figure carries in the engine's registry, where the store
// figure tests look it up.
TntNKravPrLagerAndenOrgGdn& TTransferKeyFigures::ntNKravPrLagerAndenOrgGdn() {
    return nKravAndenOrgGdn_.Get("ntNKravPrLagerAndenOrgGdn", *this);
}

} // namespace kv
