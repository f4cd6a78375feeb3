// Forage001.so: the roughage overview of a plan year.
#include "reports/forage001/tgrov_foder.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS(ForageInfo, [] { return std::make_unique<TGrovFoder>(); });
