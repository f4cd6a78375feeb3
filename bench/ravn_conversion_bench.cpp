// The conversion of the 200-field property-year of field_year_bench_support.h (with its store,
// holding and events) into a SQLite RAVN target, against the cold load of the key figures the
// conversion asks for: the baseline, the conversion with fresh key figures and its rerun.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/field_year_bench_support.h"
#include "datalayer/buffers/init_record.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/general/missing_values.h"
#include "datalayer/normbuffers/field_records.h"
#include "datalayer/normbuffers/norm_ref.h"
#include "fieldplan/keyfigures/husdyr_enheder.h"
#include "fieldplan/keyfigures/key_figure_engine.h"
#include "fieldplan/keyfigures/udb_norm.h"
#include "fieldplan/ravn/ravn_conversion.h"
#include "fieldplan/transferfigures/graes_pct.h"
#include "fieldplan/transferfigures/org_gdn_pr_lager.h"
#include "fieldplan/transferfigures/transfer_figures.h"

namespace kv {
namespace {

using bench::Fields;
using bench::Year;

// The conversion with what it needs around it, built once and shared by the three benchmarks. The
// engine and the connections belong to the bench session and are only borrowed here.
struct Conversion {
    Conversion() {
        bench::Session& s = bench::TheSession();
        // Both databases are created before OpenConvConnections is called below.
        for (const char* kind : {"wmt_fra", "wmt_til"}) {
            std::string error;
            if (!CreateSchemaDatabase(*FindDatabaseKind(kind), FieldGeneration,
                                      bench::Folder().File(std::string(kind) + ".mdb"), error))
                throw std::runtime_error(error);
        }
        // The new database gets its lookup rows here, before the conversion's connections open:
        // one crop type, two manure types and one livestock type.
        bench::Exec(
            bench::Folder().File("wmt_fra.mdb"),
            "INSERT INTO LK_AFGROEDETYPE (L1AGT_NORMNR, L1AGT_PARTINR, L1AGT_NIVEAU, L1AGT_NORMTID, "
            "L1AGT_SLUTTID, L1AGT_KILDE, L1AGT_AFGRGRP, L1AGT_UDBINDGRP, L1AGT_PCTGRUND, L1AGT_PCTGRP) "
            "VALUES (101, 0, 'L', '2000-01-01', '2099-12-31', 'QV', 1, 0, 1, 3);"
            "INSERT INTO LK_GOEDNINGSTYPER (L1GDT_KV3GDNTYPE, L1GDT_KV3TYPENR, L1GDT_RAVNTYPENR, "
            "L1GDT_KAT_MASKEVAL) VALUES ('Gylle', 3, 1, 1), ('Modtaget', 2, 2, 16);"
            "INSERT INTO KO_HUSDYRTYPE_KV (DKHDT_NORMNR, DKHDT_NORMTID, DKHDT_SLUTTID, DKHDT_BESKRIVELSE, "
            "DKHDT_DE_FAKTOR, DKHDT_KG_HA, DKHDT_KG_N, DKHDT_KG_P, DKHDT_KG_K, DKHDT_UDBIND_KATEGORI) "
            "VALUES (1, '2000-01-01', '2099-12-31', 'Malkekøer', 0.5, 1000, 20, 3, 10, 1);");
        s.connections.OpenConvConnections();
        conversion = std::make_unique<TRavnConversion>(s.connections);
        conversion->ProgramVersionText = "1.0.0.0";
        // Creating the subfolder also creates "normer" itself, so the path given to the log exists
        // when it is opened.
        std::filesystem::create_directories(bench::Folder().File("normer") / "ZUZI");
        conversion->Log.Open(bench::Folder().File("normer").string());
        conversion->CreateConvBuffers();
        transfer = std::make_unique<TTransferKeyFigures>(s.engine);
        // The conversion gets plain pointers to the engine and to transfer, so both must outlive
        // it.
        conversion->KeyFigures = &s.engine;
        conversion->TransferFigures = transfer.get();
        info = fr::TRec_M_WMT_EJENDOMINFO{};
        // The record is initialised for the field generation first and the property, harvest year
        // and number are filled in afterwards, so that initialising cannot overwrite them.
        InitRecord(TCatalogueGeneration{FieldGeneration}, M_WMT_EJENDOMINFO, &info);
        PutFieldText(info.DMEIF_EJENDOM_ID, "1234");
        info.DMEIF_HOSTAAR = Year;
        info.DMEIF_OPLANDSNR = 12;
    }
    // The conversion goes first because it holds a pointer to the transfer figures.
    ~Conversion() {
        conversion.reset();
        transfer.reset();
    }
    // A conversion that reports failure throws, so an aborted run can't pass for a fast one. The
    // key "1234" must match the property number put into info.
    void Convert() {
        if (!conversion->ConvertPropertyYearInTransaction("1234", info))
            throw std::runtime_error("the property-year did not convert; see " + conversion->Log.FileName());
    }

    std::unique_ptr<TTransferKeyFigures> transfer;
    std::unique_ptr<TRavnConversion> conversion;
    fr::TRec_M_WMT_EJENDOMINFO info{};
};

// The first call creates the databases and opens the connections, so main must have prepared the
// field year before it.
Conversion& TheConversion() {
    static Conversion c;
    return c;
}

// Every key figure the conversion asks for, as the conversion asks them: the fields' figures, the
// livestock units and operation type, the average yields, the store's statement and the holding's
// manure and grazing.
double AskConversionFigures(TKeyFigureEngine& e) {
    // The figures are added up only to give the caller one value that depends on all of them; the
    // sum mixes units and has no meaning of its own.
    double sum = bench::AskAll(e);
    TTransferKeyFigures& f = *TheConversion().transfer;
    sum += e.ntDEKvaeg().Value(Year) + e.ntDESvin().Value(Year) + e.ntDEAndet().Value(Year) +
           e.ntDEFaarGeder().Value(Year) + e.ntDEFjerPels().Value(Year);
    sum += e.ntBrugsType().Value(Year);
    std::vector<int32_t> crops;
    // Two crop ids a field: field 1 gives 11 and 12, field 200 gives 2001 and 2002.
    for (int i = 1; i <= Fields; ++i)
        for (int t = 1; t <= 2; ++t)
            crops.push_back(i * 10 + t);
    // The crops are counted in groups, and for each group's norm number the yields of the five
    // years before Year are asked for; with Year 2004 that would be 1999 to 2003.
    const int32_t groups = e.ntUdbGnsPLD().Count(crops, Year);
    for (int32_t g = 0; g < groups; ++g)
        for (int32_t y = Year - 5; y < Year; ++y)
            sum += e.ntUdbPLDAfgr().Value(e.ntUdbGnsPLD().Item(g, crops, Year).NormNr, y, Year).Areal;
    // The period runs from 1 August to 31 July and the opening day is the day before it starts.
    // For Year 2004: 1 August 2003 to 31 July 2004, with the opening on 31 July 2003.
    const TDateRec from{Year - 1, 8, 1}, to{Year, 7, 31}, opening{Year - 1, 7, 31};
    // The opening is asked for as a one-day range with the year given; the two calls after it pass
    // MissingInt for the year and the whole period instead. The three sets of types don't overlap.
    sum += f.ntOrgGdnPrLager().Value(Year, opening, opening, "", HaendTyper({5}), false, 1).N;
    sum += f.ntOrgGdnPrLager().Value(MissingInt, from, to, "", HaendTyper({0, 1, 2, 4, 7}), false, 1).N;
    sum += f.ntOrgGdnPrLager().Value(MissingInt, from, to, "", HaendTyper({3}), false, 1).N;
    sum += e.ntDEModtag().Value(1, Year);
    sum += f.ntGraesPctPrHusdyrHold().Value(1, "");
    return sum;
}

void Baseline(benchmark::State& state) {
    bench::Session& s = bench::TheSession();
    // Called for its side effect: the conversion is built here, outside the loop, and not within
    // the first timed pass of AskConversionFigures.
    TheConversion();
    for (auto _ : state) {
        // Reset before the timer starts, so that each pass loads the key figures anew.
        bench::Fresh(s.engine);
        bench::BestTimer timer("baseline");
        benchmark::DoNotOptimize(AskConversionFigures(s.engine));
    }
}

void ConversionCold(benchmark::State& state) {
    bench::Session& s = bench::TheSession();
    Conversion& c = TheConversion();
    for (auto _ : state) {
        // Only the engine is made fresh. The target database is kept between iterations, so from
        // the second one on the property-year has been converted before.
        bench::Fresh(s.engine);
        bench::BestTimer timer("cold");
        c.Convert();
    }
}

void ConversionRerun(benchmark::State& state) {
    Conversion& c = TheConversion();
    // An untimed conversion first, so that even the first timed pass is a rerun, also when a
    // filter runs this benchmark alone.
    c.Convert();
    for (auto _ : state) {
        bench::BestTimer timer("rerun");
        c.Convert();
    }
}

} // namespace
} // namespace kv

// PrepareFieldYear has to come before the benchmarks, which use its session. In its update the
// division is between integers: package 57 gets (57 / 10) * 10 + 1 = 51, the first of the two
// crops of field 5.
int main(int argc, char** argv) {
    using namespace kv;
    // Each package names its crop, as the field program writes it; a few of the supplies are
    // received under an agreement (a property has at most 99).
    bench::PrepareFieldYear(bench::StoreRowsSql() +
                                "UPDATE M_MARKFORBRUGSPAKKE SET MFP_MARKAFGR_ID = (MFP_ID / 10) * 10 + 1;"
                                "DELETE FROM M_HUSDYRGDNHAEND WHERE GHN_HAENDTYPE = 1 AND GHN_ID > 100;",
                            bench::StoreNormSql());
    benchmark::RegisterBenchmark("Baseline", Baseline)->Iterations(5)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ConversionCold", ConversionCold)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ConversionRerun", ConversionRerun)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double baseline = bench::BestTimes()["baseline"], cold = bench::BestTimes()["cold"],
                 rerun = bench::BestTimes()["rerun"];
    std::printf(
        "\n%d fields: key figures cold %.1f ms   conversion cold %.1f ms (%.2f x)   rerun %.1f ms (%.2f x); "
        "goal 3 x each\n",
        Fields, baseline * 1000, cold * 1000, cold / baseline, rerun * 1000, rerun / baseline);
    // The exit status carries the goal: with a baseline of 100 ms, both conversions may take up to
    // 300 ms for a 0.
    return cold <= 3 * baseline && rerun <= 3 * baseline ? 0 : 1;
}
