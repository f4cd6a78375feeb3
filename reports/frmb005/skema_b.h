// Skema B 2004/05: the farm's fertiliser accounts, every figure beside its rubric number.
#pragma once

#include "reports/framework/data_sets.h"
#include "reports/framework/report_library.h"
#include "reports/framework/skema_b_form.h"
#include "reports/framework/value_helpers.h"

#include <string>
#include <vector>

namespace kv::reports {

DllInfo SkemaBInfo();

// Adds this year's layout and figures to the common form. The members below carry figures from one
// band's callback to a later one.
class TSkemaB : public TSkemaBForm {
public:
    void CreateForm() override;

protected:
    void BindLists() override;

private:
    double Notes(report::ReportBand& band, double top, int first, int last);

    void StartRun();
    void CreateManure();
    void CreateOtherOrganic();
    void CreateSummary();

    // BindLists points these four at lists owned by the data sets; they are null until then.
    kv_list* forarbejdet_ = nullptr;
    kv_list* andenOrgType_ = nullptr;
    kv_list* husdyrhold_ = nullptr;
    kv_list* andenOrgGdn_ = nullptr;

    double livestockUse_ = MissingReal;  // 308
    double manureCarried_ = MissingReal; // 610 as section 5 took it
    double commercialUse_ = MissingReal; // 706
    double ureaUse_ = MissingReal;       // 813
    double otherTotal_ = MissingReal;    // 192
    double otherAccounts_ = MissingReal; // 193
    // Record of the current row in section 8; -1 stands before the first.
    int32_t otherCursor_ = -1;
    bool otherEmpty_ = false;
};

} // namespace kv::reports
