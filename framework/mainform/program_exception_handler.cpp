// A framework program's answer to an exception that reached the event loop.
#include "framework/mainform/program_exception_handler.h"

#include <QCoreApplication>
#include <QThread>

#include "datalayer/general/kv_exceptions.h"
#include "framework/controls/framework_hooks.h"
#include "framework/controls/trace_hook.h"
#include "framework/core/translate.h"
#include "framework/forms/kv_message_box.h"
#include "framework/mainform/fatal_exit.h"

namespace kv {

bool ShowProgramException(std::exception_ptr error) {
    std::string message;
    bool goesOn = false;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return true;
    } catch (const EKvNonFatalErr& e) {
        message = e.what();
        goesOn = true;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    Trace("*** Fejl *** " + message);
    KvMessageDlg(Translate("¤0 Fejl:"), message + ".", goesOn ? kbWarning : kbError);
    return goesOn;
}

void InstallProgramExceptionHandler() {
    FrameworkHooks().applicationException = [](std::exception_ptr error) {
        if (ShowProgramException(error))
            return;
        // Leaving the loop lets the program close what it holds (the menu its modules and locks) on the way out.
        if (QThread::currentThread()->loopLevel() > 0)
            QCoreApplication::exit(1);
        else
            EndProcess(1);
    };
}

} // namespace kv
