// The accessors of the export libraries' key figures.
#include "fieldplan/transferfigures/transfer_figures.h"

#include "fieldplan/transferfigures/be_index.h"
#include "fieldplan/transferfigures/forbrug_i_gdn_plan.h"
#include "fieldplan/transferfigures/graes_pct.h"
#include "fieldplan/transferfigures/lager_indhold.h"
#include "fieldplan/transferfigures/n_krav_pr_lager.h"
#include "fieldplan/transferfigures/org_gdn_pr_lager.h"
#include "fieldplan/transferfigures/tilledt_pr_lager.h"

namespace kv {

// Get is called here and not inline in the header because the header only forward-declares the
// figure classes, while the includes above complete them. The name passed must equal the
// accessor's own, since the figure is registered with the engine under it.
TntBeIndexMarkAfgr& TTransferKeyFigures::ntBeIndexMarkAfgr() {
    return beIndexMarkAfgr_.Get("ntBeIndexMarkAfgr", *this);
}

TntBeIndexEjendom& TTransferKeyFigures::ntBeIndexEjendom() {
    return beIndexEjendom_.Get("ntBeIndexEjendom", *this);
}

TntForbrugIGdnPlan& TTransferKeyFigures::ntForbrugIGdnPlan() {
    return forbrugIGdnPlan_.Get("ntForbrugIGdnPlan", *this);
}

// The cell members have shorter names than the accessors, so the string follows the accessor and
// not the member.
TntGraesPctPrHusdyrHold& TTransferKeyFigures::ntGraesPctPrHusdyrHold() {
    return graesPct_.Get("ntGraesPctPrHusdyrHold", *this);
}

TntOrgGdnPrLager& TTransferKeyFigures::ntOrgGdnPrLager() {
    return orgGdnPrLager_.Get("ntOrgGdnPrLager", *this);
}

TntLagerIndhold& TTransferKeyFigures::ntLagerIndhold() {
    return lagerIndhold_.Get("ntLagerIndhold", *this);
}

// The figure's constructor takes the engine, a name and this object. The cell got the engine in
// the header, so only the other two are passed here.
TntTilledtPrLager& TTransferKeyFigures::ntTilledtPrLager() {
    return tilledtPrLager_.Get("ntTilledtPrLager", *this);
}

TntNKravPctPrLager& TTransferKeyFigures::ntNKravPctPrLager() {
    return nKravPct_.Get("ntNKravPctPrLager", *this);
}

TntNKravPrLagerAndenOrgGdn& TTransferKeyFigures::ntNKravPrLagerAndenOrgGdn() {
    return nKravAndenOrgGdn_.Get("ntNKravPrLagerAndenOrgGdn", *this);
}

} // namespace kv
