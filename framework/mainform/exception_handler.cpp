// A framework program's exception handler.
#include "framework/mainform/exception_handler.h"

#include <QObject>

#include <utility>

#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_application.h"
#include "framework/mainform/program_exception_handler.h"

namespace kv {

namespace {

// An exception_ptr cannot be looked into directly, so the error is thrown again and caught by
// type. The pointer must hold an exception, since rethrowing a null one is undefined.
std::string MessageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}

} // namespace

// std::exchange installs the new handler and keeps the replaced one for the destructor, so nested
// handlers must be destroyed in reverse order of their making.
TExceptionHandler::TExceptionHandler(TProgramAnswer answer)
    : previous_(std::exchange(FrameworkHooks().applicationException, [answer = std::move(answer)](
                                                                         std::exception_ptr error) {
          const std::string message = MessageOf(error);
          if (answer.before) {
              const QObject* sender = TKvApplication::ExceptionSender();
              answer.before(sender != nullptr ? sender->objectName().toStdString() : std::string(), message);
          }
          // A false answer here means that the error ends the program.
          if (!ShowProgramException(error) && answer.end)
              answer.end(message);
      })) {}

TExceptionHandler::~TExceptionHandler() {
    FrameworkHooks().applicationException = std::move(previous_);
}

} // namespace kv
