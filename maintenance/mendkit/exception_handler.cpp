// Mendkit's exception handler.
#include "maintenance/mendkit/exception_handler.h"

#include <utility>

#include "framework/controls/framework_hooks.h"
#include "framework/mainform/program_exception_handler.h"
#include "maintenance/mendkit/repair_main_form.h"

namespace kv {

TExceptionHandler::TExceptionHandler(TKvRepair& form)
    : previous_(std::exchange(FrameworkHooks().applicationException, [&form](std::exception_ptr error) {
          if (!ShowProgramException(error))
              form.EndAfterError();
      })) {}

TExceptionHandler::~TExceptionHandler() {
    FrameworkHooks().applicationException = std::move(previous_);
}

} // namespace kv
