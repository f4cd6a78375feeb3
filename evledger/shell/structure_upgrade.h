// The structure upgrade of Evledger's databases: the ordered list of steps (scripts and code
// steps), the version index that says where a database of a given version starts, and the run
// of each script statement by statement on one connection, every statement in a savepoint of its
// own and logged to konvertering.ev. The whole run, the target version included, is one
// transaction: a step that fails (a failing statement, a full disk, a locked file, an exception
// of a code step) rolls every step back, so a database is either raised to the target or left as
// it was, also when the process is killed half-way.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datalayer/general/kv_exceptions.h"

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
    // The error text of the first failing statement.
    std::string firstError;
};

// An upgrade that did not finish: all it changed is rolled back and the version is the old one.
class EUpgradeFailed : public EKvFatalErr {
public:
    EUpgradeFailed(std::string step, std::string reason)
        : EKvFatalErr(step + ": " + reason), step_(std::move(step)), reason_(std::move(reason)) {}
    // The list entry that failed.
    const std::string& Step() const { return step_; }
    const std::string& Reason() const { return reason_; }

private:
    std::string step_;
    std::string reason_;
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

// Runs the steps from the version's start index to the end of the list and writes target, all in
// one transaction. A version without an index entry raises EConvertError before anything is
// touched (no log, no version). A step with a failing statement, or any exception from a step,
// the version or the commit, rolls the whole run back, is logged and raises EUpgradeFailed
// naming the step; a log that cannot be started raises its own error before any step.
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
