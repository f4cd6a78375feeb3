// The structure upgrade's step lists, version index and script runner.
#include "evledger/shell/structure_upgrade.h"

#include <cctype>

#include "datalayer/general/kv_exceptions.h"
#include "evledger/shell/upgrade_log.h"
#include "evledger/shell/upgrade_resources.h"
#include "platform/code_page.h"
#include "platform/dao/dao_database.h"
#include "platform/number_text.h"
#include "platform/sqlite/sqlite_database.h"

namespace kv {

namespace {

// Brings a database from one structure version to another by running a list of named steps.
// StepsFrom uses the version index to cut the step list at the current version, and
// RunUpgradeSteps runs the rest in order, as SQL scripts through RunScript or as code through a
// callback. One outer transaction spans all steps and the version write, and RunScript nests a
// savepoint in it for each statement. The first step that fails undoes the whole run and is
// reported as EUpgradeFailed.
std::vector<std::string> Load(const TResourceLoader& load, const std::string& name) {
    std::optional<std::vector<std::string>> lines = load ? load(name) : LoadUpgradeResource(name);
    if (!lines) {
        throw EKvFatalErr("Ressourcen " + name + " findes ikke");
    }
    return *lines;
}

// The cast matters: isspace is undefined for negative values, which bytes of Danish letters are
// where char is signed. Text of nothing but spaces gives an empty string.
std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) {
        ++a;
    }
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) {
        --b;
    }
    return std::string(s.substr(a, b - a));
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// The run's transaction: its own, or a savepoint inside one the caller holds. Not committed, it
// rolls back; a rollback that cannot run is left to the journal, which the next open plays back.
class TUpgradeTransaction {
public:
    // Autocommit is read before BEGIN changes it. IMMEDIATE takes the write lock at once, so a
    // locked file fails here and not halfway through. If Exec throws, the destructor does not run.
    explicit TUpgradeTransaction(SqliteDatabase& c) : c_(c), own_(c.IsAutocommit()) {
        c_.Exec(own_ ? "BEGIN IMMEDIATE" : "SAVEPOINT kv_upgrade_run");
    }
    TUpgradeTransaction(const TUpgradeTransaction&) = delete;
    TUpgradeTransaction& operator=(const TUpgradeTransaction&) = delete;
    ~TUpgradeTransaction() {
        if (open_) {
            Rollback();
        }
    }
    // The flag is cleared after Exec, so a failing COMMIT leaves the object open and it can still
    // be rolled back. RELEASE only merges the work into the caller's transaction.
    void Commit() {
        c_.Exec(own_ ? "COMMIT" : "RELEASE kv_upgrade_run");
        open_ = false;
    }
    void Rollback() noexcept {
        open_ = false;
        try {
            if (own_) {
                // SQLite ends the transaction itself on some errors, such as a full disk, and a
                // ROLLBACK would then fail.
                if (!c_.IsAutocommit()) {
                    c_.Exec("ROLLBACK");
                }
            } else {
                // ROLLBACK TO undoes the work but keeps the savepoint on the stack; RELEASE
                // removes it.
                c_.Exec("ROLLBACK TO kv_upgrade_run");
                c_.Exec("RELEASE kv_upgrade_run");
            }
        } catch (const std::exception&) {
        }
    }

private:
    SqliteDatabase& c_;
    bool own_;
    bool open_ = true;
};

} // namespace

const char* StepListName(TUpgradeKind kind) {
    return kind == TUpgradeKind::Norm ? "NORMRESLISTE" : "EJDRESLISTE";
}

const char* VersionIndexName(TUpgradeKind kind) {
    return kind == TUpgradeKind::Norm ? "NORMVEROVERSIGT" : "EJDVEROVERSIGT";
}

// The value is a position in the step list, not a version. With "Version12=3", version 12 starts
// at the fourth step. Section headers are skipped, so a key counts in whatever section it stands.
int StartIndex(const std::vector<std::string>& indexLines, int version) {
    // Read as a profile reads its keys: the first "Version<n>=" line, without regard to case.
    const std::string key = "version" + std::to_string(version);
    std::string value;
    for (const std::string& raw : indexLines) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '[') {
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        if (AnsiSameText(Trim(line.substr(0, eq)), key)) {
            value = Trim(line.substr(eq + 1));
            break;
        }
    }
    return StrToInt(value);
}

std::vector<std::string> StepsFrom(TUpgradeKind kind, int version, const TResourceLoader& load) {
    const int start = StartIndex(Load(load, VersionIndexName(kind)), version);
    std::vector<std::string> list;
    for (const std::string& line : Load(load, StepListName(kind))) {
        if (!Trim(line).empty()) {
            list.push_back(Trim(line));
        }
    }
    // Blank lines are already dropped, so the index counts real steps. An index equal to the size
    // is allowed and gives an empty list: nothing left to run.
    if (start < 0 || start > static_cast<int>(list.size())) {
        throw EConvertError("Version " + std::to_string(version) + " peger uden for listen " +
                            StepListName(kind));
    }
    return std::vector<std::string>(list.begin() + start, list.end());
}

// Reads up to five characters after the prefix: "EjdKode12" has its number at position 7 and gives
// 12, "NormKode3" at position 8 and gives 3. Without a readable number the result is 0.
int CodeStepNumber(const std::string& step) {
    const std::size_t from = Contains(step, "Ejd") ? 7 : 8;
    if (step.size() <= from) {
        return 0;
    }
    int32_t n = 0;
    return TryStrToInt(Trim(step.substr(from, 5)), n) ? n : 0;
}

TUpgradeResult RunScript(TDAODatabase& db, const std::vector<std::string>& lines, TUpgradeProgress* progress,
                         TUpgradeLog& log) {
    TUpgradeResult result;
    std::string statement;
    bool started = false;
    // The script is one transaction: a crash leaves whole steps only, and the file is written
    // to disk once per script instead of once per statement.
    SqliteDatabase& c = db.Connection();
    // False when called from RunUpgradeSteps, whose transaction is already open; SQLite refuses a
    // BEGIN inside another.
    const bool own = c.IsAutocommit();
    if (own) {
        c.Exec("BEGIN IMMEDIATE");
    }
    try {
        for (const std::string& line : lines) {
            statement += started ? "\r\n" + line : line;
            started = true;
            // A semicolon anywhere in the line ends the statement, even inside a quoted text, so a
            // script may have one only on a statement's last line. The last statement needs one to
            // be run.
            if (line.find(';') != std::string::npos) {
                log.Statement(statement);
                ++result.statements;
                // One connection for the whole run; a statement that fails leaves nothing behind.
                c.Exec("SAVEPOINT kv_upgrade_statement");
                try {
                    c.Exec(statement);
                    c.Exec("RELEASE kv_upgrade_statement");
                    log.Success();
                } catch (const std::exception& e) {
                    c.Exec("ROLLBACK TO kv_upgrade_statement");
                    c.Exec("RELEASE kv_upgrade_statement");
                    // Later failures are counted and logged, but the first message is kept, since
                    // the others often follow from it.
                    if (result.failures++ == 0) {
                        result.firstError = e.what();
                    }
                    log.Failure(e.what(), statement);
                }
                statement.clear();
                started = false;
            }
            if (progress) {
                progress->LineDone();
            }
        }
        if (own) {
            c.Exec("COMMIT");
        }
    } catch (...) {
        if (own && !c.IsAutocommit()) {
            try {
                c.Exec("ROLLBACK");
            } catch (const std::exception&) {
                // Closing the connection rolls back in any case.
            }
        }
        throw;
    }
    return result;
}

TUpgradeResult RunUpgradeSteps(TDAODatabase& db, int currentVersion, int targetVersion,
                               const TUpgradeRun& run) {
    // A version without an entry stops the run before the log or the database is touched.
    const std::vector<std::string> steps = StepsFrom(run.kind, currentVersion, run.loadResource);
    TUpgradeLog log(run.logFile);
    log.Start();
    if (run.progress) {
        run.progress->StartSteps(static_cast<int>(steps.size()));
    }
    // Declared outside the try block so that the handler can roll back. It stays empty if the
    // transaction could not begin.
    std::optional<TUpgradeTransaction> transaction;
    TUpgradeResult total;
    // A file another program holds fails at the first step.
    std::string step = steps.empty() ? std::string() : steps.front();
    try {
        transaction.emplace(db.Connection());
        for (const std::string& entry : steps) {
            step = entry;
            if (Contains(step, "Res")) {
                const std::vector<std::string> lines = Load(run.loadResource, step);
                if (run.progress) {
                    run.progress->StartScript(static_cast<int>(lines.size()));
                }
                log.Step(step, false);
                const TUpgradeResult r = RunScript(db, lines, run.progress, log);
                total.statements += r.statements;
                total.failures += r.failures;
                // RunScript carries on after a failed statement, so the log shows all failures of
                // the script before the run stops here.
                if (r.failures > 0) {
                    total.firstError = r.firstError;
                    throw EUpgradeFailed(step, r.firstError);
                }
            } else if (Contains(step, "Kode")) {
                if (run.progress) {
                    run.progress->StartScript(1);
                }
                log.Step(step, true);
                if (run.runCodeStep) {
                    run.runCodeStep(step);
                }
                if (run.progress) {
                    run.progress->LineDone();
                }
            }
            if (run.progress) {
                run.progress->StepDone();
                run.progress->ProcessMessages();
            }
        }
        // From here a failure, in writeVersion or in the commit, is reported under this name and
        // not under the last step. The version is written before the commit, while the steps can
        // still be undone.
        step = "STRUKTURVERSION " + std::to_string(targetVersion);
        if (run.writeVersion) {
            run.writeVersion(targetVersion);
        }
        transaction->Commit();
    } catch (const std::exception& e) {
        if (transaction) {
            transaction->Rollback();
        }
        const EUpgradeFailed* failed = dynamic_cast<const EUpgradeFailed*>(&e);
        const std::string reason = failed ? failed->Reason() : std::string(e.what());
        try {
            log.Stopped(step, reason);
        } catch (const std::exception&) {
            // A log that cannot be written (a full disk) does not hide the failure itself.
        }
        throw EUpgradeFailed(step, reason);
    }
    return total;
}

} // namespace kv
