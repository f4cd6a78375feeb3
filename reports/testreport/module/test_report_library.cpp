// TestReport.so: the test report's own exports; the others come with the framework.
#include "reports/testreport/ttest_rapport.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS(TestReportInfo, [] { return std::make_unique<TTestRapport>(); });
