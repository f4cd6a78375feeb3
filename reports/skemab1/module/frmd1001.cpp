// FrmD1001.so: Skema B1 for the plan period 2002/03.
#include "reports/skemab1/skema_b1.h"

using namespace kv::reports;

// Both exports are bound to SkemaB1Edition2002(): one answers with that edition's number, dates
// and title, the other builds the form. They must name the same edition, or the answer would
// describe another form.
KV_REPORT_EXPORT kv_bool GetDLLInfo(int32_t* no, double* validFrom, double* validTo, kv_short_string* title,
                                    int32_t maxLen, kv_strings* dataSets, kv_strings* params) {
    return AnswerDllInfo([] { return SkemaB1Info(SkemaB1Edition2002()); }, no, validFrom, validTo, title,
                         maxLen, dataSets, params);
}

KV_REPORT_EXPORT kv_bool AllocateResources(void) {
    return AllocateReportForm([] { return std::make_unique<TSkemaB1>(SkemaB1Edition2002()); });
}
