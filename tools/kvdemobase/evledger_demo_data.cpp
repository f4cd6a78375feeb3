// Evledger's demo norm database and the demo farm's property.
#include "tools/kvdemobase/evledger_demo_data.h"

#include <system_error>

#include "evledger/demo/demo_property.h"
#include "evledger/normdemo/ev_norm_demo.h"
#include "menu/demo_base_folder.h"

namespace kv {

// The new norm database is built under a temporary name in the folder of the old one, so the old
// one stays in place until the new one is complete, and the rename stays within one folder.
bool WriteEvledgerDemoData(const std::filesystem::path& work, const std::filesystem::path& demoNorms,
                           std::string& error) {
    namespace fs = std::filesystem;
    const fs::path norms = work / "normer" / "EvLedger" / "Ev_NORM.MDB";
    const fs::path fresh = norms.parent_path() / "Ev_NORM.demo.MDB";
    std::error_code ec;
    // Clears a file left by an interrupted run. The result is ignored, and the rename below sets
    // ec anew.
    fs::remove(fresh, ec);
    if (!WriteEvNormDemo(fresh, demoNorms, error)) {
        return false;
    }
    fs::rename(fresh, norms, ec);
    if (ec) {
        error = "kan ikke erstatte " + norms.string() + ": " + ec.message();
        return false;
    }
    // Comes last because it is given the path of the norm database just put in place.
    return WriteDemoProperty(work / "ejendom" / DemoMemberNumber / "EvLedger" / "Ev.MDB", norms, error);
}

} // namespace kv
