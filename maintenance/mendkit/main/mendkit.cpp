// Mendkit: repairs one member's field database at a time, with the rest of the suite closed.
#include <QApplication>

#include <optional>

#include "datalayer/general/program_switches.h"
#include "framework/controls/kv_application.h"
#include "framework/controls/kv_recorder.h"
#include "framework/mainform/fatal_exit.h"
#include "framework/mainform/program_start.h"
#include "maintenance/mendkit/exception_handler.h"
#include "maintenance/mendkit/repair_main_form.h"

int main(int argc, char* argv[]) {
    kv::TKvApplication application(argc, argv);
    kv::StartSuiteProgram(argc, argv, "Mendkit");
    const kv::TRecorderSession recorder(argv[0]);
    // The form reads the suite's folders as it is made: a missing base folder ends the start.
    std::optional<kv::TKvRepair> form;
    try {
        form.emplace();
    } catch (const std::exception& e) {
        kv::FatalExit(e.what());
    }
    const kv::TExceptionHandler exceptions(*form);
    if (!form->Start())
        return 1;
    form->show();
    const int result = QApplication::exec();
    kv::FinishProgramSwitches();
    return result != 0 ? result : form->ExitCode();
}
