// The structure upgrade of Evledger's databases: the ordered list of steps (scripts and code
// steps), the version index that says where a database of a given version starts, and the run
// of each script statement by statement on one connection, every statement in a savepoint of its
// own and logged to konvertering.ev. A failing statement is logged and the run goes on; the
// target version is written at the end.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class TDAODatabase;
class TUpgradeLog;

enum class TUpgradeKind { Norm, Property };

// The two progress bars of the upgrade's status form.
class TUpgradeProgress {
public:
    virtual ~TUpgradeProgress() = default;
    // barKonverteringsStatus: position 0, the given maximum, step 1.
    virtual void StartSteps(int maximum) = 0;
    virtual void StepDone() = 0;
    // barScriptStatus: minimum and position 0, the given maximum, step 1.
    virtual void StartScript(int maximum) = 0;
    virtual void LineDone() = 0;
    // Repaints and lets pending window messages run.
    virtual void ProcessMessages() = 0;
};

// Where the resources of a run come from: the built-in ones unless a test gives its own.
using TResourceLoader = std::function<std::optional<std::vector<std::string>>(std::string_view name)>;

struct TUpgradeRun {
    TUpgradeKind kind = TUpgradeKind::Property;
    std::filesystem::path logFile;
    TUpgradeProgress* progress = nullptr;
    // Runs the code step of a list entry ("KodeEjd1").
    std::function<void(const std::string& step)> runCodeStep;
    // Writes the target version into the database.
    std::function<void(int version)> writeVersion;
    TResourceLoader loadResource;
};

struct TUpgradeResult {
    int statements = 0;
    int failures = 0;
};

// The names of the list and index resources of a kind.
const char* StepListName(TUpgradeKind kind);
const char* VersionIndexName(TUpgradeKind kind);

// The index of the first step for a database at version: the value of "Version<n>" in the index
// lines (";" lines are comments). Raises EConvertError when the version has no entry.
int StartIndex(const std::vector<std::string>& indexLines, int version);

// The steps a database at version runs, in order. Raises as StartIndex, and EKvFatalErr when a
// resource is missing.
std::vector<std::string> StepsFrom(TUpgradeKind kind, int version, const TResourceLoader& load = {});

// Runs the steps from the version's start index to the end of the list and writes target. A
// version without an index entry raises EConvertError before anything is touched (no log, no
// version). Any other exception ends the run without writing the version.
TUpgradeResult RunUpgradeSteps(TDAODatabase& db, int currentVersion, int targetVersion,
                               const TUpgradeRun& run);

// Runs one script's lines: a statement is the run of lines up to and including the first line
// holding ";", and lines after the last ";" never run. Returns the statements and failures.
TUpgradeResult RunScript(TDAODatabase& db, const std::vector<std::string>& lines, TUpgradeProgress* progress,
                         TUpgradeLog& log);

// The number in a code step's name from its eighth (property) or ninth (norm) character on,
// 0 when there is none ("KodeEjd1" -> 1).
int CodeStepNumber(const std::string& step);

} // namespace kv
