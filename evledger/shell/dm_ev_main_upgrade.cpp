// The database manager's structure upgrade: which lists, log and code steps a database uses.
#include "evledger/shell/dm_ev_main.h"

#include "datalayer/general/user_message_hooks.h"
#include "evledger/shell/ejd_konvert1.h"
#include "platform/delphi_format.h"

namespace kv {

// Recognises the database by its address, so callers must pass the manager's own member: anything
// other than dbEvNormer is handled as the property database. The steps are carried out by
// RunUpgradeSteps, which gets the log path and the callbacks through run.
TUpgradeResult TdmEvMain::RunUpgrade(TDAODatabase& database, int currentVersion, int targetVersion) {
    const bool norm = &database == &dbEvNormer;
    TUpgradeRun run;
    run.kind = norm ? TUpgradeKind::Norm : TUpgradeKind::Property;
    run.logFile = (norm ? NormDbName : StorePropertyDbName).parent_path() / "konvertering.ev";
    std::unique_ptr<TUpgradeProgress> progress;
    if (UpgradeProgressFactory) {
        progress = UpgradeProgressFactory(norm ? "    Konverterer normdatabase..."
                                               : "    Konverterer ejendomsdatabase...");
    }
    // A borrowed pointer, null without a factory; progress must outlive the steps.
    run.progress = progress.get();
    run.runCodeStep = [this, norm](const std::string& step) {
        // Code runs only for a property step whose text contains "Ejd" and whose number is 1.
        if (!norm && step.find("Ejd") != std::string::npos && CodeStepNumber(step) == 1) {
            TdmEjdKonvert1(dbEvEjendom, dbEvNormer).Run();
        }
    };
    run.writeVersion = [this, norm](int version) {
        norm ? SetNormVersion(version) : SetPropertyVersion(version);
    };
    try {
        return RunUpgradeSteps(database, currentVersion, targetVersion, run);
    } catch (const EUpgradeFailed& e) {
        // The form goes before the box appears; the rethrow then tells the caller that the upgrade
        // stopped.
        progress.reset();
        KvError(Format("Konverteringen af %0:s stoppede ved %1:s: %2:s\n\nDatabasen er ikke ændret. Se %3:s",
                       {norm ? "normdatabasen" : "ejendomsdatabasen", e.Step(), e.Reason(), run.logFile.string()}));
        throw;
    }
}

} // namespace kv
