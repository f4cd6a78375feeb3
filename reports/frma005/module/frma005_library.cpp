// FrmA005.so: Skema A of 2004/05 with A1 and A2 or A3.
#include "reports/frma005/skema_a005.h"

#include "platform/date_time.h"

using namespace kv::reports;

namespace {

DllInfo Info() {
    DllInfo info;
    info.no = 130;
    info.validFrom = kv::EncodeDate(2004, 8, 1);
    info.validTo = kv::EncodeDate(1901, 1, 1);
    info.title = "Skema A (+ evt. A1 og A2/A3)";
    info.dataSets = SkemaA002DataSets();
    info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)"};
    return info;
}

} // namespace

KV_REPORT_LIBRARY_EXPORTS(Info, [] { return std::make_unique<TSkemaA005>(); });
