// FrmB005.so: Skema B, the fertiliser accounts of 2004/05.
#include "reports/frmb005/skema_b.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS(SkemaBInfo, [] { return std::make_unique<TSkemaB>(); });
