// Evledger's generic grid page over a 5 000-row registration dataset on a SQLite file: loading the
// whole dataset into the page's row records and the grid, and one cell written back and stored.
#include "bench/bench_support.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "datalayer/general/program_switches.h"
#include "evledger/shell/ev_chain.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/qv_mem.h"
#include "framework/core/suite_config.h"
#include "platform/dao/dao_database.h"
#include "platform/registry.h"
#include "platform/sqlite/sqlite_database.h"

namespace {

using namespace kv;

// The recursive insert in Page repeats this number as a literal, so both must change together, or
// BM_LoadFiveThousandRows reports an error.
constexpr int Rows = 5000;

// Holds the whole setup behind the grid page, from the database file to the form. The main form is
// owned by app, and main is only a plain pointer to it, valid as long as app keeps the form.
struct Page {
    bench::BenchFolder folder{"kv_evpage_bench_"};
    TDAODatabase db{"dbEvEjendom"};
    TEvChain chain{"Bench"};
    std::unique_ptr<TEvApplication> app;
    TfrmEvMain* main = nullptr;
    std::unique_ptr<TKvChildDetailForm> page;

    Page() {
        // The environment, the registry value and CONFIG.INI are put in place before the switches
        // and the suite configuration are set up, so that setup runs against the bench folder.
        setenv("HOME", folder.File("").c_str(), 1);
        setenv("KORVANE_REGISTRY_DIR", folder.File("registry").c_str(), 1);
        TRegistry(RegistryRoot::CurrentUser, SuiteRegistryKey)
            .WriteString("BaseDirectory", folder.File("").string());
        std::ofstream(folder.File("CONFIG.INI")) << "[SETUP]\r\n";
        InitProgramSwitches({"-C"});
        SetUpSuiteConfig(SuiteProgram{"EvLedger", {"-C"}, false, std::string("bench")});
        {
            SqliteDatabase file(folder.File("Ev.MDB"), SqliteOpenMode::Create, 5000);
            // The recursive query counts i from 1 to 5000. Row 2501, for example, becomes 'Linje
            // 2501' with 3751.5 kg and level 3. All rows get f_b_per_id 1, the value bound to :p
            // below, so the page's query selects the full table.
            file.Exec("CREATE TABLE tbl_b (f_b_id INTEGER PRIMARY KEY AUTOINCREMENT, f_b_per_id INTEGER,"
                      " f_b_navn VARCHAR(50), f_b_kg DOUBLE, f_b_antal INTEGER, f_b_dato DATETIME, "
                      "f_b_niveau INTEGER);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)"
                      " INSERT INTO tbl_b (f_b_per_id, f_b_navn, f_b_kg, f_b_antal, f_b_dato, f_b_niveau)"
                      " SELECT 1, 'Linje ' || i, i * 1.5, i, '2004-05-01 00:00:00', 1 + i % 3 FROM n");
        }
        db.DatabaseName = folder.File("Ev.MDB");
        db.Open();
        chain.Wire(db, "SELECT * FROM tbl_b WHERE f_b_per_id = :p");
        TClientDataSet& c = chain.cds;
        c.Params.CreateParam(TFieldType::ftInteger, "p").SetAsInteger(1);
        TField& navn = c.AddField<TStringField>("f_b_navn", 50);
        navn.DisplayLabel = "Linje|Navn";
        navn.Tag = 10011;
        // This is the second field added, and BM_WriteOneCellBack writes a real number through the
        // second layout item, so keep the order of the fields in step with that benchmark.
        TField& kg = c.AddField<TFloatField>("f_b_kg");
        kg.DisplayLabel = "Linje|Mængde";
        kg.DisplayFormat = "#####0,#";
        kg.Tag = 101;
        c.AddField<TIntegerField>("f_b_antal").DisplayLabel = "Antal";
        TField& dato = c.AddField<TDateTimeField>("f_b_dato");
        dato.DisplayLabel = "Dato";
        dato.DisplayFormat = "ddmmyy";
        TField& niveau = c.AddField<TIntegerField>("f_b_niveau");
        niveau.Visible = false;
        niveau.Tag = 10000;
        c.AddField<TIntegerField>("f_b_per_id").Visible = false;
        TField& id = c.AddField<TAutoIncField>("f_b_id");
        id.Visible = false;
        // pfInKey marks f_b_id as the key by which an update finds its row.
        id.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
        c.Open();
        app = std::make_unique<TEvApplication>();
        auto owned = std::make_unique<TfrmEvMain>(*app, TEvRegistries{});
        // The pointer is taken before the move below, which leaves owned empty.
        main = owned.get();
        app->Adopt(EvSlot::frmEvMain, std::move(owned));
        page = std::make_unique<TKvChildDetailForm>(*main, main, main);
        page->SetDetailCDS(&c);
        page->resize(1000, 600);
    }
    ~Page() {
        // The page was built on the main form, which app owns, so it must go before app. The
        // database closes after both, and the global configuration and switches are reset last.
        page.reset();
        app.reset();
        db.Close();
        ResetSuiteConfig();
        ResetProgramSwitches();
    }
};

Page& ThePage() {
    // Built on the first call, from inside a benchmark, when main has already created the
    // QApplication that widgets need. A namespace-scope object would be constructed too early.
    // Both benchmarks share this one page, so the setup runs once and stays out of the timed
    // loops.
    static Page page;
    return page;
}

void BM_LoadFiveThousandRows(benchmark::State& state) {
    Page& p = ThePage();
    for (auto _ : state) {
        p.page->grdChildDetail()->ReInit();
        benchmark::DoNotOptimize(p.page->RowRecordCount());
    }
    // Checked once after the loop, so a short load is reported as an error instead of passing as a
    // fast result.
    if (p.page->RowRecordCount() != Rows) {
        state.SkipWithError("not every row was loaded");
    }
}
BENCHMARK(BM_LoadFiveThousandRows)->Unit(benchmark::kMillisecond);

void BM_WriteOneCellBack(benchmark::State& state) {
    Page& p = ThePage();
    // Loads the row records here too, so this benchmark also works when a filter leaves the
    // loading one out.
    p.page->grdChildDetail()->ReInit();
    const TFieldList& l = p.page->RowLayout();
    std::vector<uint8_t> row(std::size_t(l.RecordSize));
    double value = 1;
    for (auto _ : state) {
        bool allowed = true, accept = true;
        p.page->grdChildDetailRowEditAllowed(Rows / 2, allowed);
        // Each pass starts from the page's current record, so the other cells keep their values
        // and the edit is made on a copy, not in the page's own memory.
        std::memcpy(row.data(), p.page->RowRecord(Rows / 2), row.size());
        TQVMem m(row.size());
        std::memcpy(m.GetData(), row.data(), row.size());
        // The value grows before it is written, so the first pass stores 2, the next 3, and no
        // pass repeats the value of the one before.
        m.SetReal(std::size_t(l.Items[1].Offset), value += 1);
        p.page->grdChildDetailNewValue(m.GetData(), Rows / 2, 2, accept);
        p.page->grdChildDetailEntityValue(Rows / 2, accept);
    }
}
BENCHMARK(BM_WriteOneCellBack)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform already chosen in the environment. This must come before
    // QApplication is constructed, which is when Qt picks its platform plugin; offscreen needs no
    // display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
