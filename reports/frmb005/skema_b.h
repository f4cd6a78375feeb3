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

class TSkemaB : public TSkemaBForm {
public:
    void CreateForm() override;
    bool AssignData(kv_strings* dataSets) override;

private:
    double Notes(report::ReportBand& band, double top, int first, int last);

    void StartRun();
    void CreateManure();
    void CreateOtherOrganic();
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
    kv_list* andenOrgType_ = nullptr;
    kv_list* husdyrhold_ = nullptr;
    kv_list* andenOrgGdn_ = nullptr;

    int32_t planYear_ = 0;
    double manureTotal_ = MissingReal;    // 609
    double manureAccounts_ = MissingReal; // 610
    double receivedLand_ = MissingReal;   // 914
    double handedOverLand_ = MissingReal; // 915
    double livestockUse_ = MissingReal;   // 308
    double quota_ = MissingReal;          // 501
    double manureCarried_ = MissingReal;  // 610 as section 5 took it
    double commercialUse_ = MissingReal;  // 706
    double ureaUse_ = MissingReal;        // 813
    double totalUse_ = MissingReal;       // 901
    double otherTotal_ = MissingReal;     // 192
    double otherAccounts_ = MissingReal;  // 193
    int32_t manureCursor_ = -1;
    int32_t otherCursor_ = -1;
    int32_t transferCursor_ = -1;
    bool otherEmpty_ = false;
    bool transferEmpty_ = false;
};

} // namespace kv::reports
