// Keyfig001.so: the key-figure overview for plan periods from 2000/01.
#include "reports/keyfig001/tnogletals_rapport.h"

using namespace kv::reports;

KV_REPORT_EXPORT kv_bool GetDLLInfo(int32_t* no, double* validFrom, double* validTo, kv_short_string* title,
                                    int32_t maxLen, kv_strings* dataSets, kv_strings* params) {
    return AnswerDllInfo([] { return KeyfigInfo(KeyfigEdition::From2000); }, no, validFrom, validTo, title,
                         maxLen, dataSets, params);
}

KV_REPORT_EXPORT kv_bool AllocateResources(void) {
    return AllocateReportForm([] { return std::make_unique<TNogletalsRapport>(KeyfigEdition::From2000); });
}
