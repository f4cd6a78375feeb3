// Storage001.so: the statement of the manure stores' capacity.
#include "reports/storage001/tkapacitetserklaering.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS(StorageInfo, [] { return std::make_unique<TKapacitetserklaering>(); });
