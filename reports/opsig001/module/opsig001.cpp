// Opsig001.so: operation type and livestock manure of a plan year.
#include "reports/opsig001/tdrift_type_og_husdyrgoedning.h"

using namespace kv::reports;

KV_REPORT_EXPORT kv_bool GetDLLInfo(int32_t* no, double* validFrom, double* validTo, kv_short_string* title,
                                    int32_t maxLen, kv_strings* dataSets, kv_strings* params) {
    return AnswerDllInfo(OperationTypeInfo, no, validFrom, validTo, title, maxLen, dataSets, params);
}

KV_REPORT_EXPORT kv_bool AllocateResources(void) {
    return AllocateReportForm([] { return std::make_unique<TDriftTypeOgHusdyrgoedning>(); });
}
