// Phos001.so: nitrogen and phosphorus from waste products.
#include "reports/phos001/tfosfor_tilfoersel.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS(PhosphorusInfo, [] { return std::make_unique<TFosforTilfoersel>(); });
