// FertBud001.so: the fertiliser budget of 2002/03.
#include "reports/fertbud001/goednings_budget.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS(GoedningsBudgetInfo, [] { return std::make_unique<TGoedningsBudget>(); });
