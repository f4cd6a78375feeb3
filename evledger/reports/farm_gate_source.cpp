/*
 * Turns the environment's nullable dataset into a reference that callers use without a null check.
 */
#include "evledger/reports/farm_gate_source.h"

#include "evledger/reports/report_environment.h"
#include "platform/platform_errors.h"

namespace kv {

TDataSet& FarmGateDataSet(TReportEnvironment& env) {
    // Must precede the dereference below, which needs a dataset to be set.
    if (!env.FarmGateData)
        throw Exception("Bedriftens næringsstofregnskab (cdsNSBedriftUdskrift) mangler");
    return *env.FarmGateData;
}

} // namespace kv
