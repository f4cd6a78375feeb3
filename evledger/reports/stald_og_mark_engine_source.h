// The stable and field balance section's figures from the program's balance engine
// (dmUdskrifterStaldOgMark).
#pragma once

#include <memory>

#include "evledger/reports/stald_og_mark_source.h"

namespace kv {

struct TReportEnvironment;

// Finds the engine in the program's instances at each use; raises when it is missing.
std::unique_ptr<TStaldOgMarkSource> MakeEngineStaldOgMarkSource(TReportEnvironment& env);

} // namespace kv
