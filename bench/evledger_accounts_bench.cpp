// The environmental accounts of a large generated property: five yearly periods of 200 fields (a
// crop line, an N-fixation line and a treatment-index line per field and period), a herd of 40
// lines, and every period total filled, on fresh template databases opened as the program opens
// them; each benchmark also runs on a property ten times that size (2 000 fields, 400 lines).
// (a) every figure of the stable and field balance, seven nutrients by three period columns,
// through the balance engine; (b) the whole print job of every section into one PDF file; (c) that
// job by turns with the rendering alone of its prepared pages to a PDF file, as repeated jobs and
// as jobs each the first after a user's edit.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "datalayer/general/missing_values.h"
#include "evledger/balances/balance_factories.h"
#include "evledger/balances/dm_udskrifter_stald_og_mark.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/area_factories.h"
#include "evledger/registration/area_totals.h"
#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/feed_area_factories.h"
#include "evledger/reports/dm_udskrifter.h"
#include "evledger/reports/report_production.h"
#include "evledger/reports/report_tree.h"
#include "evledger/schema/ev_schema.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_instances.h"
#include "evledger/shell/ev_session.h"
#include "evledger/shell/grundoplysninger.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"
#include "platform/report/report_output.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

constexpr int Periods = 5;
constexpr int Fields = 200;        // of the property at size 1
constexpr int LivestockLines = 40; // of the property at size 1
constexpr int Sizes[] = {1, 10};   // the properties the benchmarks run on
constexpr int OtherLines = 10;     // lines a period of every other area
constexpr int NormIds = 20;        // norm rows 1..20 of each norm table the lines refer to

// A value of a column that depends only on where it is, so every run generates the same farm.
uint32_t Spread(const std::string& table, const std::string& column, int seed) {
    uint32_t h = 2166136261u;
    for (const std::string* s : {&table, &column}) {
        for (unsigned char c : *s) {
            h = (h ^ c) * 16777619u;
        }
    }
    return (h ^ static_cast<uint32_t>(seed) * 2654435761u) * 16777619u;
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

Variant Generated(const std::string& table, const EvColumn& column, int seed) {
    const uint32_t h = Spread(table, column.Name, seed) >> 4;
    const std::string& name = column.Name;
    if (column.Key || column.Type == EvColumnType::Counter) {
        return Variant();
    }
    if (EndsWith(name, "_id")) {
        return Variant::Int(1 + h % NormIds);
    }
    if (name.find("pct") != std::string::npos || name.find("procent") != std::string::npos) {
        return Variant::Int(h % 100);
    }
    switch (column.Type) {
    case EvColumnType::Integer:
        return Variant::Int(1 + h % 500);
    case EvColumnType::Smallint:
        return Variant::Int(1 + h % 100);
    case EvColumnType::Byte:
        return Variant::Int(h % 100);
    case EvColumnType::Double:
        return Variant::Float(static_cast<double>(h % 1000) / 100.0);
    case EvColumnType::Boolean:
        return Variant::Bool(h % 2 == 1);
    case EvColumnType::Text:
        return Variant::Text("Tekst " + std::to_string(h % 1000) + " æøå");
    case EvColumnType::Counter:
    case EvColumnType::DateTime:
    case EvColumnType::Memo:
        break;
    }
    return Variant();
}

// Writes a row of a table of the schema: the given values, and a generated one in every other
// column but the counter key, dates and memos.
class RowWriter {
public:
    RowWriter(TDAODatabase& db, EvDatabase kind) : db_(db), schema_(EvDatabaseSchema(kind)) {}

    void Write(const std::string& tableName, const std::map<std::string, Variant>& fixed, int seed) {
        const EvTable* table = schema_.FindTable(tableName);
        if (!table) {
            throw std::runtime_error("no table " + tableName);
        }
        std::string columns, marks;
        std::vector<Variant> values;
        for (const EvColumn& column : table->Columns) {
            const auto it = fixed.find(column.Name);
            Variant value = it != fixed.end() ? it->second : Generated(table->Name, column, seed);
            if (value.IsNull()) {
                continue;
            }
            columns += (columns.empty() ? "" : ", ") + column.Name;
            values.push_back(std::move(value));
            marks += (marks.empty() ? ":p" : ", :p") + std::to_string(values.size());
        }
        TDAOQuery q;
        q.SetDatabase(&db_);
        q.SetSQL("INSERT INTO " + table->Name + " (" + columns + ") VALUES (" + marks + ")");
        for (std::size_t i = 0; i < values.size(); ++i) {
            q.ParamByName("p" + std::to_string(i + 1)).Value = values[i];
        }
        q.ExecSQL();
    }
    const EvSchema& Schema() const { return schema_; }

private:
    TDAODatabase& db_;
    const EvSchema& schema_;
};

// A table of one row a period: the totals, and the rows that a page of its own keeps per period.
bool PeriodRowTable(const std::string& name) {
    return EndsWith(name, "_kons") || name == "tbl_areal" || name == "tbl_vandet_areal" ||
           name == "tbl_husdyr" || name == "tbl_deposition" || name == "tbl_ammoniak_halm" ||
           name == "tbl_reftal_oevrige_ns_detail";
}

// The hectares of a field: 2 to 10.
double FieldArea(int field) {
    return 2.0 + field % 17 * 0.5;
}

// The period column of a table of period rows ("f_vak_per_id"), empty when it has none.
std::string PeriodColumn(const EvTable& table) {
    for (const EvColumn& column : table.Columns) {
        if (EndsWith(column.Name, "_per_id")) {
            return column.Name;
        }
    }
    return {};
}

// The property, opened as the program opens it, with the report module, the norm modules, the
// registration areas and the balance engine in their slots.
struct Farm {
    int fields, livestockLines;
    bench::BenchFolder folder;
    TEvSession session;
    TEvApplication app;
    std::vector<std::string> messages;
    int firstPeriod = 0, current = 0;

    TdmEvMain& dm() { return *app.As<TdmEvMain>(EvSlot::dmEvMain); }
    TdmUdskrifterStaldOgMark& engine() {
        return *app.As<TdmUdskrifterStaldOgMark>(EvSlot::dmUdskrifterStaldOgMark);
    }

    explicit Farm(int size)
        : fields(Fields * size), livestockLines(LivestockLines * size),
          folder("kv_evledger_accounts_bench_x" + std::to_string(size) + "_") {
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
        app.Adopt(EvSlot::dmEvMain, std::move(main));
        session.Dialogs.Error = [this](const std::string& t) { messages.push_back("fejl: " + t); };
        session.Dialogs.Information = [this](const std::string& t) { messages.push_back("info: " + t); };
        app.Adopt(EvSlot::dmGrundoplysninger, std::make_unique<TdmGrundoplysninger>(dm(), session, &app));
        grund().ReadCurrentMember();
        Generate();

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
        app.SetFactory(EvSlot::dmUdskrifter, [](TEvApplication& a) -> std::unique_ptr<TEvInstance> {
            return std::make_unique<TdmUdskrifter>(a);
        });
        app.onError = [this](const std::string& t) { messages.push_back("oprettelse: " + t); };
        app.CreateRest();
        grund().SetNormTexts(&NormModulesOf(app).dmNormerAndet.cdsNormTekster);
        RecomputeTotals();
        if (!messages.empty()) {
            throw std::runtime_error("the farm was not made: " + messages.front());
        }
        if (!app.As<TdmUdskrifterStaldOgMark>(EvSlot::dmUdskrifterStaldOgMark)) {
            throw std::runtime_error("the balance engine was not made");
        }
        TReportEnvironment& env = udskrifter().Env;
        env.Session = &session;
        env.Format = DanishFormatSettings();
        env.Job.MemberId = session.CurrentMemberId;
        env.Job.PeriodId = session.CurrentPeriodId;
        env.Job.PeriodStart = session.CurrentPeriodStart;
        env.Job.PeriodEnd = session.CurrentPeriodEnd;
        session.UserName = "Åse Ærø";
        session.MemberNumber = "4711";
        session.MemberName = "Søren Østergård";
        session.Address1 = "Ågade 1";
        session.PostCode = 8000;
        session.City = "Aarhus C";
    }
    TdmUdskrifter& udskrifter() {
        TdmUdskrifter* reports = app.As<TdmUdskrifter>(EvSlot::dmUdskrifter);
        if (!reports) {
            throw std::runtime_error("the report module was not made");
        }
        return *reports;
    }
    TdmGrundoplysninger& grund() { return *app.As<TdmGrundoplysninger>(EvSlot::dmGrundoplysninger); }

    // Each period's totals as the areas compute them from its lines, newest last, as after an
    // import; the generated totals stay where no area computes them.
    void RecomputeTotals() {
        for (int i = 0; i < Periods; ++i) {
            session.CurrentPeriodId = firstPeriod + i;
            session.CurrentPeriodStart = EncodeDate(2000 + i, 1, 1);
            session.CurrentPeriodEnd = EncodeDate(2000 + i, 12, 31);
            if (!RecomputeAreaTotals(app, session.Dialogs)) {
                throw std::runtime_error(messages.empty() ? "totals not computed" : messages.back());
            }
        }
    }

    void Generate() {
        TDAODatabase& property = dm().dbEvEjendom;
        TDAODatabase& norm = dm().dbEvNormer;
        RowWriter rows(property, EvDatabase::Property);
        RowWriter norms(norm, EvDatabase::Norm);

        norm.StartTransaction();
        const Variant from = Variant::Date(EncodeDate(2000, 1, 1));
        for (const char* table : {"tbl_norm_husdyrart", "tbl_norm_staldsystem", "tbl_norm_afgroeder",
                                  "tbl_norm_kvaelstoffiks_afgr", "tbl_norm_organisk_goedntype"}) {
            const EvTable& t = *norms.Schema().FindTable(table);
            const std::string tag =
                t.Columns.front().Name.substr(0, t.Columns.front().Name.size() - 3); // "f_hsa"
            for (int id = 1; id <= NormIds; ++id) {
                norms.Write(table,
                            {{tag + "_id", Variant::Int(id)},
                             {tag + "_startdato", from},
                             {tag + "_niv_id", Variant::Int(1)}},
                            id);
            }
        }
        norm.Commit();

        property.StartTransaction();
        const int member = session.CurrentMemberId;
        for (int year = 2000; year < 2000 + Periods; ++year) {
            TDAOQuery q;
            q.SetDatabase(&property);
            q.SetSQL("INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut, "
                     "f_per_bem_ns_staldmark_n_indl, f_per_bem_arealprod_afgroeder) VALUES (:m, :s, :e, :t1, "
                     ":t2)");
            q.ParamByName("m").SetAsInteger(member);
            q.ParamByName("s").SetAsDateTime(EncodeDate(year, 1, 1));
            q.ParamByName("e").SetAsDateTime(EncodeDate(year, 12, 31));
            q.ParamByName("t1").Value = Variant::Text("Kvælstofbalancen for " + std::to_string(year) + ".");
            q.ParamByName("t2").Value = Variant::Text("Sædskiftet på de " + std::to_string(fields) +
                                                      " marker blev holdt som året før.");
            q.ExecSQL();
            current = static_cast<int>(property.LastInsertId());
            firstPeriod = firstPeriod == 0 ? current : firstPeriod;
            const Variant period = Variant::Int(current);

            // The period's totals: one row of each table of period rows, the fields' area in tbl_areal.
            double area = 0;
            for (int field = 1; field <= fields; ++field) {
                area += FieldArea(field);
            }
            for (const EvTable& table : rows.Schema().Tables) {
                const std::string per = PeriodColumn(table);
                if (table.Name == "tbl_areal") {
                    rows.Write(table.Name,
                               {{per, period},
                                {"f_are_dyrket_ha", Variant::Float(area)},
                                {"f_are_samlet_ha", Variant::Float(area + 20)},
                                {"f_are_harmoniareal", Variant::Float(area)}},
                               current);
                } else if (PeriodRowTable(table.Name) && !per.empty()) {
                    rows.Write(table.Name, {{per, period}}, current);
                }
            }
            for (int field = 1; field <= fields; ++field) {
                const int seed = current * 10000 + field;
                const Variant normId = Variant::Int(1 + field % NormIds);
                rows.Write("tbl_afgroeder",
                           {{"f_agr_per_id", period},
                            {"f_agr_afg_id", normId},
                            {"f_agr_areal_ha", Variant::Float(FieldArea(field))},
                            {"f_agr_udbytte_kg_el_fe_pr_ha", Variant::Float(4000 + field % 5 * 500)}},
                           seed);
                rows.Write("tbl_kvaelstoffiksering_detail",
                           {{"f_kvd_per_id", period},
                            {"f_kvd_kva_id", normId},
                            {"f_kvd_antal_ha", Variant::Float(FieldArea(field))},
                            {"f_kvd_kloeverprocent_pct_af_ts", Variant::Int(20 + field % 3 * 10)}},
                           seed);
                rows.Write("tbl_pesticider_beh_index_detail",
                           {{"f_pbd_per_id", period},
                            {"f_pbd_afg_id", normId},
                            {"f_pbd_sort", Variant::Text("Mark " + std::to_string(field))},
                            {"f_pbd_areal_ha", Variant::Float(FieldArea(field))},
                            {"f_pbd_behindex_udkrudt", Variant::Float(1.2)},
                            {"f_pbd_behindex_sygdom", Variant::Float(0.8)}},
                           seed);
            }
            for (int line = 1; line <= livestockLines; ++line) {
                rows.Write("tbl_besaetning_detail", {{"f_bed_per_id", period}}, current * 1000 + line);
            }
            // A few lines in every other area, so that each has totals to compute.
            for (const EvTable& table : rows.Schema().Tables) {
                const std::string per = PeriodColumn(table);
                const bool lines =
                    EndsWith(table.Name, "_detail") && !per.empty() && !PeriodRowTable(table.Name) &&
                    table.Name != "tbl_kvaelstoffiksering_detail" &&
                    table.Name != "tbl_pesticider_beh_index_detail" && table.Name != "tbl_besaetning_detail";
                for (int line = 1; lines && line <= OtherLines; ++line) {
                    rows.Write(table.Name, {{per, period}}, current * 1000 + line);
                }
            }
        }
        property.Commit();
        session.CurrentPeriodId = current;
        session.CurrentPeriodStart = EncodeDate(2000 + Periods - 1, 1, 1);
        session.CurrentPeriodEnd = EncodeDate(2000 + Periods - 1, 12, 31);
    }
};

// The property of the benchmark's size (its argument), made at its first use.
Farm& TheFarm(const benchmark::State& state) {
    static std::map<int, std::unique_ptr<Farm>> farms;
    std::unique_ptr<Farm>& farm = farms[static_cast<int>(state.range(0))];
    if (!farm) {
        farm = std::make_unique<Farm>(static_cast<int>(state.range(0)));
    }
    return *farm;
}

// A step's name at a size ("job x10"), kept for the timers and the summary.
const char* StepName(const std::string& step, int size) {
    static std::map<std::string, std::string> names;
    const std::string name = step + " x" + std::to_string(size);
    return names.emplace(name, name).first->second.c_str();
}
const char* StepName(const std::string& step, const benchmark::State& state) {
    return StepName(step, static_cast<int>(state.range(0)));
}

void AtEverySize(benchmark::internal::Benchmark* b) {
    for (int size : Sizes) {
        b->Arg(size);
    }
}

using TKgFigure = int32_t (TdmUdskrifterStaldOgMark::*)(int);
using TRealFigure = double (TdmUdskrifterStaldOgMark::*)(int);
using E = TdmUdskrifterStaldOgMark;

const TKgFigure kKgFigures[] = {
    &E::AegSolgt,
    &E::DyrIndkoebt,
    &E::DyrSolgt,
    &E::FoderOpfodret,
    &E::FoderOpfodretIalt,
    &E::HusdyrgoedningAbDyr,
    &E::HusdyrgoedningIndkoebt,
    &E::HusdyrgoedningBehStart,
    &E::HusdyrgoedningSolgt,
    &E::HusdyrgoedningBehSlut,
    &E::HusdyrgoedningUdbragtRegistreret,
    &E::HusdyrgoedningUdbragt,
    &E::MaelkSolgt,
    &E::Stroelse,
    &E::AmmoniakTab,
    &E::HusdyrgoedningAfsatUnderGraesning,
    &E::StaldOgLagertab,
    &E::HusdyrgoedningAbLager,
    &E::HusdyrgoedningAbLagerPrDE,
    &E::HandelsGoedning,
    &E::AndenOrganiskGoedningUdbragt,
    &E::Udsaed,
    &E::Kvaelstoffiksering,
    &E::Deposition,
    &E::Markvanding,
    &E::TilfoertMarkenIalt,
    &E::AfgroederProduceret,
    &E::Overskud,
    &E::AfgroederBeholdningStart,
    &E::AfgroederBeholdningSlut,
    &E::AfgroederSolgt,
    &E::GrovfoderBeholdningStart,
    &E::GrovfoderBeholdningSlut,
    &E::GrovfoderSolgt,
    &E::IndkoebtGrovfoderOpfodret,
    &E::IndkoebtFoderHalmOpfodret,
    &E::AmmoniakbehandletHalm,
};
const TRealFigure kRealFigures[] = {
    &E::AntalDE,    &E::HusdyrgoedningAbDyrPrDE,        &E::DyrketAreal, &E::OverskudPrHa,
    &E::ReftalPrHa, &E::NaeringsstofeffektivitetHusdyr, &E::ReftalPrDE,  &E::ReftalStaldPrDE,
};
// The pages of the whole job at each size.
std::map<int, int>& JobPages() {
    static std::map<int, int> pages;
    return pages;
}

constexpr int kFiguresPerColumn = std::size(kKgFigures) + std::size(kRealFigures);

// (a): the engine's datasets opened for the current period, every figure of the seven nutrients
// in the three period columns, the datasets closed again: what the seven stable and field
// sections of a job read.
void BM_EveryBalanceFigure(benchmark::State& state) {
    Farm& f = TheFarm(state);
    TdmUdskrifterStaldOgMark& e = f.engine();
    int present = 0;
    for (auto _ : state) {
        bench::BestTimer timer(StepName("balances", state));
        present = 0;
        e.OpenDataSets();
        for (uint8_t n = 0; n < 7; ++n) {
            e.SetNaeringsstof(n);
            for (int column = 1; column <= 3; ++column) {
                for (TKgFigure figure : kKgFigures) {
                    present += (e.*figure)(column) != MissingInt ? 1 : 0;
                }
                for (TRealFigure figure : kRealFigures) {
                    present += IsMissingFloat((e.*figure)(column)) ? 0 : 1;
                }
            }
        }
        e.CloseDataSets();
    }
    if (present == 0) {
        state.SkipWithError("every balance figure is missing: the generated farm is not read");
    }
    state.counters["figures"] = 7.0 * 3 * kFiguresPerColumn;
    state.counters["present"] = present;
    state.SetItemsProcessed(state.iterations() * 7 * 3 * kFiguresPerColumn);
}
BENCHMARK(BM_EveryBalanceFigure)->Apply(AtEverySize)->Unit(benchmark::kMillisecond);

// Every section of the tree chosen, its two groups switched on.
TReportTreeState EverySection() {
    TReportTreeState tree{};
    for (const TReportNode& node : ReportNodes()) {
        tree[node.Index].Image = node.Index == 7 || node.Index == 15 ? imgChosenGroup : imgChosen;
    }
    return tree;
}

// The current period and the two before it, one copy; an error box's text goes to error.
TReportProduction ThreePeriodsOneCopy(std::string& error) {
    TReportProduction job;
    job.PreviousPeriods = 2;
    job.Copies = 1;
    job.ShowError = [&error](const std::string& text) { error = text; };
    return job;
}

// (b): every section of the tree chosen, the current period and the two before it, one copy, into
// one PDF file, as "&Udskriv" to "PDF-fil" runs it: the preparation pass that counts the pages,
// the output pass and the file written.
void BM_WholeJobToPdf(benchmark::State& state) {
    Farm& f = TheFarm(state);
    TReportTreeState tree = EverySection();
    std::string error;
    const TReportProduction job = ThreePeriodsOneCopy(error);
    const fs::path pdf = f.folder.File("regnskab.pdf");
    for (auto _ : state) {
        bench::BestTimer timer(StepName("job", state));
        TPdfReportOutput output(pdf.string(), "Evledger");
        if (!job.Produce(f.udskrifter(), tree, output)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    if (error.empty() && !f.messages.empty()) {
        // A box the sections raised along the way (a dataset that would not open).
        error = f.messages.front();
        state.SkipWithError(error.c_str());
    }
    if (error.empty()) {
        int sections = 0;
        for (const TReportNodeState& node : tree) {
            sections += node.Data != nullptr ? 1 : 0;
        }
        state.counters["sections"] = sections;
        state.counters["pages"] = f.udskrifter().Env.Job.TotalPages;
        state.counters["pdf_kb"] = static_cast<double>(fs::file_size(pdf)) / 1024.0;
        JobPages()[static_cast<int>(state.range(0))] = f.udskrifter().Env.Job.TotalPages;
    }
}
BENCHMARK(BM_WholeJobToPdf)->Apply(AtEverySize)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int Rounds = 9;

// A user's edit before a print: the yield of the current period's first crop line changed on the
// area page's dataset and stored as the page stores it, back to what it was on every other call.
void EditACropLine(Farm& f) {
    auto* area = f.app.As<TdmArealOgProduktion>(EvSlot::dmArealOgProduktion);
    if (!area) {
        throw std::runtime_error("the area and production module was not made");
    }
    static bool changed = false;
    TClientDataSet& crops = area->cdsAfgroeder;
    crops.Open();
    crops.First();
    TField& yield = crops.FieldByName("f_agr_udbytte_kg_el_fe_pr_ha");
    crops.Edit();
    yield.SetAsFloat(yield.AsFloat() + (changed ? -500 : 500));
    crops.Post();
    crops.Close();
    changed = !changed;
}

// (c): the job of (b) and the rendering of the pages it prepared, by turns nine rounds each: what
// the job costs beyond drawing its pages. beforeJob runs untimed before each round's job.
void JobAgainstItsRendering(benchmark::State& state, const std::string& step,
                            const std::function<void(Farm&)>& beforeJob) {
    Farm& f = TheFarm(state);
    const char* rendering = StepName("rendering", state);
    const char* whole = StepName(step, state);
    TReportTreeState tree = EverySection();
    std::string error;
    const TReportProduction job = ThreePeriodsOneCopy(error);
    const fs::path pdf = f.folder.File("regnskab.pdf");
    const fs::path rendered = f.folder.File("sider.pdf");
    for (auto _ : state) {
        report::PreparedReport pages;
        {
            TPdfReportOutput output(pdf.string(), "Evledger");
            if (!job.Produce(f.udskrifter(), tree, output)) {
                state.SkipWithError(error.c_str());
                return;
            }
            pages = output.Pages();
        }
        bench::Interleave(
            Rounds,
            [&] {
                bench::BestTimer timer(rendering);
                report::WritePdf(pages, rendered, 1, "Evledger");
            },
            [&] {
                if (beforeJob) {
                    beforeJob(f);
                }
                bench::BestTimer timer(whole);
                TPdfReportOutput output(pdf.string(), "Evledger");
                if (!job.Produce(f.udskrifter(), tree, output)) {
                    state.SkipWithError(error.c_str());
                }
            },
            {{whole, rendering}});
        state.counters["pages"] = static_cast<double>(pages.pages.size());
    }
    if (!f.messages.empty()) {
        state.SkipWithError(f.messages.front().c_str());
    }
}

// Repeated jobs, nothing written between them.
void BM_JobAgainstItsRendering(benchmark::State& state) {
    JobAgainstItsRendering(state, "job 2", nullptr);
}
BENCHMARK(BM_JobAgainstItsRendering)->Apply(AtEverySize)->Unit(benchmark::kMillisecond)->Iterations(1);

// Each job the first after a write: a crop line edited before every round.
void BM_JobAgainstItsRenderingAfterAWrite(benchmark::State& state) {
    JobAgainstItsRendering(state, "job after a write", EditACropLine);
}
BENCHMARK(BM_JobAgainstItsRenderingAfterAWrite)
    ->Apply(AtEverySize)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The lowest and the highest of the rounds' ratios of a step.
std::pair<double, double> RatioSpread(const std::string& name) {
    const std::vector<double>& ratios = bench::RoundRatios()[name];
    if (ratios.empty()) {
        return {0, 0};
    }
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    return {*low, *high};
}

// The summary of each step at each size, and how each grows from the smallest property to the
// largest in processor time.
void PrintSummary() {
    const auto& best = bench::BestTimes();
    const auto& cpu = bench::BestCpuTimes();
    auto has = [&](const char* name) { return best.count(name) > 0; };
    for (int size : Sizes) {
        const std::string at = " (" + std::to_string(Fields * size) + " fields, " +
                               std::to_string(LivestockLines * size) + " livestock lines)";
        if (const char* name = StepName("balances", size); has(name)) {
            std::printf(
                "best%s: every balance figure (7 nutrients x 3 columns, %d figures each) %.2f ms (CPU "
                "%.2f ms)\n",
                at.c_str(), kFiguresPerColumn, best.at(name) * 1e3, cpu.at(name) * 1e3);
        }
        if (const char* name = StepName("job", size); has(name)) {
            std::printf("best%s: whole job to PDF (%d pages) %.1f ms (CPU %.1f ms)\n", at.c_str(),
                        JobPages()[size], best.at(name) * 1e3, cpu.at(name) * 1e3);
        }
        const char* rendering = StepName("rendering", size);
        if (has(rendering)) {
            std::printf("best%s: rendering of the prepared pages to PDF %.1f ms (CPU %.1f ms)\n", at.c_str(),
                        best.at(rendering) * 1e3, cpu.at(rendering) * 1e3);
        }
        for (const char* step : {"job 2", "job after a write"}) {
            const char* whole = StepName(step, size);
            if (has(rendering) && has(whole)) {
                const auto [low, high] = RatioSpread(whole);
                std::printf("best%s: %s %.1f ms (CPU %.1f ms)   ratio job/rendering %.2f (median of %d "
                            "rounds, %.2f-%.2f)\n",
                            at.c_str(), step, best.at(whole) * 1e3, cpu.at(whole) * 1e3,
                            bench::MedianRatio(whole), Rounds, low, high);
            }
        }
    }
    const int largest = Sizes[std::size(Sizes) - 1];
    for (const char* step : {"balances", "job", "rendering", "job 2", "job after a write"}) {
        const char* small = StepName(step, Sizes[0]);
        const char* large = StepName(step, largest);
        if (has(small) && has(large) && cpu.at(small) > 0) {
            std::printf("growth x%d: %s %.1f times (CPU)\n", largest, step, cpu.at(large) / cpu.at(small));
        }
    }
}

} // namespace
} // namespace kv

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_FONT_DPI", "96", 1);
    QGuiApplication gui(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    kv::PrintSummary();
    benchmark::Shutdown();
    return 0;
}
