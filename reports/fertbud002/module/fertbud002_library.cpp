// FertBud002.so: the fertiliser budget of 2003/04.
#include "reports/fertbud002/gdn_budget2004.h"

#include "platform/date_time.h"

using namespace kv::reports;

namespace {

DllInfo Info() {
    DllInfo info;
    info.no = 135;
    info.validFrom = kv::EncodeDate(2003, 8, 1);
    info.validTo = kv::EncodeDate(2004, 7, 31);
    info.title = "Gødningsbudget";
    // The base form's own list of data sets serves here too: TGdnBudget2004 overrides five members
    // of TSkemaB002, and none of them fetches a list.
    info.dataSets = SkemaB002DataSets();
    info.params = {"PeriodeFlereAar NOTVISIBLE PERIODE(0,0)"};
    return info;
}

} // namespace

KV_REPORT_LIBRARY_EXPORTS(Info, [] { return std::make_unique<TGdnBudget2004>(); });
