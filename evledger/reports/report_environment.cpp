/*
 * Gives the sections references to the session and two data modules in place of pointers that may
 * be null. The modules are looked up by slot at every call and nothing is kept, so a call sees the
 * instance of that moment.
 */
#include "evledger/reports/report_environment.h"

#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/grundoplysninger.h"
#include "platform/platform_errors.h"

namespace kv {

TEvSession& TReportEnvironment::Sess() const {
    if (!Session) {
        throw Exception("Udskrifterne kender ikke programmets session");
    }
    return *Session;
}

TdmEvMain& TReportEnvironment::dmEvMain() const {
    auto* dm = App.As<TdmEvMain>(EvSlot::dmEvMain);
    if (!dm) {
        throw Exception("dmEvMain mangler");
    }
    return *dm;
}

TdmGrundoplysninger& TReportEnvironment::dmGrundoplysninger() const {
    auto* dm = App.As<TdmGrundoplysninger>(EvSlot::dmGrundoplysninger);
    if (!dm) {
        throw Exception("dmGrundoplysninger mangler");
    }
    return *dm;
}

} // namespace kv
