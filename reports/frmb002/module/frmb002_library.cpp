// FrmB002.so: Skema B, the fertiliser accounts of 2003/04.
#include "reports/frmb002/skema_b002.h"

#include "platform/date_time.h"

using namespace kv::reports;

namespace {

DllInfo Info() {
    DllInfo info;
    info.no = 140;
    info.validFrom = kv::EncodeDate(2003, 8, 1);
    info.validTo = kv::EncodeDate(1901, 1, 1);
    info.title = "Gødningsregnskab";
    info.dataSets = SkemaB002DataSets();
    info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(0,0)"};
    return info;
}

} // namespace

// Info describes the form to the host; the lambda builds a new TSkemaB002 on each call and hands
// its ownership to the caller through the unique_ptr.
KV_REPORT_LIBRARY_EXPORTS(Info, [] { return std::make_unique<TSkemaB002>(); });
