// FrmA001.so: Skema A of 2002/03 with A1 and A2.
#include "reports/frma001/skema_a.h"

#include "platform/date_time.h"

using namespace kv::reports;

namespace {

DllInfo Info() {
    DllInfo info;
    info.no = 130;
    info.validFrom = kv::EncodeDate(2002, 8, 1);
    info.validTo = kv::EncodeDate(2003, 7, 31);
    info.title = "Skema A (+ evt. A1 og A2)";
    // AssignData binds the answered lists by their position in this same request list, so the
    // library's requests and the form's list pointers have to change together.
    info.dataSets = SkemaADataSets();
    info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(-1,0)"};
    return info;
}

} // namespace

KV_REPORT_LIBRARY_EXPORTS(Info, [] { return std::make_unique<TSkemaA>(); });
