// TestReport.so: the test report's own exports; the others come with the framework.
#include "reports/testreport/ttest_rapport.h"

using namespace kv::reports;

KV_REPORT_EXPORT kv_bool GetDLLInfo(int32_t* no, double* validFrom, double* validTo, kv_short_string* title,
                                    int32_t maxLen, kv_strings* dataSets, kv_strings* params) {
    return AnswerDllInfo(TestReportInfo, no, validFrom, validTo, title, maxLen, dataSets, params);
}

KV_REPORT_EXPORT kv_bool AllocateResources(void) {
    return AllocateReportForm([] { return std::make_unique<TTestRapport>(); });
}
