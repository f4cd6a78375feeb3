// The test report at 50 pages: preparing it (two layout runs) and writing the PDF.
#include "bench/bench_support.h"
#include "platform/report/report_output.h"
#include "reports/hostdata/host_data_sets.h"
#include "reports/testreport/ttest_rapport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace kv;
using kvhost::FindField;
using kvhost::FindLayout;
using kvhost::HostDataSets;

// Times the stages of one report over the same in-memory data: preparing its pages, writing the
// prepared pages as a PDF, and printing through the form. The benchmarks share a single fixture,
// built on first use, which fills the host data sets and hands them to the form before a report is
// prepared. Each benchmark times its work under a name, and main looks up those names after the
// runs to print a summary line, so the names must match in both places.
constexpr int Rows = 2040; // about 41 rows a page: 50 pages

// Both lookups are dereferenced unchecked, so set and field must name an existing layout and one
// of its fields.
void Set(HostDataSets& data, uint8_t* record, const char* set, const char* field, const std::string& value) {
    data.SetField(record, *FindField(*FindLayout(set), field), value);
}

void Fill(HostDataSets& data) {
    // Adds a list holding a single record; fields not named in the braces are not set here.
    auto one = [&](const char* set, std::initializer_list<std::pair<const char*, std::string>> fields) {
        uint8_t* record = data.AddRecord(data.AddList(set), *FindLayout(set));
        for (const auto& [field, value] : fields)
            Set(data, record, set, field, value);
    };
    one("EjendomInfo",
        {{"Fagcenter", "Landbrugscenter Sønderå"}, {"Bruger", "ÅBJ"}, {"Ejendom", "Ærøgården"}});
    one("Periode", {{"FraAar", "2003"}, {"TilAar", "2004"}});
    one("AddresseInfo",
        {{"Navn", "Søren Ågård"}, {"Adresse1", "Nørre Strandvej 12"}, {"PostNr", "5960"}, {"By", "Marstal"}});
    kv_list& fields = data.AddList("DelMarkListe");
    kv_list& crops = data.AddList("MarkAfgrListe");
    const char* names[] = {"Vårbyg", "Vinterhvede", "Græs i omdrift", "Ærter", "Sukkerroer", "Kløvergræs"};
    for (int i = 0; i < Rows; ++i) {
        // Reverse order, so the report's sort has work to do.
        const int id = Rows - i;
        uint8_t* row = data.AddRecord(fields, *FindLayout("DelMarkListe"));
        Set(data, row, "DelMarkListe", "Aar", "2004");
        // The id ties this row to the crop row added below: the first pass writes 2040 to both,
        // the last writes 1.
        Set(data, row, "DelMarkListe", "DelmarkId", std::to_string(id));
        // Three consecutive ids mostly share a MarkNr and differ in DelmarkNr: 2037, 2038 and 2039
        // give 680 with 0, 1 and 2, and 2040 starts 681.
        Set(data, row, "DelMarkListe", "MarkNr", std::to_string(id / 3 + 1));
        Set(data, row, "DelMarkListe", "DelmarkNr", std::to_string(id % 3));
        Set(data, row, "DelMarkListe", "DelmarkStatus", "0");
        // Cycles from 0.5 to 12.98; id 2040 leaves 3 after division by 97, giving 0.89.
        Set(data, row, "DelMarkListe", "Areal", std::to_string(0.5 + (id % 97) * 0.13));
        Set(data, row, "DelMarkListe", "Forfrugt", names[id % 6]);
        Set(data, row, "DelMarkListe", "JBNr", std::to_string(1 + id % 7));
        Set(data, row, "DelMarkListe", "Vandet", "0");
        uint8_t* crop = data.AddRecord(crops, *FindLayout("MarkAfgrListe"));
        Set(data, crop, "MarkAfgrListe", "Aar", "2004");
        Set(data, crop, "MarkAfgrListe", "Nr", "1");
        Set(data, crop, "MarkAfgrListe", "DelmarkId", std::to_string(id));
        // Same formula as MarkNr above, so both rows of an id carry the same number.
        Set(data, crop, "MarkAfgrListe", "Sortering1", std::to_string(id / 3 + 1));
        Set(data, crop, "MarkAfgrListe", "Sortering2", "0");
        // The shift by 2 keeps the crop different from Forfrugt: id 2040 has names[0] there and
        // names[2] here.
        Set(data, crop, "MarkAfgrListe", "AfgroedeNavn", names[(id + 2) % 6]);
    }
    one("Arealsum", {{"Aar", "2004"}, {"SamletDyrket", "1234.5"}});
}

struct Fixture {
    Fixture() {
        // Must come before the application is created, because Qt picks its platform plugin then.
        // The final 0 leaves a value already set in the environment in place.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        reports::EnsureApplication();
        Fill(data);
        form.CreateForm();
        form.AssignData(data.Strings());
    }
    // Declared before form, so it is built first and destroyed last, outliving the form that was
    // given its strings.
    HostDataSets data;
    reports::TTestRapport form;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_PrepareFiftyPages(benchmark::State& state) {
    Fixture& fixture = Shared();
    size_t pages = 0;
    for (auto _ : state) {
        bench::BestTimer timer("prepare");
        pages = fixture.form.Rapport.Prepare().pages.size();
    }
    state.counters["pages"] = static_cast<double>(pages);
}
BENCHMARK(BM_PrepareFiftyPages)->Unit(benchmark::kMillisecond);

void BM_PdfOfFiftyPages(benchmark::State& state) {
    Fixture& fixture = Shared();
    // Prepared once outside the loop, so the timing covers only the writing.
    const report::PreparedReport prepared = fixture.form.Rapport.Prepare();
    bench::BenchFolder folder("kv_report_bench_");
    for (auto _ : state) {
        bench::BestTimer timer("pdf");
        report::WritePdf(prepared, folder.File("bench.pdf"), 1, "bench");
    }
    state.counters["pages"] = static_cast<double>(prepared.pages.size());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(folder.File("bench.pdf")));
}
BENCHMARK(BM_PdfOfFiftyPages)->Unit(benchmark::kMillisecond);

void BM_PrintToPdfThroughTheLibrary(benchmark::State& state) {
    Fixture& fixture = Shared();
    bench::BenchFolder folder("kv_report_print_bench_");
    fixture.form.SetPrinterPort(folder.File("print.pdf").string());
    for (auto _ : state) {
        bench::BestTimer timer("print");
        if (!fixture.form.PrintReport())
            state.SkipWithError("PrintReport failed");
    }
}
BENCHMARK(BM_PrintToPdfThroughTheLibrary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const auto& best = bench::BestTimes();
    // A benchmark filter can leave some of the three out, so the summary is printed only when
    // every time it reads exists.
    if (best.count("prepare") && best.count("pdf") && best.count("print"))
        std::printf("best: prepare %.1f ms, PDF %.1f ms, print through the library %.1f ms\n",
                    best.at("prepare") * 1e3, best.at("pdf") * 1e3, best.at("print") * 1e3);
    benchmark::Shutdown();
    return 0;
}
