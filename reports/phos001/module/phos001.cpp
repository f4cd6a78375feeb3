// Phos001.so: nitrogen and phosphorus from waste products.
#include "reports/phos001/tfosfor_tilfoersel.h"

using namespace kv::reports;

KV_REPORT_EXPORT kv_bool GetDLLInfo(int32_t* no, double* validFrom, double* validTo, kv_short_string* title,
                                    int32_t maxLen, kv_strings* dataSets, kv_strings* params) {
    return AnswerDllInfo(PhosphorusInfo, no, validFrom, validTo, title, maxLen, dataSets, params);
}

KV_REPORT_EXPORT kv_bool AllocateResources(void) {
    return AllocateReportForm([] { return std::make_unique<TFosforTilfoersel>(); });
}
