// The stable and field balance engine on fresh databases with three periods: opening its
// datasets, every figure of a report (three periods, seven nutrients), and the utilisation
// requirements of a period with 300 livestock lines and 100 bought manure lines, whose N effect
// look-ups are bound again on kept statements.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_support.h"
#include "evledger/balances/dm_udskrifter_stald_og_mark.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/schema/ev_schema.h"
#include "evledger/shell/ev_session.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/date_time.h"

namespace kv {
namespace {

// Times a balance engine against one generated farm that the three benchmarks share. The farm is
// built on the first request, before any timing loop starts, and its property and norm rows then
// stay unchanged. Each benchmark makes its own norm modules and engine over the farm's two
// databases and session, so no engine state passes from one to the next. The report benchmark
// opens the datasets and chooses a nutrient before it reads figures, while the requirement
// benchmark asks directly by period id.
constexpr int LivestockLines = 300;
// Both counts are per period: the farm holds 900 livestock and 300 manure lines in all, but a
// requirement is timed for one period, hence 400 items an iteration.
constexpr int ManureLines = 100;

// The folder is declared first so that it is destroyed last: both database objects are gone before
// their files are removed, also when the constructor throws.
struct Farm {
    bench::BenchFolder folder{"kv_balances_bench_"};
    TDAODatabase property{"dbEvEjendom"};
    TDAODatabase norm{"dbEvNormer"};
    TEvSession session;
    // Id of the period inserted last, 2004, which the session and the requirement benchmark both
    // use.
    int current = 0;

    // Deletes a file left under the same name before creating the schema, and throws if creation
    // fails, so no benchmark runs on a half-made farm.
    static void Make(TDAODatabase& db, EvDatabase kind, const std::filesystem::path& file) {
        std::filesystem::remove(file);
        std::string error;
        if (!CreateEvDatabase(kind, file, error)) {
            throw std::runtime_error(error);
        }
        db.DatabaseName = file;
        db.Open();
    }
    Farm() {
        Make(property, EvDatabase::Property, folder.File("Ev.MDB"));
        Make(norm, EvDatabase::Norm, folder.File("Ev_NORM.MDB"));
        // One transaction spans the roughly 1200 insert calls of the three periods.
        property.StartTransaction();
        // The years ascend so that the last pass leaves current on 2004, the year given to the
        // session below.
        for (int year = 2002; year <= 2004; ++year) {
            TDAOQuery q;
            q.SetDatabase(&property);
            q.SetSQL("INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut) VALUES "
                     "(1, :s, :e)");
            q.ParamByName("s").SetAsDateTime(EncodeDate(year, 1, 1));
            q.ParamByName("e").SetAsDateTime(EncodeDate(year, 12, 31));
            q.ExecSQL();
            // The id is read before the next insert, which would replace it as the last one.
            const std::string p = std::to_string(property.LastInsertId());
            current = int(property.LastInsertId());
            property.Execute(
                "INSERT INTO tbl_foder_opfodret_kons (f_fok_per_id, f_fok_kg_n, f_fok_kg_p) VALUES (" + p +
                ", 15000, 3000);"
                "INSERT INTO tbl_besaetning_kons (f_bek_per_id, f_bek_antal_de_ialt) VALUES (" +
                p +
                ", 300);"
                "INSERT INTO tbl_salg_maelk_kons (f_smk_per_id, f_smk_kg_n) VALUES (" +
                p +
                ", 3000);"
                "INSERT INTO tbl_koeb_beh_handelsg_kons (f_khk_per_id, f_khk_udbragt_mgd_kg_n) VALUES (" +
                p +
                ", 10000);"
                "INSERT INTO tbl_areal (f_are_per_id, f_are_dyrket_ha) VALUES (" +
                p + ", 100)");
            for (int i = 0; i < LivestockLines; ++i) {
                property.Execute(
                    "INSERT INTO tbl_besaetning_detail (f_bed_per_id, f_bed_antal_de, f_bed_hsa_id, "
                    "f_bed_sta_id, f_bed_andel_aar_paa_graes_pct, f_bed_stald_lagertab_pct_af_n) VALUES (" +
                    p + ", 1, " + std::to_string(i % 20 + 1) + ", " + std::to_string(i % 10 + 1) +
                    ", 10, 25)");
            }
            for (int i = 0; i < ManureLines; ++i) {
                property.Execute(
                    "INSERT INTO tbl_koeb_organisk_goedning_detail (f_kod_per_id, f_kod_goedningsgruppe, "
                    "f_kod_org_id, f_kod_indkoebt_maengde_ton, f_kod_kg_n_pr_ton, f_kod_kg_n_pr_de) VALUES "
                    "(" +
                    p + ", 1, " + std::to_string(i % 10 + 1) + ", 10, 5, 100)");
            }
        }
        property.Commit();
        // These ids must cover the livestock lines' modulus of 20, and the start date lies before
        // the first period.
        for (int id = 1; id <= 20; ++id) {
            norm.Execute("INSERT INTO tbl_norm_husdyrart (f_hsa_id, f_hsa_startdato, f_hsa_niv_id, "
                         "f_hsa_kg_n_pr_de_ab_dyr) "
                         "VALUES (" +
                         std::to_string(id) + ", '2000-01-01 00:00:00', 1, 100)");
        }
        // Ten ids serve both the housing systems and the bought manure types; raising either
        // modulus above means raising this bound.
        for (int id = 1; id <= 10; ++id) {
            norm.Execute("INSERT INTO tbl_norm_staldsystem (f_sta_id, f_sta_startdato, f_sta_niv_id, "
                         "f_sta_n_virkning_aar1_pct, f_sta_n_virkning_aar2_pct) VALUES (" +
                         std::to_string(id) +
                         ", '2000-01-01 00:00:00', 1, 60, 10);"
                         "INSERT INTO tbl_norm_organisk_goedntype (f_org_id, f_org_startdato, f_org_niv_id, "
                         "f_org_n_virkning_aar1_pct, f_org_n_virkning_aar2_pct) VALUES (" +
                         std::to_string(id) + ", '2000-01-01 00:00:00', 1, 40, 5)");
        }
        session.CurrentMemberId = 1;
        // Id and dates must describe the same period row, the third one inserted.
        session.CurrentPeriodId = current;
        session.CurrentPeriodStart = EncodeDate(2004, 1, 1);
        session.CurrentPeriodEnd = EncodeDate(2004, 12, 31);
    }
};

Farm& TheFarm() {
    static Farm farm;
    return farm;
}

// The norm modules are declared before the engine that is given one of them, so they outlive it.
// Closing is part of the measured time and lets the next iteration open afresh.
void BM_OpenDataSets(benchmark::State& state) {
    Farm& f = TheFarm();
    TEvNormModules norms(f.norm, f.session);
    TdmUdskrifterStaldOgMark e(f.property, f.norm, f.session, norms.dmNormerHusdyr);
    for (auto _ : state) {
        e.OpenDataSets();
        benchmark::DoNotOptimize(e.cdsBesaetningsdata.RecordCount());
        e.CloseDataSets();
    }
}
BENCHMARK(BM_OpenDataSets)->Unit(benchmark::kMillisecond);

using TFigure = int32_t (TdmUdskrifterStaldOgMark::*)(int);

void BM_EveryFigureOfAReport(benchmark::State& state) {
    Farm& f = TheFarm();
    TEvNormModules norms(f.norm, f.session);
    TdmUdskrifterStaldOgMark e(f.property, f.norm, f.session, norms.dmNormerHusdyr);
    e.OpenDataSets();
    for (auto _ : state) {
        int64_t sum = 0;
        for (uint8_t n = 0; n < 7; ++n) {
            // The figure calls take only a column number, so the nutrient has to be set before
            // them.
            e.SetNaeringsstof(n);
            for (int row = 1; row <= 3; ++row) {
                for (TFigure fig :
                     {&TdmUdskrifterStaldOgMark::HusdyrgoedningAbDyr,
                      &TdmUdskrifterStaldOgMark::HusdyrgoedningAbLager,
                      &TdmUdskrifterStaldOgMark::HusdyrgoedningUdbragt,
                      &TdmUdskrifterStaldOgMark::TilfoertMarkenIalt,
                      &TdmUdskrifterStaldOgMark::AfgroederProduceret, &TdmUdskrifterStaldOgMark::Overskud}) {
                    sum += (e.*fig)(row);
                }
                // These two return double and so do not fit the TFigure list; the truncated sum
                // only keeps the calls from being optimised away.
                sum += int64_t(e.OverskudPrHa(row) + e.NaeringsstofeffektivitetHusdyr(row));
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // Seven nutrients, three periods and eight figures (six in the list, two called directly) make
    // 168 items; a change to the list must change the 8.
    state.SetItemsProcessed(state.iterations() * 7 * 3 * 8);
}
BENCHMARK(BM_EveryFigureOfAReport)->Unit(benchmark::kMillisecond);

void BM_UtilisationRequirement(benchmark::State& state) {
    Farm& f = TheFarm();
    TEvNormModules norms(f.norm, f.session);
    TdmUdskrifterStaldOgMark e(f.property, f.norm, f.session, norms.dmNormerHusdyr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(e.UdnyttelseskravHusdyrgoedning(f.current));
    }
    // One N effect look-up per livestock line and per bought manure line.
    state.SetItemsProcessed(state.iterations() * (LivestockLines + ManureLines));
}
BENCHMARK(BM_UtilisationRequirement)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kv

// Stands outside the namespaces because it defines main, which must be global.
BENCHMARK_MAIN();
