#include "evledger/reports/farm_gate_source.h"

#include "evledger/reports/dm_udskrifter.h"
#include "evledger/reports/report_environment.h"
#include "platform/platform_errors.h"

namespace kv {

TDataSet& FarmGateDataSet(TReportEnvironment& env) {
    auto* module = env.As<TdmUdskrifter>(EvSlot::dmUdskrifter);
    if (!module)
        throw Exception("Udskrifternes datamodul (dmUdskrifter) mangler");
    return module->cdsNSBedriftUdskrift;
}

} // namespace kv
