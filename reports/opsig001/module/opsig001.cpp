// Opsig001.so: operation type and livestock manure of a plan year.
#include "reports/opsig001/tdrift_type_og_husdyrgoedning.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS(OperationTypeInfo, [] { return std::make_unique<TDriftTypeOgHusdyrgoedning>(); });
