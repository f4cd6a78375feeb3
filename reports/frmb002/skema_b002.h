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
    bool AssignData(kv_strings* dataSets) override;

protected:
    // What the budget changes: the page title, the cessation rubrics and the declaration.
    virtual std::string PageTitle() const { return "Skema B: Gødningsregnskab (obligatorisk)"; }
    virtual std::pair<const char*, const char*> CessationRubrics() const { return {"917", "918"}; }
    virtual bool WithDeclaration() const { return true; }
    // Sections 5 and 6; they store 706 and 813.
    virtual void CommercialFertiliser(const HandelsGdnRec& h, const NKvoteRec& kvote);
    // Whether a livestock record's norm production is corrected (rubric 404).
    virtual bool Corrected(const HusrdyrholdRec& rec) const;

    double commercialUse_ = MissingReal; // 706
    double ureaUse_ = MissingReal;       // 813

private:
    void StartRun();
    void CreateManure();
    void CreateSummary();

    kv_list* adresse_ = nullptr;
    kv_list* ejendom_ = nullptr;
    kv_list* periode_ = nullptr;
    kv_list* arealsum_ = nullptr;
    kv_list* plantedaekke_ = nullptr;
    kv_list* harmoni_ = nullptr;
    kv_list* handelsGdn_ = nullptr;
    kv_list* nkvote_ = nullptr;
    kv_list* husdyrGdn_ = nullptr;
    kv_list* forarbejdet_ = nullptr;
    kv_list* orgGdnLagre_ = nullptr;
    kv_list* overdraget_ = nullptr;
    kv_list* orgGdnType_ = nullptr;
    kv_list* husdyrhold_ = nullptr;

    int32_t planYear_ = 0;
    double manureTotal_ = MissingReal;    // 609
    double manureAccounts_ = MissingReal; // 610
    double otherOrganic_ = MissingReal;   // 804
    double quota_ = MissingReal;          // 501
    double totalUse_ = MissingReal;       // 901
    double receivedLand_ = MissingReal;   // 914
    double handedOverLand_ = MissingReal; // 915
    int32_t manureCursor_ = -1;
    int32_t transferCursor_ = -1;
    bool manureEmpty_ = false;
    bool transferEmpty_ = false;
};

// The next-data rule of both row sections: every record, then once more the empty-list row
// when the list is empty or its last record is of another year than the plan year.
void NextRowOrEmpty(int32_t& cursor, bool& emptyRow, const kv_list& list, int32_t planYear, bool& more);

} // namespace kv::reports
