// The two export libraries on the key-figure benchmarks' property-year of 200 fields, installed as
// member 1234's field database in a base folder: Xferev's saveToBin and mark's MX_HentBPosterMS
// (budget, branch sums on), the first call of a fresh load and a second call of the same load,
// each as a ratio to the field program's figures asked cold in the same program.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "bench/bench_support.h"
#include "bench/field_year_bench_support.h"
#include "datalayer/general/date_records.h"
#include "datalayer/transferfiles/xferev_records.h"
#include "framework/membertesting/member_base_folder.h"
#include "platform/dynamic_library.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using bench::Fields;
using bench::Year;

using TMxHentBPosterMS = int32_t (*)(const uint8_t*, int32_t, int32_t, int32_t, int32_t, const TDateRec*,
                                     const TDateRec*, uint8_t, uint8_t, uint8_t*, int32_t, int32_t*);

const uint8_t Member[] = {4, '1', '2', '3', '4'};

// The base folder of member 1234 with the property-year in place of the demo's field database and
// norm files.
kvtest::MemberBaseFolder& BaseFolder() {
    static kvtest::MemberBaseFolder folder;
    return folder;
}

void InstallFieldYear() {
    kvtest::MemberBaseFolder& f = BaseFolder();
    const auto copy = [](const fs::path& from, const fs::path& to) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    };
    const bench::BenchFolder& year = bench::Folder();
    copy(year.File("markdb.mdb"), f.PropertyMarkdb());
    copy(year.File("m_norm.mdb"), f.NormDatabase());
    copy(year.File("normer") / "mark" / "m_aanla.bin", f.Base() / "Normer" / "mark" / "m_aanla.bin");
    copy(year.File("normer") / "mark" / "m_aan07.bin", f.AdviserNormFile());
    copy(year.File("mark") / "data" / "m_lnorm.bin", f.ClosedNormFile());
    // The closed file carries its own structure version, as kvnormdemo writes it.
    kvtest::MemberBaseFolder::SetClosedNormVersion(f.ClosedNormFile(), 14);
    // The empty database's blank member row becomes the member's, as in the demo; the field years
    // are in the fertiliser plan, as the field program writes them.
    kvtest::MemberBaseFolder::Execute(f.PropertyMarkdb(),
                                      "UPDATE M_ADMEJDDATA SET AED_EJENDOM_ID = '1234', AED_NORMSAET = 'ABC03';"
                                      "UPDATE M_MARKAAR SET MAA_GDNPLAN = 'J'");
}

std::unique_ptr<TDynamicLibrary> Load(const char* path) {
    std::string error;
    auto library = TDynamicLibrary::Open(path, error);
    if (!library)
        throw std::runtime_error(error);
    return library;
}

// One call each; a failed call ends the benchmark, which would time the failure otherwise.
void SaveToBin(const TDynamicLibrary& xferev) {
    const auto save = xferev.Bind<TSaveToBin>("saveToBin");
    const uint8_t source[] = {0};
    uint8_t msg[256] = {};
    const int32_t result = save(Year, source, Member, msg, 255);
    if (result != -1)
        throw std::runtime_error("saveToBin " + std::to_string(result) + ": " +
                                 std::string(reinterpret_cast<const char*>(msg + 1), msg[0]));
}

int32_t HentBPoster(const TDynamicLibrary& mark) {
    const auto fetch = mark.Bind<TMxHentBPosterMS>("MX_HentBPosterMS");
    const TDateRec d{Year, 1, 1};
    uint8_t name[256] = {};
    int32_t count = 0;
    const int32_t result = fetch(Member, 0, 0, 0, Year, &d, &d, 0, 1, name, 255, &count);
    if (result != -1)
        throw std::runtime_error("MX_HentBPosterMS " + std::to_string(result));
    return count;
}

void KeyFiguresCold(benchmark::State& state) {
    for (auto _ : state) {
        bench::Fresh(bench::TheSession().engine);
        bench::BestTimer timer("key figures cold");
        benchmark::DoNotOptimize(bench::AskAll(bench::TheSession().engine));
    }
}

void XferevFirstCall(benchmark::State& state) {
    for (auto _ : state) {
        const auto xferev = Load(KV_XFEREV_LIBRARY);
        bench::BestTimer timer("saveToBin first");
        SaveToBin(*xferev);
    }
    // What was written: a year that was not read would be fast too.
    state.counters["MarkToEv bytes"] =
        static_cast<double>(fs::file_size(BaseFolder().EvledgerFolder() / "MarkToEv.bin"));
}

void XferevSecondCall(benchmark::State& state) {
    const auto xferev = Load(KV_XFEREV_LIBRARY);
    SaveToBin(*xferev);
    for (auto _ : state) {
        bench::BestTimer timer("saveToBin second");
        SaveToBin(*xferev);
    }
}

void MarkFirstCall(benchmark::State& state) {
    int32_t count = 0;
    for (auto _ : state) {
        const auto mark = Load(KV_MARK_LIBRARY);
        bench::BestTimer timer("MX_HentBPosterMS first");
        count = HentBPoster(*mark);
    }
    state.counters["postings"] = count;
}

void MarkSecondCall(benchmark::State& state) {
    const auto mark = Load(KV_MARK_LIBRARY);
    HentBPoster(*mark);
    for (auto _ : state) {
        bench::BestTimer timer("MX_HentBPosterMS second");
        benchmark::DoNotOptimize(HentBPoster(*mark));
    }
}

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    using namespace kv;
    // The base folder first: its demo norm set resets the process's norm environment, which the
    // property-year's session then sets up.
    BaseFolder();
    bench::PrepareFieldYear(bench::StoreEventsSql());
    InstallFieldYear();
    using TRun = void (*)(benchmark::State&);
    const std::pair<const char*, TRun> runs[] = {{"KeyFiguresCold", KeyFiguresCold},
                                                 {"XferevFirstCall", XferevFirstCall},
                                                 {"XferevSecondCall", XferevSecondCall},
                                                 {"MarkFirstCall", MarkFirstCall},
                                                 {"MarkSecondCall", MarkSecondCall}};
    for (const auto& [name, run] : runs)
        benchmark::RegisterBenchmark(name, run)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    auto& best = bench::BestTimes();
    const double base = best["key figures cold"];
    if (base > 0)
        std::printf("\n%d fields, against the field program's figures cold (%.1f ms): saveToBin first %.2f   "
                    "second %.2f   MX_HentBPosterMS first %.2f   second %.2f\n",
                    Fields, base * 1000, best["saveToBin first"] / base, best["saveToBin second"] / base,
                    best["MX_HentBPosterMS first"] / base, best["MX_HentBPosterMS second"] / base);
    return 0;
}
