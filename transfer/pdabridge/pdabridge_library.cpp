// The handheld library's load and unload.
#include "transfer/pdabridge/pdabridge_library.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "datalayer/general/tid_sonde.h"
#include "datalayer/normbuffers/norm_env.h"
#include "datalayer/normbuffers/opt_id_stamp.h"
#include "framework/core/suite_config.h"
#include "platform/number_text.h"
#include "transfer/common/economy_library.h"

namespace kv {

// Sets up and takes down what lives as long as the loaded library: two timing probes in a
// process-wide list, the economy library and the stamp hook in NormEnv. The constructor saves the
// earlier hook before installing its own, and the destructor puts it back. The trace level read
// here decides which lines LogStart and LogLeave pass on. The first matching argument settles it:
// "-L12" gives 12, while "-Lx" gives 0 even if "-L4" follows.
int TraceLevelFromArguments(const std::vector<std::string>& arguments) {
    const size_t n = std::min<size_t>(arguments.size(), 9);
    for (size_t i = 0; i < n; ++i) {
        const std::string& a = arguments[i];
        if (a.size() >= 2 && (a[0] == '-' || a[0] == '/') &&
            std::toupper(static_cast<unsigned char>(a[1])) == 'L') {
            int32_t level = 0;
            return TryStrToInt(std::string_view(a).substr(2), level) ? level : 0;
        }
    }
    return 0;
}

TPdaBridgeLibrary::TPdaBridgeLibrary(const std::vector<std::string>& hostArguments)
    : kopiDyrk_(&tTidSonde::Create("KopiDyrk")), markOpstart_(&tTidSonde::Create("MarkOpstart")),
      traceLevel_(TraceLevelFromArguments(hostArguments)), savedStamp_(NormEnv().SetOptIdStamp) {
    markOpstart_->Start();
    engine_.ConnectToBuffers();
    try {
        // If this throws, the destructor does not run, so the handler has to take the probes out
        // itself.
        BindEconomyLibrary();
    } catch (...) {
        // A load that fails leaves no probe behind in the process's list.
        TidSondeList().Remove(markOpstart_);
        TidSondeList().Remove(kopiDyrk_);
        throw;
    }
    // Installed last, so a load that fails has not replaced the earlier hook.
    InstallOptIdStamp();
}

TPdaBridgeLibrary::~TPdaBridgeLibrary() {
    UnbindEconomyLibrary();
    NormEnv().SetOptIdStamp = std::move(savedStamp_);
    TidSondeList().Remove(markOpstart_);
    TidSondeList().Remove(kopiDyrk_);
}

void TPdaBridgeLibrary::CheckInstallationOnce() {
    if (installationChecked_)
        return;
    // Set before the check, so a check that throws is not repeated by the next run.
    installationChecked_ = true;
    SuiteConfig().CheckInstallation();
}

void TPdaBridgeLibrary::LogStart(const std::string& name, const std::string& what,
                                 const std::string& params) {
    if (traceLevel_ > 0)
        engine_.CallLogStart(name, "Starter " + what);
    if (traceLevel_ > 1 && engine_.LogMsg)
        engine_.LogMsg(name, "Parametre" + params);
}

void TPdaBridgeLibrary::LogLeave(const std::string& name, const std::string& what) {
    if (traceLevel_ > 0)
        engine_.CallLogLeave(name, "Forlader " + what);
}

} // namespace kv
