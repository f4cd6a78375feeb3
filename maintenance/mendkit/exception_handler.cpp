// Mendkit's answer to an exception.
#include "maintenance/mendkit/exception_handler.h"

#include "maintenance/mendkit/repair_main_form.h"

namespace kv {

TProgramAnswer ProgramAnswer(TKvRepair& form) {
    return {{}, [&form](const std::string&) { form.EndAfterError(); }};
}

} // namespace kv
