// Organic001.so: the field list of the organic application of 2002/03.
#include "reports/fieldlists/toeko_ansoeg.h"

using namespace kv::reports;

KV_REPORT_EXPORT kv_bool GetDLLInfo(int32_t* no, double* validFrom, double* validTo, kv_short_string* title,
                                    int32_t maxLen, kv_strings* dataSets, kv_strings* params) {
    return AnswerDllInfo([] { return SubsidyListInfo(Organic2002()); }, no, validFrom, validTo, title, maxLen,
                         dataSets, params);
}

KV_REPORT_EXPORT kv_bool AllocateResources(void) {
    return AllocateReportForm([] { return std::make_unique<TOekoAnsoeg>(Organic2002()); });
}
