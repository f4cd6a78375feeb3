// Where the farm-gate accounts read their periods: the program's farm-gate dataset.
#pragma once

namespace kv {

class TDataSet;
struct TReportEnvironment;

// The environment's farm-gate dataset; raises when the program has given none.
TDataSet& FarmGateDataSet(TReportEnvironment& env);

} // namespace kv
