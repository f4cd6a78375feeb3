// A table grid of 10 000 records of mixed columns (a drop-down among them) at 1000 x 600, offscreen:
// a full repaint, stepping through every row one row and one page at a time with the painting
// done, sorting by a number and by a text, a filter rebuild, and SetData then GotoRecord(10000).
// Each runs again on 100 000 records; there the steps go through the first 10 000 rows.
#include "bench/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datalayer/general/date_records.h"
#include "framework/forms/kv_basis_form.h"
#include "framework/grids/kv_table_grid.h"

namespace {

using namespace kv;

constexpr int Records = 10000;    // the grid's records at size 1
// One less than Records: the moves from the first of 10 000 rows to the last. On 100 000 records
// this limit ends a row-by-row pass.
constexpr int StepsAtMost = 9999; // the row and page steps of one pass

#pragma pack(push, 4)
// The grid reads these records by byte offset and record size, so the member types must agree with
// the column types given in OnGetTypeDef. Each text has room for its terminating zero: Field holds
// 8 characters and Crop 20, the precisions of their columns.
struct Row {
    char Field[9];
    char Crop[21];
    char Organic[2];
    std::int32_t Number;
    std::int32_t Manure;
    double Area;
    double Amount;
    TDateRec Date;
};
#pragma pack(pop)

// The record formula takes its index modulo 7, the number of names here, and BM_FilterRebuild
// filters on three of them by their exact text.
const char* const Crops[] = {"Vårbyg",     "Vinterhvede", "Græs i omdrift", "Ærter",
                             "Sukkerroer", "Kløvergræs",  "Havre"};

// Delivers what is queued, repaints among it, so that a time taken after this call includes the
// painting.
void Process() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Holds the records, the form and the grid on it. One fixture serves all benchmarks of its size,
// so a sort order or current row left by one benchmark is what the next one finds.
struct Fixture {
    explicit Fixture(int records) {
        // Both variables must be set before QApplication is constructed. The platform is only a
        // default (last argument 0), so one from the environment wins; the font resolution is
        // forced, so that texts measure alike on every screen.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QT_FONT_DPI", "96", 1);
        // QApplication keeps referring to argc and argv, so they are static. Only the first
        // fixture makes the application, as a process can have just one.
        static int argc = 1;
        static char name[] = "kv_grids_bench";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr)
            new QApplication(argc, argv);
        for (int i = 0; i < records; ++i) {
            Row r{};
            // Three records share a number: i = 4 gives "2-1". The longest text, "33334-0" at 100
            // 000 records, still fits.
            std::snprintf(r.Field, sizeof r.Field, "%d-%d", i / 3 + 1, i % 3);
            // The names come in the order 0, 5, 3, 1, 6, 4, 2, and i / 7 shifts that order by one
            // in each following block of seven, so the column does not simply repeat.
            std::snprintf(r.Crop, sizeof r.Crop, "%s", Crops[(i * 5 + i / 7) % 7]);
            std::snprintf(r.Organic, sizeof r.Organic, "%s", i % 5 == 0 ? "J" : "N");
            // 10007 is prime, so the first 10 007 numbers are all different and out of order;
            // larger grids get repeats. The product fits an int up to about 271 000 records; at i
            // = 99 999 it is 791 892 081.
            r.Number = (i * 7919) % 10007;
            // Runs from 1 to 12, the ids of the drop-down list below.
            r.Manure = 1 + i % 12;
            r.Area = 0.5 + (i % 97) * 0.13;
            r.Amount = 20 + (i * 31) % 180;
            // The day stops at 28, so the date exists in every month.
            r.Date = {2024, static_cast<std::uint16_t>(1 + i % 12), static_cast<std::uint16_t>(1 + i % 28)};
            rows.push_back(r);
        }
        form = std::make_unique<TKvBasisForm>();
        form->setObjectName("BenchForm");
        form->resize(1040, 640);
        grid = new TKvTableGrid(form.get());
        grid->setObjectName("BenchGrid");
        grid->setGeometry(0, 0, 1000, 600);
        grid->OnGetTypeDef = [](TKvGridColumnArray& gca) {
            struct Column {
                const char* super;
                const char* caption;
                char type;
                int offset, precision, decimals;
                char edit;
            };
            // The position in this table is the column number that the benchmarks use: 2 is the
            // crop, 3 the number and 4 the drop-down column. A new column placed before these
            // would change what the sort and filter benchmarks measure.
            const Column columns[] = {
                {"Mark", "", 'C', offsetof(Row, Field), 8, 0, ' '},
                {"Afgrøde", "", 'C', offsetof(Row, Crop), 20, 0, 'C'},
                {"Nummer", "", 'I', offsetof(Row, Number), 6, 0, 'I'},
                {"Gødning", "Type", 'L', offsetof(Row, Manure), 0, 0, 'L'},
                {"-", "Areal", 'R', offsetof(Row, Area), 8, 2, 'R'},
                {"-", "Mængde", 'R', offsetof(Row, Amount), 8, 1, 'R'},
                {"Dato", "", 'D', offsetof(Row, Date), 0, 0, 'D'},
                {"Økologisk", "", 'B', offsetof(Row, Organic), 0, 0, 'B'},
            };
            // Grid columns are numbered from 1.
            int k = 1;
            for (const Column& c : columns) {
                TKvGridColumnApp& app = gca.GetItem(k++).App;
                app.SuperCaption = c.super;
                app.Caption = c.caption;
                app.BaseType = c.type;
                app.ShowOffset = app.EditOffset = c.offset;
                app.BasePrecision = app.EditPrecision = c.precision;
                app.BaseDecimal = app.EditDecimal = c.decimals;
                app.EditType = c.edit;
            }
            gca.GetItem(1).App.FixedDefault = true;
        };
        grid->OnReadyData = [this](QObject*) { HandOver(); };
        // The list is the same for every record, so it is built once and copied out at each
        // request.
        grid->OnGetDropDownData = [](const void*, int, int, TKvDropDownList& list) {
            static const TKvDropDownList manures = [] {
                TKvDropDownList l;
                for (int id = 1; id <= 12; ++id)
                    l.push_back({QStringLiteral("Gødning nr. %1").arg(id), id});
                return l;
            }();
            list = manures;
        };
        // The handlers above are in place before the form is finished and shown. The size is set
        // once more afterwards, so that 1000 x 600 holds whatever showing the form did to it.
        form->AfterConstruction();
        form->show();
        Process();
        grid->setGeometry(0, 0, 1000, 600);
        grid->repaint();
        Process();
    }
    // Gives the grid the address, record size and number of the records, both when the grid asks
    // for data and as the timed step of BM_SetDataThenGotoLastRecord.
    void HandOver() { grid->SetData(rows.data(), sizeof(Row), true, static_cast<int>(rows.size())); }
    void Start() {
        grid->repaint();
        Process();
    }

    // Declared before the form, so the records are destroyed after the form and the grid it owns.
    std::vector<Row> rows;
    std::unique_ptr<TKvBasisForm> form;
    TKvTableGrid* grid = nullptr;
};

// The grid of the benchmark's size (its argument: 1 or 10 times Records), made at its first use.
std::map<int, std::unique_ptr<Fixture>>& Fixtures() {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    return fixtures;
}
// Makes the fixture on first use: argument 10 gives 100 000 records. The benchmarks call it ahead
// of their loops, so building the grid is not timed.
Fixture& Shared(const benchmark::State& state) {
    std::unique_ptr<Fixture>& fixture = Fixtures()[static_cast<int>(state.range(0))];
    if (!fixture)
        fixture = std::make_unique<Fixture>(Records * static_cast<int>(state.range(0)));
    return *fixture;
}

// A step's name at the benchmark's size ("repaint x10"), kept for the summary.
const char* StepName(const std::string& step, const benchmark::State& state) {
    static std::map<std::string, std::string> names;
    const std::string name = step + " x" + std::to_string(state.range(0));
    // emplace returns the entry already there when the name is known. Map entries do not move, so
    // the pointer stays valid as more names are added.
    return names.emplace(name, name).first->second.c_str();
}

void AtEverySize(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(10);
}

void BM_FullRepaint(benchmark::State& state) {
    Fixture& f = Shared(state);
    // Every run starts from the same place, so the same part of the grid is painted each time.
    f.grid->MoveCell(TKvEditGrid::mkGoto, 0, 1);
    for (auto _ : state) {
        // The name is built before the timer starts, so it does not count in the best time.
        bench::BestTimer timer(StepName("repaint", state));
        f.grid->repaint();
    }
}
BENCHMARK(BM_FullRepaint)->Apply(AtEverySize)->Unit(benchmark::kMillisecond);

// The step time that the slowest 0.1 % of steps reach or pass.
double SlowestTenthPercent(std::vector<double> ms) {
    // Must come first, as size() - 1 would wrap around on an empty vector.
    if (ms.empty())
        return 0;
    // With 9999 times the index is 9998 - 9 = 9989, the lowest of the ten slowest. Up to 1000
    // times it is simply the slowest one.
    const size_t at = ms.size() - 1 - (ms.size() - 1) / 1000;
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(at), ms.end());
    return ms[at];
}

// Moves through every row with one kind of move, painting after each step; the slowest steps are
// what a user feels, and the machine's load says how far they are the grid's own.
void StepThrough(benchmark::State& state, int kind) {
    Fixture& f = Shared(state);
    // Kept over all passes, whereas late and times start again with each pass. With several
    // iterations, the steps, mean and p99.9 counters therefore describe the last pass.
    double slowest = 0;
    int late = 0; // steps longer than a frame at 60 Hz
    std::vector<double> times;
    for (auto _ : state) {
        f.grid->MoveCell(TKvEditGrid::mkGoto, 0, 2);
        Process();
        late = 0;
        times.clear();
        QElapsedTimer step;
        while (static_cast<int>(times.size()) < StepsAtMost) {
            step.start();
            // Zero means that the grid could not move further; that attempt is not recorded as a
            // step.
            if (f.grid->MoveCell(kind) == 0)
                break;
            Process();
            const double ms = step.nsecsElapsed() / 1e6;
            slowest = std::max(slowest, ms);
            late += ms > 16.0 ? 1 : 0;
            times.push_back(ms);
        }
        // Stopping at the step limit is normal on the large grid. Only a pass that ended before
        // the limit must stand on the last row.
        if (f.grid->CurrentRow() != f.grid->RowCount() - 1 && static_cast<int>(times.size()) < StepsAtMost)
            state.SkipWithError("did not reach the last row");
    }
    double total = 0;
    for (double ms : times)
        total += ms;
    state.counters["steps"] = static_cast<double>(times.size());
    state.counters["mean_ms"] = times.empty() ? 0 : total / static_cast<double>(times.size());
    state.counters["p99.9_ms"] = SlowestTenthPercent(times);
    state.counters["slowest_ms"] = slowest;
    state.counters["over_16ms"] = late;
    double load[1] = {0};
    // The counter is left out when the system gives no load average.
    if (getloadavg(load, 1) == 1)
        state.counters["load_1min"] = load[0];
}

void BM_RowByRow(benchmark::State& state) {
    StepThrough(state, TKvEditGrid::mkDown);
}
// One pass already gives thousands of separately timed steps, so it is not repeated.
BENCHMARK(BM_RowByRow)->Apply(AtEverySize)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PageByPage(benchmark::State& state) {
    StepThrough(state, TKvEditGrid::mkPageDown);
}
BENCHMARK(BM_PageByPage)->Apply(AtEverySize)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByNumber(benchmark::State& state) {
    Fixture& f = Shared(state);
    // The direction turns at each pass, so no pass sorts rows that its predecessor already left in
    // the wanted order. The two other sort benchmarks do the same.
    bool ascending = true;
    for (auto _ : state) {
        bench::BestTimer timer(StepName("sort number", state));
        f.grid->Sort(3, ascending, false);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortByNumber)->Apply(AtEverySize)->Unit(benchmark::kMillisecond);

// Only seven different texts occur, so nearly all comparisons meet equal values, unlike the number
// column.
void BM_SortByText(benchmark::State& state) {
    Fixture& f = Shared(state);
    bool ascending = true;
    for (auto _ : state) {
        bench::BestTimer timer(StepName("sort text", state));
        f.grid->Sort(2, ascending, false);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortByText)->Apply(AtEverySize)->Unit(benchmark::kMillisecond);

// Sorts the drop-down column, whose records hold ids from 1 to 12.
void BM_SortByList(benchmark::State& state) {
    Fixture& f = Shared(state);
    bool ascending = true;
    for (auto _ : state) {
        bench::BestTimer timer(StepName("sort list", state));
        f.grid->Sort(4, ascending, false);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortByList)->Apply(AtEverySize)->Unit(benchmark::kMillisecond);

void BM_FilterRebuild(benchmark::State& state) {
    Fixture& f = Shared(state);
    TKvGridColumnUsr& number = f.grid->Columns().GetItem(3).Usr;
    TKvGridColumnUsr& crop = f.grid->Columns().GetItem(2).Usr;
    int shown = 0;
    for (auto _ : state) {
        // Record i = 4, Havre with number 1655, meets both filters, while i = 2, Ærter with 5831,
        // falls between the two number ranges. The filters are set outside the timer.
        number.Filter = "100..5000;7000..8000";
        crop.Filter = "'Vårbyg';'Havre';'Ærter'";
        bench::BestTimer timer(StepName("filter", state));
        f.grid->RebuildDisplay();
        shown = f.grid->RowCount();
    }
    // The grid is shared, so the filters are removed and the display rebuilt; the next benchmark
    // needs all records in it. The count of rows was taken before this.
    number.Filter.clear();
    crop.Filter.clear();
    f.grid->RebuildDisplay();
    state.counters["shown"] = shown;
}
BENCHMARK(BM_FilterRebuild)->Apply(AtEverySize)->Unit(benchmark::kMillisecond);

void BM_SetDataThenGotoLastRecord(benchmark::State& state) {
    Fixture& f = Shared(state);
    for (auto _ : state) {
        bench::BestTimer timer(StepName("setdata goto", state));
        f.HandOver();
        // Record numbers start at 1, so the number of records is also the last record's number.
        const int last = static_cast<int>(f.rows.size());
        f.grid->GotoRecord(last);
        f.Start();
        if (f.grid->CurrentDataNo() != last)
            state.SkipWithError("not on the last record");
    }
}
BENCHMARK(BM_SetDataThenGotoLastRecord)->Apply(AtEverySize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Lists the steps timed with BestTimer; the row and page steps report through counters
    // instead.
    for (const auto& [name, seconds] : bench::BestTimes())
        std::printf("best %s: %.2f ms\n", name.c_str(), seconds * 1e3);
    // Destroys the forms and grids here, while the application still exists, and not among the
    // static objects at process exit.
    Fixtures().clear();
    benchmark::Shutdown();
    return 0;
}
