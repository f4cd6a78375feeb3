// The printed accounts of a generated property: five periods of 200 fields, each period with
// 200 crop, nitrogen-fixation and treatment-index lines. (a) Every figure of the stable and
// field balance, seven nutrients by three period columns; (b) the whole job of every section
// into one PDF file, as the ordering dialog runs it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "evledger/balances/balance_factories.h"
#include "evledger/balances/dm_udskrifter_stald_og_mark.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/area_factories.h"
#include "evledger/registration/feed_area_factories.h"
#include "evledger/reports/dm_udskrifter.h"
#include "evledger/reports/report_production.h"
#include "evledger/reports/report_tree.h"
#include "evledger/schema/ev_schema.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/grundoplysninger.h"
#include "platform/dao/dao_query.h"
#include "platform/date_time.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr int Periods = 5;
constexpr int Fields = 200;

struct Farm {
    bench::BenchFolder folder{"kv_accounts_bench_"};
    TEvSession session;
    TEvApplication app;

    Farm() {
        const fs::path base = folder.File("base");
        fs::create_directories(base / "EvLedger" / "Data");
        fs::create_directories(base / "Normer" / "EvLedger");
        std::string error;
        if (!CreateEvDatabase(EvDatabase::Property, base / "EvLedger" / "Data" / "ev.mdb", error) ||
            !CreateEvDatabase(EvDatabase::Norm, base / "Normer" / "EvLedger" / "Ev_NORM.MDB", error)) {
            throw std::runtime_error(error);
        }
        EvMainSettings s;
        s.arbejdDir = (base / "Arbejd").string();
        s.normerDir = (base / "Normer").string();
        s.ejendomDir = (base / "Ejendom").string();
        s.intervalDir = (base / "Interval").string();
        s.moduleDir = (base / "EvLedger").string();
        s.memberNumber = "4711";
        s.copyBackDelay = std::chrono::milliseconds(0);
        auto main = std::make_unique<TdmEvMain>(s);
        if (!main->Ready()) {
            throw std::runtime_error(main->CreateError());
        }
        TdmEvMain& dm = *main;
        app.Adopt(EvSlot::dmEvMain, std::move(main));
        app.Adopt(EvSlot::dmGrundoplysninger, std::make_unique<TdmGrundoplysninger>(dm, session, &app));
        auto& base_ = *app.As<TdmGrundoplysninger>(EvSlot::dmGrundoplysninger);
        base_.ReadCurrentMember();
        auto normDb = [](TEvApplication& a) -> TDAODatabase& {
            return a.As<TdmEvMain>(EvSlot::dmEvMain)->dbEvNormer;
        };
        auto propertyDb = [](TEvApplication& a) -> TDAODatabase& {
            return a.As<TdmEvMain>(EvSlot::dmEvMain)->dbEvEjendom;
        };
        auto sessionOf = [this](TEvApplication&) -> TEvSession& { return session; };
        SetNormFactories(app, normDb, sessionOf);
        SetAreaFactories(app, propertyDb, sessionOf);
        SetFeedAreaFactories(app, propertyDb, sessionOf);
        SetBalanceFactories(app, propertyDb, normDb, sessionOf);
        app.SetFactory(EvSlot::dmUdskrifter, [this](TEvApplication& a) -> std::unique_ptr<TEvInstance> {
            auto reports = std::make_unique<TdmUdskrifter>(a);
            reports->Env.Session = &session;
            return reports;
        });
        app.CreateRest();
        base_.SetNormTexts(&NormModulesOf(app).dmNormerAndet.cdsNormTekster);
        Generate(dm.dbEvEjendom);
        session.MemberName = "Generet ejendom";
        session.Address1 = "Markvej 1";
        session.UserName = "Bench";
        session.MemberNumber = "4711";
        TReportJob& job = Reports().Env.Job;
        job.MemberId = session.CurrentMemberId;
        job.PeriodId = session.CurrentPeriodId;
        job.PeriodStart = session.CurrentPeriodStart;
        job.PeriodEnd = session.CurrentPeriodEnd;
    }

    void Generate(TDAODatabase& property) {
        property.StartTransaction();
        for (int year = 2000; year < 2000 + Periods; ++year) {
            TDAOQuery q;
            q.SetDatabase(&property);
            q.SetSQL("INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut) VALUES "
                     "(:m, :s, :e)");
            q.ParamByName("m").SetAsInteger(session.CurrentMemberId);
            q.ParamByName("s").SetAsDateTime(EncodeDate(year, 1, 1));
            q.ParamByName("e").SetAsDateTime(EncodeDate(year, 12, 31));
            q.ExecSQL();
            const int period = int(property.LastInsertId());
            const std::string p = std::to_string(period);
            property.Execute("INSERT INTO tbl_areal (f_are_per_id, f_are_dyrket_ha) VALUES (" + p + ", " +
                             std::to_string(Fields * 5) +
                             ");"
                             "INSERT INTO tbl_besaetning_kons (f_bek_per_id, f_bek_antal_de_ialt) VALUES (" +
                             p +
                             ", 300);"
                             "INSERT INTO tbl_koeb_beh_handelsg_kons (f_khk_per_id, f_khk_udbragt_mgd_kg_n) "
                             "VALUES (" +
                             p + ", 10000)");
            for (int field = 0; field < Fields; ++field) {
                const std::string crop = std::to_string(field % 20 + 1);
                property.Execute(
                    "INSERT INTO tbl_afgroeder (f_agr_per_id, f_agr_afg_id, f_agr_areal_ha, "
                    "f_agr_udbytte_kg_el_fe_pr_ha) VALUES (" +
                    p + ", " + crop +
                    ", 5, 6000);"
                    "INSERT INTO tbl_kvaelstoffiksering_detail (f_kvd_per_id, f_kvd_kva_id, f_kvd_antal_ha, "
                    "f_kvd_kloeverprocent_pct_af_ts) VALUES (" +
                    p + ", " + crop +
                    ", 5, 30);"
                    "INSERT INTO tbl_pesticider_beh_index_detail (f_pbd_per_id, f_pbd_afg_id, "
                    "f_pbd_areal_ha, "
                    "f_pbd_behindex_udkrudt, f_pbd_behindex_sygdom) VALUES (" +
                    p + ", " + crop + ", 5, 1.2, 0.8)");
            }
            session.CurrentPeriodId = period;
            session.CurrentPeriodStart = EncodeDate(year, 1, 1);
            session.CurrentPeriodEnd = EncodeDate(year, 12, 31);
        }
        property.Commit();
    }

    TdmUdskrifter& Reports() { return *app.As<TdmUdskrifter>(EvSlot::dmUdskrifter); }
};

Farm& TheFarm() {
    static Farm farm;
    return farm;
}

using TFigure = int32_t (TdmUdskrifterStaldOgMark::*)(int);

void BM_EveryBalanceFigure(benchmark::State& state) {
    Farm& f = TheFarm();
    auto* engine = f.app.As<TdmUdskrifterStaldOgMark>(EvSlot::dmUdskrifterStaldOgMark);
    if (!engine) {
        state.SkipWithError("the balance engine was not made");
        return;
    }
    engine->OpenDataSets();
    for (auto _ : state) {
        int64_t sum = 0;
        for (uint8_t n = 0; n < 7; ++n) {
            engine->SetNaeringsstof(n);
            for (int row = 1; row <= 3; ++row) {
                for (TFigure fig :
                     {&TdmUdskrifterStaldOgMark::HusdyrgoedningAbDyr,
                      &TdmUdskrifterStaldOgMark::HusdyrgoedningAbLager,
                      &TdmUdskrifterStaldOgMark::HusdyrgoedningUdbragt,
                      &TdmUdskrifterStaldOgMark::TilfoertMarkenIalt,
                      &TdmUdskrifterStaldOgMark::AfgroederProduceret, &TdmUdskrifterStaldOgMark::Overskud}) {
                    sum += (engine->*fig)(row);
                }
                sum += int64_t(engine->OverskudPrHa(row) + engine->NaeringsstofeffektivitetHusdyr(row));
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    engine->CloseDataSets();
    state.SetItemsProcessed(state.iterations() * 7 * 3);
}
BENCHMARK(BM_EveryBalanceFigure)->Unit(benchmark::kMillisecond);

void BM_WholeJobToPdf(benchmark::State& state) {
    Farm& f = TheFarm();
    TReportTreeState tree{};
    for (const TReportNode& node : ReportNodes()) {
        tree[static_cast<std::size_t>(node.Index)].Image =
            node.Index == 7 || node.Index == 15 ? imgChosenGroup : imgChosen;
    }
    TReportProduction job;
    job.PreviousPeriods = 2;
    std::string error;
    job.ShowError = [&error](const std::string& text) { error = text; };
    const std::string pdf = f.folder.File("regnskab.pdf").string();
    int pages = 0;
    for (auto _ : state) {
        TPdfReportOutput output(pdf, "Evledger");
        if (!job.Produce(f.Reports(), tree, output)) {
            state.SkipWithError(error.c_str());
            return;
        }
        pages = f.Reports().Env.Job.TotalPages;
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_WholeJobToPdf)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
