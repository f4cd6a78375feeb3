// An upgrade cut off by kill -9 or stopped by a full disk leaves the database as it was, and the
// next start raises it whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

#include "evledger/shell/ejd_konvert1.h"
#include "evledger/shell/structure_upgrade.h"
#include "evledger/shell/upgrade_fixture_test_support.h"
#include "platform/dao/dao_database.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

// Every definition and row of the file as text: two files with the same dump hold the same data.
std::string Dump(const fs::path& file) {
    SqliteDatabase db(file, SqliteOpenMode::ExistingOnly, 1000);
    std::string out;
    std::vector<std::string> tables;
    {
        SqliteStatement st(db, "SELECT type, name, IFNULL(sql, '') FROM sqlite_master WHERE name NOT LIKE "
                               "'sqlite_%' ORDER BY type, name");
        while (st.Step()) {
            out += std::string(st.ColumnText(0)) + " " + std::string(st.ColumnText(1)) + ": " +
                   std::string(st.ColumnText(2)) + "\n";
            if (st.ColumnText(0) == "table") {
                tables.emplace_back(st.ColumnText(1));
            }
        }
    }
    for (const std::string& table : tables) {
        SqliteStatement st(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
        out += table + ":\n";
        while (st.Step()) {
            for (int i = 0; i < st.ColumnCount(); ++i) {
                out += st.ColumnIsNull(i) ? std::string("NULL") : std::string(st.ColumnText(i));
                out += '|';
            }
            out += '\n';
        }
    }
    return out;
}

// Where a child's run kills itself: after the step of that number is done, at a line of that
// step's script, or while the version is written.
struct KillPoint {
    int step = 0;
    int line = 0; // 0: once the step is done
    bool atVersion = false;
};

class KillingProgress : public TUpgradeProgress {
public:
    explicit KillingProgress(KillPoint at) : at_(at) {}
    void StartSteps(int) override {}
    void StepDone() override {
        ++steps_;
        lines_ = 0;
        if (!at_.atVersion && at_.line == 0 && steps_ == at_.step) {
            raise(SIGKILL);
        }
    }
    void StartScript(int) override {}
    void LineDone() override {
        ++lines_;
        if (!at_.atVersion && at_.line > 0 && steps_ + 1 == at_.step && lines_ == at_.line) {
            raise(SIGKILL);
        }
    }
    void ProcessMessages() override {}

private:
    KillPoint at_;
    int steps_ = 0;
    int lines_ = 0;
};

struct UpgradeCase {
    TUpgradeKind kind;
    int version;
};

std::string CaseName(const UpgradeCase& c) {
    return std::string(c.kind == TUpgradeKind::Norm ? "Norm" : "Property") + std::to_string(c.version);
}

void PrintTo(const UpgradeCase& c, std::ostream* os) {
    *os << CaseName(c);
}

class UpgradeInterruptionTest : public ::testing::TestWithParam<UpgradeCase> {
protected:
    TUpgradeKind Kind() const { return GetParam().kind; }
    int Target() const { return Kind() == TUpgradeKind::Norm ? 13 : 9; }
    const char* VersionTable() const { return Kind() == TUpgradeKind::Norm ? "tbl_norm_diverse" : "tbl_diverse"; }

    void SetUp() override {
        CreateDatabaseAtVersion(Kind(), GetParam().version, file);
        if (Kind() == TUpgradeKind::Property) {
            CreateCurrentDatabase(TUpgradeKind::Norm, normFile);
        }
        original = Dump(file);
        steps = static_cast<int>(StepsFrom(Kind(), GetParam().version).size());
    }

    // The upgrade as the program runs it, on a connection of its own.
    TUpgradeResult Upgrade(TUpgradeProgress* progress, const std::function<void()>& atVersion = {}) {
        TDAODatabase db{Kind() == TUpgradeKind::Norm ? "dbEvNormer" : "dbEvEjendom"};
        db.DatabaseName = file;
        db.Open();
        TDAODatabase norms{"dbEvNormer"};
        TUpgradeRun run;
        run.kind = Kind();
        run.logFile = folder / "log" / "konvertering.ev";
        run.progress = progress;
        if (Kind() == TUpgradeKind::Property) {
            norms.DatabaseName = normFile;
            norms.Open();
            run.runCodeStep = [&](const std::string&) { TdmEjdKonvert1(db, norms).Run(); };
        }
        const std::string table = VersionTable();
        run.writeVersion = [&, table](int v) {
            db.Execute("DELETE FROM " + table + " WHERE f_div_beskrivelse = 'STRUKTURVERSION'");
            db.Execute("INSERT INTO " + table + " (f_div_beskrivelse, f_div_vaerdi) VALUES ('STRUKTURVERSION', '" +
                       std::to_string(v) + "')");
            if (atVersion) {
                atVersion();
            }
        };
        return RunUpgradeSteps(db, GetParam().version, Target(), run);
    }

    // Runs body in a child process; its wait status. The child ends 0 when the body returned, 3 when
    // the upgrade failed and 4 on any other exception.
    static int InChild(const std::function<void()>& body) {
        const pid_t pid = fork();
        if (pid == 0) {
            int code = 0;
            try {
                body();
            } catch (const EUpgradeFailed&) {
                code = 3;
            } catch (...) {
                code = 4;
            }
            _exit(code);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    void KillAt(KillPoint at) {
        SCOPED_TRACE("step " + std::to_string(at.step) + " line " + std::to_string(at.line) +
                     (at.atVersion ? " version" : ""));
        const int status = InChild([&] {
            KillingProgress progress(at);
            Upgrade(&progress, at.atVersion ? std::function<void()>([] { raise(SIGKILL); }) : nullptr);
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed: " << status;
        EXPECT_EQ(Dump(file), original);
    }

    void ExpectTheNextRunFinishes() {
        const TUpgradeResult r = Upgrade(nullptr);
        EXPECT_EQ(r.failures, 0);
        TDAODatabase db;
        db.DatabaseName = file;
        db.Open();
        EXPECT_EQ(ScalarText(db, std::string("SELECT group_concat(f_div_vaerdi) FROM ") + VersionTable() +
                                     " WHERE f_div_beskrivelse = 'STRUKTURVERSION'"),
                  std::to_string(Target()));
        EXPECT_THAT(ShapeDiff(ShapeOf(db), CurrentShape(Kind(), folder / "current.mdb")), IsEmpty());
    }

    kvtest::TempFolder folder{"kv_upgradekill_"};
    fs::path file = folder / "db.mdb";
    fs::path normFile = folder / "Ev_NORM.MDB";
    std::string original;
    int steps = 0;
};

TEST_P(UpgradeInterruptionTest, KilledRunsChangeNothingAndTheNextRunFinishes) {
    // Two kills a version, moving with it, so that the versions together cover the first step, a
    // line inside a script, the next-to-last step and the version's write.
    const KillPoint points[] = {{.step = 1},
                                {.step = (steps + 1) / 2, .line = 1},
                                {.step = std::max(1, steps - 1)},
                                {.atVersion = true}};
    const int v = GetParam().version;
    KillAt(points[v % 4]);
    KillAt(points[(v + 2) % 4]);
    ExpectTheNextRunFinishes();
}

TEST_P(UpgradeInterruptionTest, AFullDiskChangesNothingAndTheNextRunFinishes) {
    // No room left: every write past half the database's size fails, in the database, its journal
    // and the log alike, as on a full disk.
    const rlim_t room = static_cast<rlim_t>(fs::file_size(file) / 2);
    const int status = InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{room, room};
        setrlimit(RLIMIT_FSIZE, &limit);
        Upgrade(nullptr);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the upgrade did not fail as an upgrade";
    EXPECT_EQ(Dump(file), original);
    ExpectTheNextRunFinishes();
}

std::vector<UpgradeCase> EveryOlderVersion() {
    std::vector<UpgradeCase> cases;
    for (int v = 0; v < 13; ++v) {
        cases.push_back({TUpgradeKind::Norm, v});
    }
    for (int v = 0; v < 9; ++v) {
        cases.push_back({TUpgradeKind::Property, v});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Versions, UpgradeInterruptionTest, ::testing::ValuesIn(EveryOlderVersion()),
                         [](const ::testing::TestParamInfo<UpgradeCase>& p) { return CaseName(p.param); });

} // namespace
} // namespace kv
