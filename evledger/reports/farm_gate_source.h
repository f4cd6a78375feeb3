// Where the farm-gate accounts read their periods: the program's farm-gate dataset.
#pragma once

namespace kv {

class TDataSet;
struct TReportEnvironment;

// cdsNSBedriftUdskrift of the program's report module; raises when the module is missing.
TDataSet& FarmGateDataSet(TReportEnvironment& env);

} // namespace kv
