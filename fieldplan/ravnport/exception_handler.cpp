// Ravnport's exception handler.
#include "fieldplan/ravnport/exception_handler.h"

#include <QObject>

#include <utility>

#include "fieldplan/ravnport/log_client.h"
#include "fieldplan/ravnport/ravnport_main_form.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/kv_application.h"
#include "framework/mainform/program_exception_handler.h"

namespace kv {

namespace {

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

TExceptionHandler::TExceptionHandler(TmfrMarkHoved& form, TLogClient& log)
    : previous_(std::exchange(FrameworkHooks().applicationException, [&form, &log](std::exception_ptr error) {
          const QObject* sender = TKvApplication::ExceptionSender();
          const std::string name = sender != nullptr && !sender->objectName().isEmpty()
                                       ? "*** Fejl (" + sender->objectName().toStdString() + ")***"
                                       : std::string("*** Fejl ***");
          const std::string message = MessageOf(error);
          log.LogMsg(name, message);
          if (!ShowProgramException(error))
              form.EndAfterFailure(message);
      })) {}

TExceptionHandler::~TExceptionHandler() {
    FrameworkHooks().applicationException = std::move(previous_);
}

} // namespace kv
