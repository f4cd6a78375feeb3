// The property and norm databases of the schema's templates in a fresh base folder, and the
// database manager opened on them for member 4711: what the pages' tests start from.
#pragma once

#include <memory>

#include "evledger/shell/dm_ev_main.h"
#include "testing/temp_folder.h"

namespace kv {

// Stops the test on a failure: call it through ASSERT_NO_FATAL_FAILURE.
void OpenOnTemplateDatabases(const kvtest::TempFolder& base, std::unique_ptr<TdmEvMain>& dm);

} // namespace kv
