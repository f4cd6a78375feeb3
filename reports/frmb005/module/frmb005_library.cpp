// FrmB005.so: Skema B, the fertiliser accounts of 2004/05.
#include "reports/frmb005/skema_b.h"

using namespace kv::reports;

KV_REPORT_EXPORT kv_bool GetDLLInfo(int32_t* no, double* validFrom, double* validTo, kv_short_string* title,
                                    int32_t maxLen, kv_strings* dataSets, kv_strings* params) {
    return AnswerDllInfo(SkemaBInfo, no, validFrom, validTo, title, maxLen, dataSets, params);
}

KV_REPORT_EXPORT kv_bool AllocateResources(void) {
    return AllocateReportForm([] { return std::make_unique<TSkemaB>(); });
}
