// FrmD1002.so: Skema B1 for the plan period 2003/04.
#include "reports/skemab1/skema_b1.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS([] { return SkemaB1Info(SkemaB1Edition2003()); },
                          [] { return std::make_unique<TSkemaB1>(SkemaB1Edition2003()); });
