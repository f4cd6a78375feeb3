// Skema B 2003/04: the fertiliser accounts of that period. The 2003/04 fertiliser budget has
// the same form and fills the commercial fertiliser from the plan.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/report_library.h"
#include "reports/framework/skema_b_form.h"
#include "reports/framework/value_helpers.h"

#include <string>
#include <vector>

namespace kv::reports {

// The fifteen requests of the 2003/04 forms.
std::vector<std::string> SkemaB002DataSets();

class TSkemaB002 : public TSkemaBForm {
public:
    void CreateForm() override;

protected:
    // What the budget changes: the page title, the cessation rubrics and the declaration.
    virtual std::string PageTitle() const { return "Skema B: Gødningsregnskab (obligatorisk)"; }
    virtual std::pair<const char*, const char*> CessationRubrics() const { return {"917", "918"}; }
    virtual bool WithDeclaration() const { return true; }
    // Sections 5 and 6; they store 706 and 813.
    virtual void CommercialFertiliser(const HandelsGdnRec& h, const NKvoteRec& kvote);
    void BindLists() override;

    double commercialUse_ = MissingReal; // 706
    double ureaUse_ = MissingReal;       // 813

private:
    void StartRun();
    void CreateManure();
    void CreateSummary();

    kv_list* forarbejdet_ = nullptr;
    kv_list* husdyrhold_ = nullptr;

    double otherOrganic_ = MissingReal; // 804
};

} // namespace kv::reports
