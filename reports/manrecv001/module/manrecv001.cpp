// ManRecv001.so: the received organic manure of a plan year.
#include "reports/manrecv001/tmodtag.h"

using namespace kv::reports;

KV_REPORT_LIBRARY_EXPORTS(ManRecvInfo, [] { return std::make_unique<TModtag>(); });
