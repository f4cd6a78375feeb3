// Mendkit's repair of a badly damaged field database as the program runs it: the tidy-up in its
// progress window (offscreen) on the demo database with 2 400 or 24 000 orphans of three kinds
// (crops without sub-field year, nitrogen distributions without crop, consumptions without
// package), each beside a sound row of its table. Prints how the time grows from 2 400 to 24 000
// orphans (goal: at most 12 for ten times the orphans), the longest pause between two events the
// window answered while the repair ran (goal: at most 0.25 s), and the time beside the raw SQLite
// baseline: the same checks, reports, deletions and renumberings in one transaction, each check one
// statement.
#include <QApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/sqlite_baseline.h"
#include "datalayer/catalogue/table_records.h"
#include "datalayer/odbc/connect_string.h"
#include "framework/core/suite_config.h"
#include "framework/core/suite_connect_strings.h"
#include "maintenance/mendkit/progress_dialog.h"
#include "maintenance/tidyup/rydop.h"
#include "maintenance/tidyup/tidy_rows_test_support.h"
#include "platform/registry.h"

namespace {

using namespace kv;
using Clock = std::chrono::steady_clock;

const TCatalogueGeneration Gen6{TSchemaGeneration::Gen6};

// A day of March 2004 for the i-th row.
TDateRec Day(int i) {
    return test::D(2004, 3, 1 + i % 28);
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A base folder with member 1234 and a working folder whose copy is the data source "markdb".
class RepairBase {
public:
    RepairBase() {
        const std::filesystem::path base = folder_.File("base");
        std::filesystem::create_directories(member_.parent_path());
        std::filesystem::create_directories(working_.parent_path());
        ::setenv("HOME", folder_.File("home").c_str(), 1);
        ::setenv("KORVANE_REGISTRY_DIR", folder_.File("registry").c_str(), 1);
        const std::string baseText = base.string() + "/";
        TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey).WriteString("BaseDirectory", baseText);
        std::string config = "[EJENDOM]\nejendomdir=" + baseText +
                             "ejendom\n[ARBEJD]\narbejddir=" + baseText +
                             "arbejd\n[ODBCConnectStrings]\nmarkdb=" + SQLiteConnectString(working_) + "\n";
        std::string crlf;
        for (char c : config)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        WriteBytes(base / "CONFIG.INI", crlf);
        SuiteProgram program;
        program.fileName = "Mendkit";
        SetUpSuiteConfig(program);
        const std::string demo = folder_.File("demo").string();
        if (std::system(
                (std::string(KV_KVNORMDEMO) + " --generation 6 '" + demo + "' > /dev/null").c_str()) != 0)
            throw std::runtime_error("kvnormdemo failed");
        demo_ = ReadBytes(folder_.File("demo") / "markdb.mdb");
    }

    // The demo database with orphans of each of three kinds, each beside a sound row.
    const std::string& Damaged(int orphans) {
        std::string& bytes = damaged_[orphans];
        if (!bytes.empty())
            return bytes;
        const std::filesystem::path file = folder_.File("damaged.mdb");
        WriteBytes(file, demo_);
        {
            bench::RawSqlite raw(file);
            const int pairs = orphans / 3;
            {
                bench::RawInsert crops(raw, *Gen6.Layout(M_MARKAFGR));
                for (int i = 0; i < pairs; ++i) {
                    const auto sound = test::CropRow(1000 + 2 * i, 1, 2004);
                    const auto orphan = test::CropRow(1001 + 2 * i, 77, 2004); // sub-field 77 has no year
                    crops.Row(&sound);
                    crops.Row(&orphan);
                }
                crops.Commit();
            }
            {
                bench::RawInsert distributions(raw, *Gen6.Layout(M_N_DELING));
                for (int i = 0; i < pairs; ++i) {
                    const auto sound = test::NDistributionRow(2, 2004, Day(i));
                    const auto orphan = test::NDistributionRow(99999, 2004, Day(i));
                    distributions.Row(&sound);
                    distributions.Row(&orphan);
                }
                distributions.Commit();
            }
            {
                // The sound ones follow the demo's two of package 2 in order: none is renumbered.
                bench::RawInsert consumptions(raw, *Gen6.Layout(M_MARKFORBRUG));
                for (int i = 0; i < pairs; ++i) {
                    const auto sound = test::ConsumptionRow(100000 + 2 * i, 2, 2, 2004, 3 + i);
                    const auto orphan = test::ConsumptionRow(100001 + 2 * i, 99999, 2, 2004, 1);
                    consumptions.Row(&sound);
                    consumptions.Row(&orphan);
                }
                consumptions.Commit();
            }
        }
        bytes = ReadBytes(file);
        return bytes;
    }

    const std::filesystem::path& MemberFile() const { return member_; }
    const std::filesystem::path& WorkingFile() const { return working_; }

private:
    bench::BenchFolder folder_{"kv_mendkit_repair_"};
    std::filesystem::path member_ = folder_.File("base") / "ejendom" / "1234" / "ZUZI" / "markdb.mdb";
    std::filesystem::path working_ = folder_.File("base") / "arbejd" / "ZUZI" / "markdb.mdb";
    std::string demo_;
    std::map<int, std::string> damaged_;
};

RepairBase& Base() {
    static RepairBase base;
    return base;
}

// The raw baseline: each check one statement over the whole table that deletes its rows and
// returns what their report lines print (in the order SQLite deletes them), its where run once;
// the renumbering read in order and written row by row; all in one transaction. A parent is
// looked for by one number made of its id and year, so that SQLite answers NOT IN from an index
// it builds once (pairs of values it searches in a list).
struct RawStep {
    const char* table;
    const char* where;
    const char* line; // printf format of the report line: the year, then a text
    const char* year;
    const char* text;
};

const RawStep RawSteps[] = {
    {"M_HUSDYRGDNHAEND", "GHN_AAR < 1970 or GHN_AAR > 2069", nullptr, "GHN_AAR", "''"},
    {"M_MARKFORBRUG",
     "MFB_FORBRUGSPAKKE_ID * 100000 + MFB_HOSTAAR in (select MFP_ID * 100000 + MFP_HOSTAAR from "
     "M_MARKFORBRUGSPAKKE where "
     "MFP_FORBRUGSTYPENR = 40) and MFB_FORBRUGSTYPEREF not in (select cast(GHN_ID as text) from "
     "M_HUSDYRGDNHAEND)",
     "Forbrug (husdyrgødning) slettet i %d.%s", "MFB_HOSTAAR", "''"},
    {"M_MARKFORBRUGSPAKKE",
     "MFP_ID * 100000 + MFP_HOSTAAR not in (select MFB_FORBRUGSPAKKE_ID * 100000 + MFB_HOSTAAR from "
     "M_MARKFORBRUG)",
     "Emne slettet i %d. Forbrugstype: %s.", "MFP_HOSTAAR", "MFP_FORBRUGSTYPENR"},
    {"M_BEHANDLING",
     "BHD_ID * 100000 + BHD_HOSTAAR not in (select MFP_BEHANDLING_ID * 100000 + MFP_HOSTAAR from "
     "M_MARKFORBRUGSPAKKE)",
     "Behandling slettet i %d. Dato: %s.", "BHD_HOSTAAR", "BHD_DATO"},
    {"M_MARKAFGR",
     "MAF_DELMARK_ID * 100000 + MAF_HOSTAAR not in (select DMA_DELMARK_ID * 100000 + DMA_HOSTAAR from "
     "M_DELMARKAAR)",
     "Afgrøde slettet i %d.%s", "MAF_HOSTAAR", "''"},
    {"M_N_DELING",
     "NDL_MARKAFGR_ID * 100000 + NDL_HOSTAAR not in (select MAF_ID * 100000 + MAF_HOSTAAR from M_MARKAFGR)",
     "NDeling slettet i %d. Dato: %s.", "NDL_HOSTAAR", "NDL_DATO"},
    {"M_AFGRREGISTRERING",
     "ARG_MARKAFGR_ID * 100000 + ARG_HOSTAAR not in (select MAF_ID * 100000 + MAF_HOSTAAR from M_MARKAFGR)",
     "Afgrøderegistrering slettet i %d. Registreringsdato: %s.", "ARG_HOSTAAR", "ARG_REGDATO"},
    {"M_BEHANDLING",
     "BHD_MARKAFGR_ID <> 0 and BHD_MARKAFGR_ID * 100000 + BHD_HOSTAAR not in (select MAF_ID * 100000 + "
     "MAF_HOSTAAR from M_MARKAFGR)",
     "Behandling slettet i %d. Dato: %s.", "BHD_HOSTAAR", "BHD_DATO"},
    {"M_MARKFORBRUGSPAKKE",
     "MFP_MARKAFGR_ID <> 0 and MFP_BEHANDLING_ID * 100000 + MFP_HOSTAAR not in (select BHD_ID * 100000 + "
     "BHD_HOSTAAR from "
     "M_BEHANDLING)",
     "Emne slettet i %d. Forbrugstype: %s.", "MFP_HOSTAAR", "MFP_FORBRUGSTYPENR"},
    {"M_PROBLEM",
     "PRB_MARKAFGR_ID <> 0 and PRB_FORBRUGSPAKKE_ID * 100000 + PRB_HOSTAAR not in (select MFP_ID * 100000 + "
     "MFP_HOSTAAR from "
     "M_MARKFORBRUGSPAKKE)",
     "Problem slettet i %d.%s", "PRB_HOSTAAR", "''"},
    {"M_MARKFORBRUG",
     "MFB_MARKAFGR_ID <> 0 and MFB_FORBRUGSPAKKE_ID * 100000 + MFB_HOSTAAR not in (select MFP_ID * 100000 + "
     "MFP_HOSTAAR from "
     "M_MARKFORBRUGSPAKKE)",
     "Forbrug slettet i %d. Kommentar: %s.", "MFB_HOSTAAR", "MFB_KOMMENTAR"},
    {"M_HUSDYRGDNHAEND", "GHN_HAENDTYPE = 3 and GHN_REF_ID not in (select MFB_ID from M_MARKFORBRUG)",
     "Husdyrgødningshændelse slettet i %d. Startdato: %s", "GHN_AAR", "GHN_STARTDATO"},
};

int RawRenumber(bench::RawSqlite& raw, const char* table, const char* parent, const char* id,
                const char* sequence) {
    const std::string select = std::string("select rowid, ") + parent + ", " + sequence + " from " + table +
                               " order by " + parent + ", " + sequence + " = -2147483647, " + sequence +
                               ", " + id;
    sqlite3_stmt* rows = raw.Prepare(select);
    sqlite3_stmt* update =
        raw.Prepare(std::string("update ") + table + " set " + sequence + " = ? where rowid = ?");
    int changed = 0;
    int64_t group = 0;
    int place = 0;
    bool first = true;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const int64_t parentId = sqlite3_column_int64(rows, 1);
        place = first || parentId != group ? 1 : place + 1;
        first = false;
        group = parentId;
        if (sqlite3_column_int(rows, 2) == place)
            continue;
        sqlite3_bind_int(update, 1, place);
        sqlite3_bind_int64(update, 2, sqlite3_column_int64(rows, 0));
        sqlite3_step(update);
        sqlite3_reset(update);
        ++changed;
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(update);
    return changed;
}

int RawTidy(const std::filesystem::path& file, std::vector<std::string>& lines) {
    bench::RawSqlite raw(file);
    raw.Exec("begin");
    int total = 0;
    for (const RawStep& step : RawSteps) {
        sqlite3_stmt* remove = raw.Prepare(std::string("delete from ") + step.table + " where " + step.where +
                                           " returning " + step.year + ", " + step.text);
        int count = 0;
        int stepped = SQLITE_ROW;
        while ((stepped = sqlite3_step(remove)) == SQLITE_ROW) {
            ++count;
            if (step.line == nullptr)
                continue;
            char line[256];
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(remove, 1));
            std::snprintf(line, sizeof line, step.line, sqlite3_column_int(remove, 0), text ? text : "");
            lines.emplace_back(line);
        }
        sqlite3_finalize(remove);
        if (stepped != SQLITE_DONE || sqlite3_changes(raw.Db()) != count)
            throw std::runtime_error(std::string("raw delete in ") + step.table);
        if (count == 0)
            continue;
        lines.push_back("Ialt: " + std::to_string(count));
        total += count;
    }
    total += RawRenumber(raw, "M_MARKFORBRUG", "MFB_FORBRUGSPAKKE_ID", "MFB_ID", "MFB_LOBENR");
    total += RawRenumber(raw, "M_MARKFORBRUGSPAKKE", "MFP_BEHANDLING_ID", "MFP_ID", "MFP_LOBENR");
    raw.Exec("commit");
    lines.push_back(std::to_string(total) + " fejl fundet i databasen");
    return total;
}

// Per number of orphans, each run's longest pause between two answered events.
std::map<int, std::vector<double>>& LongestPauses() {
    static std::map<int, std::vector<double>> pauses;
    return pauses;
}

// "0.076 s (runs 0.071-0.105 s)": the median of the runs' longest pauses and their spread; a disk
// that other programs keep busy can hold the commit's flush back now and then.
std::string PauseText(int orphans) {
    std::vector<double> pauses = LongestPauses()[orphans];
    if (pauses.empty())
        return {};
    std::sort(pauses.begin(), pauses.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.3f s (runs %.3f-%.3f s)", pauses[pauses.size() / 2], pauses.front(),
                  pauses.back());
    return text;
}

std::string Name(const char* side, int orphans) {
    return std::string(side) + " " + std::to_string(orphans);
}

void MendkitSide(int orphans) {
    RepairBase& base = Base();
    WriteBytes(base.MemberFile(), base.Damaged(orphans));
    TODBCLayer layer;
    layer.GetODBCConnectString = SuiteConnectString;
    TRydop rydop({}, layer, TODBCLogin{});
    if (!rydop.OpenRydop("1234"))
        throw std::runtime_error("OpenRydop refused the member");
    {
        TRydOp progress(nullptr, rydop);
        progress.resize(520, 360);
        progress.show();
        // A user's event, a few a millisecond: each answer's time.
        std::vector<Clock::time_point> answered;
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, [&] { answered.push_back(Clock::now()); });
        ticks.start(2);
        const Clock::time_point start = Clock::now();
        {
            static std::map<int, std::string> names;
            names[orphans] = Name("mendkit", orphans);
            bench::BestTimer timer(names[orphans].c_str());
            progress.Activated(true, true);
        }
        answered.push_back(Clock::now());
        double longest = 0;
        Clock::time_point last = start;
        for (const Clock::time_point& at : answered) {
            longest = std::max(longest, std::chrono::duration<double>(at - last).count());
            last = at;
        }
        LongestPauses()[orphans].push_back(longest);
        if (rydop.ErrorTotal() != orphans)
            throw std::runtime_error("the repair found " + std::to_string(rydop.ErrorTotal()) +
                                     " faults, not " + std::to_string(orphans));
    }
    rydop.CloseRydop("1234");
}

void RawSide(int orphans) {
    RepairBase& base = Base();
    WriteBytes(base.WorkingFile(), base.Damaged(orphans));
    std::vector<std::string> lines;
    int total = 0;
    {
        static std::map<int, std::string> names;
        names[orphans] = Name("raw", orphans);
        bench::BestTimer timer(names[orphans].c_str());
        total = RawTidy(base.WorkingFile(), lines);
    }
    if (total != orphans)
        throw std::runtime_error("the raw tidy-up found " + std::to_string(total) + " faults");
    benchmark::DoNotOptimize(lines.data());
}

void BM_Repair(benchmark::State& state) {
    const int orphans = static_cast<int>(state.range(0));
    Base().Damaged(orphans);
    for (auto _ : state) {
        bench::Interleave(
            1, [&] { RawSide(orphans); }, [&] { MendkitSide(orphans); },
            {{Name("mendkit", orphans), Name("raw", orphans)}});
    }
}
BENCHMARK(BM_Repair)->Arg(2400)->Arg(24000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    auto& best = bench::BestTimes();
    for (const int orphans : {2400, 24000}) {
        const std::string mendkit = Name("mendkit", orphans);
        if (best.count(mendkit) == 0)
            continue;
        std::printf("%6d orphans: %.3f s, raw SQLite %.3f s, mendkit/raw %s; longest pause %s\n", orphans,
                    best[mendkit], best[Name("raw", orphans)], bench::RatioText(mendkit).c_str(),
                    PauseText(orphans).c_str());
    }
    if (best.count(Name("mendkit", 2400)) != 0 && best.count(Name("mendkit", 24000)) != 0)
        std::printf(
            "growth from 2 400 to 24 000 orphans: %.1f (goal: at most 12); longest pause at 24 000: %s "
            "(goal: at most 0.25 s)\n",
            best[Name("mendkit", 24000)] / best[Name("mendkit", 2400)], PauseText(24000).c_str());
    benchmark::Shutdown();
    return 0;
}
