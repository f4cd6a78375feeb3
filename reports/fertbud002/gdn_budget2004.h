// The fertiliser budget of 2003/04: Skema B 2003/04 filled with the planned commercial
// fertiliser, for the farmer's own use.
#pragma once

#include "reports/frmb002/skema_b002.h"

namespace kv::reports {

class TGdnBudget2004 : public TSkemaB002 {
protected:
    std::string PageTitle() const override { return "Gødningsbudget (skal ikke indsendes)"; }
    std::pair<const char*, const char*> CessationRubrics() const override { return {"912", "913"}; }
    bool WithDeclaration() const override { return false; }
    void CommercialFertiliser(const HandelsGdnRec& h, const NKvoteRec& kvote) override;
    bool Corrected(const HusrdyrholdRec& rec) const override;
};

} // namespace kv::reports
