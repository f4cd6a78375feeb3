// The demo farm's property database, every figure typed as a line of its registration area, the
// stocks carried over as the program carries them and the totals as opening the pages stores them.
#include "evledger/demo/demo_property.h"

#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "evledger/balances/balance_factories.h"
#include "evledger/demo/worked_example.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/area_factories.h"
#include "evledger/registration/dm_affald.h"
#include "evledger/registration/dm_areal_og_produktion.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/registration/dm_deposition_vanding.h"
#include "evledger/registration/dm_energi_el.h"
#include "evledger/registration/dm_energi_fossil.h"
#include "evledger/registration/dm_foder_opfodret.h"
#include "evledger/registration/dm_grovfoder_opfodret.h"
#include "evledger/registration/dm_koeb_af_dyr.h"
#include "evledger/registration/dm_koeb_af_grovfoder.h"
#include "evledger/registration/dm_koeb_beholdning_foder_halm.h"
#include "evledger/registration/dm_koeb_beholdning_handels_goedning.h"
#include "evledger/registration/dm_koeb_beholdning_udsaed.h"
#include "evledger/registration/dm_koeb_kvaelstoffiksering.h"
#include "evledger/registration/dm_koeb_organisk_goedning.h"
#include "evledger/registration/dm_pesticider_behandlingsindex.h"
#include "evledger/registration/dm_salg_beholdning_afgroeder.h"
#include "evledger/registration/dm_salg_beholdning_grovfoder.h"
#include "evledger/registration/dm_salg_beholdning_organisk_goedning.h"
#include "evledger/registration/dm_salg_dyr.h"
#include "evledger/registration/dm_salg_maelk.h"
#include "evledger/registration/dm_stroeelse.h"
#include "evledger/registration/dm_vand_stald_mark.h"
#include "evledger/registration/feed_area_factories.h"
#include "evledger/schema/ev_schema.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/date_time.h"

namespace kv {

namespace {

namespace fs = std::filesystem;

// The demo norm set's rows the lines name.
constexpr int DairyCows = 1;    // 0,85 animals to one DE
constexpr int Heifers = 3;      // 2,5 animals to one DE
constexpr int CubicleSlats = 1; // stable system
constexpr int CowsMilk = 1;
constexpr int Nitrate = 1;   // calcium ammonium nitrate, 27 % N
constexpr int Npk = 2;       // NPK 21-3-10
constexpr int WheatSeed = 1; // 85 % dry matter, 19 g N per kg of it
constexpr int Straw = 1;     // 85 % dry matter, 30 g protein per kg of it
constexpr int Diesel = 1;
constexpr int HeifersBought = 3; // 2,5 % N in live weight
constexpr int Barley = 1;        // feed: 87 % dry matter, 120 g protein per kg of it
constexpr int SoyMeal = 2;       // 88 %, 510 g
constexpr int CloverSilage = 3;  // 1,25 kg dry matter per FE, 160 g protein per kg of it
constexpr int AnimalsSold = 4;   // 2,5 % N in live weight
constexpr int CloverGrass = 1;   // 100 kg N fixed per ha
constexpr int CattleSlurry = 1;  // 5 kg N per tonne
constexpr int WheatGrain = 1;    // 85 % dry matter, 120 g protein per kg of it
constexpr int WinterWheat = 1;
constexpr int SpringBarley = 2;
// Waste texts: waste oil and plastic film, their storage and disposal; litres and kg.
constexpr int WasteOil = 10, Film = 11, SealedTank = 20, Skip = 21, MunicipalSite = 30, Burning = 31;
constexpr int Litres = 5, Kilograms = 1;

void Exec(TDAODatabase& db, const std::string& sql, const std::vector<Variant>& args) {
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    for (std::size_t i = 0; i < args.size(); ++i) {
        q.ParamByName("p" + std::to_string(i + 1)).Value = args[i];
    }
    q.ExecSQL();
}

int AddPeriod(TDAODatabase& db, int year, int previous) {
    Exec(db,
         "INSERT INTO tbl_periode (f_per_med_id, f_per_periode_start, f_per_periode_slut, "
         "f_per_forrige_sammenh_periode, f_per_ny) VALUES (1, :p1, :p2, :p3, 0)",
         {Variant::Date(EncodeDate(year, 1, 1)), Variant::Date(EncodeDate(year, 12, 31)),
          Variant::Int(previous)});
    return int(db.LastInsertId());
}

void UsePeriod(TEvSession& session, int id, int year) {
    session.CurrentPeriodId = id;
    session.CurrentPeriodStart = EncodeDate(year, 1, 1);
    session.CurrentPeriodEnd = EncodeDate(year, 12, 31);
}

Variant I(int64_t v) {
    return Variant::Int(v);
}

// The list a key is chosen from is open when the user chooses, as the page's drop-down opens it:
// the areas copy the chosen norm row's values from it.
void OpenListOf(TClientDataSet& rows, const std::string& keyField) {
    for (int i = 0; i < rows.FieldCount(); ++i) {
        TField& f = rows.Fields(i);
        if (f.LookupDataSet && f.KeyFields == keyField && !f.LookupDataSet->Active()) {
            f.LookupDataSet->Open();
        }
    }
}

// Rows of a dataset, each field set in its order as the user types it and stored as the row is
// posted; totals, when given, is open meanwhile as on the page.
void Store(TClientDataSet& rows, const std::vector<TValues>& values, TClientDataSet* totals = nullptr) {
    rows.Open();
    if (totals) {
        totals->Open();
    }
    for (const TValues& row : values) {
        rows.Append();
        for (const auto& [field, value] : row) {
            OpenListOf(rows, field);
            rows.FieldByName(field).SetValue(value);
        }
        rows.Post();
    }
    if (totals) {
        totals->Close();
    }
    rows.Close();
}

// Lines of an area, stored with the period's totals.
void WriteLines(TRegistrationArea& area, const std::vector<TValues>& lines) {
    Store(area.Detail.cds, lines, &area.Kons.cds);
}

// The program's instances on the demo's two databases: the norm modules, the registration areas
// and the balances, made and wired by the program's own factories.
struct TDemoProgram {
    TDemoProgram(TDAODatabase& property, TDAODatabase& norms, TEvSession& session) {
        auto normDb = [&norms](TEvApplication&) -> TDAODatabase& { return norms; };
        auto propertyDb = [&property](TEvApplication&) -> TDAODatabase& { return property; };
        auto sessionOf = [&session](TEvApplication&) -> TEvSession& { return session; };
        SetNormFactories(app, normDb, sessionOf);
        SetAreaFactories(app, propertyDb, sessionOf);
        SetFeedAreaFactories(app, propertyDb, sessionOf);
        SetBalanceFactories(app, propertyDb, normDb, sessionOf);
        std::string failure;
        app.onError = [&failure](const std::string& text) { failure = text; };
        app.CreateRest();
        if (!failure.empty()) {
            throw std::runtime_error(failure);
        }
    }
    template <class T> T& Area(EvSlot slot) {
        T* area = app.As<T>(slot);
        if (!area) {
            throw std::runtime_error(std::string(EvSlotName(slot)) + " mangler");
        }
        return *area;
    }
    TEvApplication app;
};

// The areas a period's lines go through.
struct TDemoAreas {
    explicit TDemoAreas(TDemoProgram& p)
        : herd(p.Area<TdmBesaetning>(EvSlot::dmBesaetning)), milk(p.Area<TdmSalgMaelk>(EvSlot::dmSalgMaelk)),
          fertiliser(p.Area<TdmKoebBeholdningHandelsGoedning>(EvSlot::dmKoebBeholdningHandelsGoedning)),
          seed(p.Area<TdmKoebBeholdningUdSaed>(EvSlot::dmKoebBeholdningUdSaed)),
          bedding(p.Area<TdmStroeelse>(EvSlot::dmStroeelse)), electricity(p.Area<TdmEnergiEl>(EvSlot::dmEnergiEl)),
          fuel(p.Area<TdmEnergiFossil>(EvSlot::dmEnergiFossil)),
          animalsBought(p.Area<TdmKoebAfDyr>(EvSlot::dmKoebAfDyr)),
          fields(p.Area<TdmArealOgProduktion>(EvSlot::dmArealOgProduktion)),
          feedBought(p.Area<TdmKoebBeholdningFoderHalm>(EvSlot::dmKoebBeholdningFoderHalm)),
          roughageBought(p.Area<TdmKoebAfGrovfoder>(EvSlot::dmKoebAfGrovfoder)),
          feedFed(p.Area<TdmFoderOpfodret>(EvSlot::dmFoderOpfodret)),
          roughageFed(p.Area<TdmGrovfoderOpfodret>(EvSlot::dmGrovfoderOpfodret)),
          manureBought(p.Area<TdmKoebOrganiskGoedning>(EvSlot::dmKoebOrganiskGoedning)),
          manureSold(p.Area<TdmSalgBeholdningOrganinskGoedning>(EvSlot::dmSalgBeholdningOrganinskGoedning)),
          cropsSold(p.Area<TdmSalgBeholdningAfgroeder>(EvSlot::dmSalgBeholdningAfgroeder)),
          roughageSold(p.Area<TdmSalgBeholdningGrovfoder>(EvSlot::dmSalgBeholdningGrovfoder)),
          animalsSold(p.Area<TdmSalgDyr>(EvSlot::dmSalgDyr)),
          fixation(p.Area<TdmKoebKvaelstoffiksering>(EvSlot::dmKoebKvaelstoffiksering)),
          deposition(p.Area<TdmDepositionVanding>(EvSlot::dmDepositionVanding)),
          water(p.Area<TdmVandStaldMark>(EvSlot::dmVandStaldMark)), waste(p.Area<TdmAffald>(EvSlot::dmAffald)),
          pesticides(p.Area<TdmPesticiderBehandlingsindex>(EvSlot::dmPesticiderBehandlingsindex)) {}
    TdmBesaetning& herd;
    TdmSalgMaelk& milk;
    TdmKoebBeholdningHandelsGoedning& fertiliser;
    TdmKoebBeholdningUdSaed& seed;
    TdmStroeelse& bedding;
    TdmEnergiEl& electricity;
    TdmEnergiFossil& fuel;
    TdmKoebAfDyr& animalsBought;
    TdmArealOgProduktion& fields;
    TdmKoebBeholdningFoderHalm& feedBought;
    TdmKoebAfGrovfoder& roughageBought;
    TdmFoderOpfodret& feedFed;
    TdmGrovfoderOpfodret& roughageFed;
    TdmKoebOrganiskGoedning& manureBought;
    TdmSalgBeholdningOrganinskGoedning& manureSold;
    TdmSalgBeholdningAfgroeder& cropsSold;
    TdmSalgBeholdningGrovfoder& roughageSold;
    TdmSalgDyr& animalsSold;
    TdmKoebKvaelstoffiksering& fixation;
    TdmDepositionVanding& deposition;
    TdmVandStaldMark& water;
    TdmAffald& waste;
    TdmPesticiderBehandlingsindex& pesticides;
};

// What a year sold and bought of the goods kept in stock and its end stocks: the slurry in tonnes,
// the wheat in kg and the silage in FE.
struct TStocks {
    double slurrySoldTon, slurryEndTon, slurryBoughtTon;
    int64_t wheatSoldKg, wheatEndKg;
    int64_t silageSoldFe, silageEndFe;
};
// The stocks at the start of the first year, typed as the rest of its lines.
struct TStartStocks {
    double slurryTon;
    int64_t wheatKg, silageFe;
};

// Types values into the period's line that the carry-over made.
void AmendCarriedLine(TRegistrationArea& area, const TValues& values) {
    TClientDataSet& rows = area.Detail.cds;
    rows.Open();
    area.Kons.cds.Open();
    if (rows.RecordCount() != 1) {
        throw std::runtime_error(rows.Name + ": ingen overført linje");
    }
    rows.First();
    rows.Edit();
    for (const auto& [field, value] : values) {
        rows.FieldByName(field).SetValue(value);
    }
    rows.Post();
    area.Kons.cds.Close();
    rows.Close();
}

// The stock lines of a year: new lines with their start stocks in the first year; in a year that
// follows another, the lines the carry-over made from that year's end stocks.
void WriteStockLines(TDemoAreas& a, const TStocks& s, const std::optional<TStartStocks>& first) {
    WriteLines(a.manureBought, {{{"f_kod_org_id", I(CattleSlurry)},
                                 {"f_kod_indkoebt_maengde_ton", Variant::Float(s.slurryBoughtTon)}}});
    const auto line = [&first](TRegistrationArea& area, TValues kind, const char* startField, Variant start,
                               TValues rest) {
        if (!first) {
            AmendCarriedLine(area, rest);
            return;
        }
        kind.emplace_back(startField, start);
        kind.insert(kind.end(), rest.begin(), rest.end());
        WriteLines(area, {kind});
    };
    line(a.manureSold, {{"f_sod_org_id", I(CattleSlurry)}}, "f_sod_start_beholdn_ton",
         Variant::Float(first ? first->slurryTon : 0),
         {{"f_sod_solgt_mgd_ton", Variant::Float(s.slurrySoldTon)},
          {"f_sod_slut_beholdn_ton", Variant::Float(s.slurryEndTon)}});
    line(a.cropsSold, {{"f_sad_afp_id", I(WheatGrain)}}, "f_sad_beholdn_start_kg", I(first ? first->wheatKg : 0),
         {{"f_sad_solgt_mgd_kg", I(s.wheatSoldKg)}, {"f_sad_beholdn_slut_kg", I(s.wheatEndKg)}});
    line(a.roughageSold, {{"f_sgd_fdm_id", I(CloverSilage)}}, "f_sgd_start_beholdn_fe",
         I(first ? first->silageFe : 0),
         {{"f_sgd_solgt_maengde_fe", I(s.silageSoldFe)}, {"f_sgd_slut_beholdn_fe", I(s.silageEndFe)}});
}

// What opening and leaving each page of the period does to its area: the lines open (their totals
// computed), the totals open and close (handing on what other areas take from them), the lines
// close (handing on theirs).
void OpenEveryPage(TEvApplication& app, TDemoAreas& a) {
    {
        TClientDataSet& areas = a.fields.cdsAreal;
        areas.Open();
        areas.Close();
    }
    for (int i = 0; i < EvSlotCount; ++i) {
        auto* area = dynamic_cast<TRegistrationArea*>(app.Get(EvSlot(i)));
        if (!area) {
            continue;
        }
        area->Detail.cds.Open();
        area->Kons.cds.Open();
        area->Kons.cds.Close();
        area->Detail.cds.Close();
    }
}

// "Hent beholdninger fra forrige periode": every stock-keeping area carries the previous
// period's end stocks into the period.
void CarryStocks(TEvApplication& app, int period, int previous) {
    for (int i = 0; i < EvSlotCount; ++i) {
        auto* area = app.As<TEvAreaModule>(EvSlot(i));
        if (area && area->KeepsStocks()) {
            area->HentBeholdninger(period, previous);
        }
    }
}

// A year's lines outside the herd and the milk: kg figures times scale. 20000 kg of NPK 21-3-10
// and 21481 kg of 27 % N are 10000 kg N; 9288 kg of wheat seed 150 kg N; 73529 kg of straw 300 kg N; 20
// heifers bought at 400 kg 200 kg N.
void WriteFieldAndFarmLines(TDemoAreas& a, double scale) {
    auto kg = [scale](int64_t v) { return I(std::llround(double(v) * scale)); };
    // 100 ha cultivated, 60 of winter wheat and 40 of spring barley.
    Store(a.fields.cdsAreal, {{{"f_are_samlet_ha", Variant::Float(104)},
                               {"f_are_dyrket_ha", Variant::Float(100)},
                               {"f_are_skov_ha", Variant::Float(2)},
                               {"f_are_udyrket_ha", Variant::Float(2)},
                               {"f_are_harmoniareal", Variant::Float(100)}}});
    Store(a.fields.cdsAfgroeder,
          {{{"f_agr_afg_id", I(WinterWheat)},
            {"f_agr_areal_ha", Variant::Float(60)},
            {"f_agr_udbytte_kg_el_fe_pr_ha", Variant::Float(std::round(7500 * scale))}},
           {{"f_agr_afg_id", I(SpringBarley)},
            {"f_agr_areal_ha", Variant::Float(40)},
            {"f_agr_udbytte_kg_el_fe_pr_ha", Variant::Float(std::round(5800 * scale))}}});
    // Soy meal bought and fed is 9000 kg N, with the own barley 15000 kg N fed; clover silage
    // 1000 kg N bought and 5000 kg N of the own fed.
    WriteLines(a.feedBought, {{{"f_kfd_fdm_id", I(SoyMeal)}, {"f_kfd_indkoebt_maengde_kg", kg(125341)}}});
    WriteLines(a.feedFed, {{{"f_fod_fdm_id", I(SoyMeal)}, {"f_fod_opfodret_maengde_kg", kg(125341)}},
                           {{"f_fod_fdm_id", I(Barley)}, {"f_fod_opfodret_maengde_kg", kg(359166)}}});
    WriteLines(a.roughageBought,
               {{{"f_kgd_fdm_id", I(CloverSilage)}, {"f_kgd_indkoebt_maengde_fe", kg(31250)}}});
    WriteLines(a.roughageFed,
               {{{"f_god_fdm_kode_parti_id", I(CloverSilage)}, {"f_god_opfodret_maengde_fe", kg(156250)}}});
    // 100 animals sold at 600 kg and 100 grown 160 kg each here: 1500 and 400 kg N; 8 ha of clover grass
    // fix 800 kg N.
    WriteLines(a.animalsSold, {{{"f_sdd_hsd_id", I(AnimalsSold)},
                                {"f_sdd_antal_dyr_stk", kg(100)},
                                {"f_sdd_afgangsvaegt_kg", Variant::Float(600)}},
                               {{"f_sdd_hsd_id", I(AnimalsSold)},
                                {"f_sdd_antal_dyr_stk", kg(100)},
                                {"f_sdd_tilvaekst_pr_prod_dyr_kg", Variant::Float(160)}}});
    WriteLines(a.fixation,
               {{{"f_kvd_kva_id", I(CloverGrass)}, {"f_kvd_antal_ha", Variant::Float(8 * scale)}}});
    // The deposition of the member's municipality on the cultivated area: 15 kg N per ha.
    WriteLines(a.deposition, {});
    WriteLines(a.water, {{{"f_vod_vandmaaler", Variant::Text("Vandværk")},
                          {"f_vod_vandforbrug_registr_m3", kg(4200)},
                          {"f_vod_vandforbrug_stald_m3", kg(3800)},
                          {"f_vod_vandforbrug_mark_m3", kg(400)}}});
    auto waste = [](int type, int storage, int disposal, double amount, int unit) {
        return TValues{{"f_aff_tek_affald_id", I(type)},
                       {"f_aff_anl_opbevaring_id", I(storage)},
                       {"f_aff_anl_bortskaf_id", I(disposal)},
                       {"f_aff_maengde_pr_aar", Variant::Float(amount)},
                       {"f_aff_enh_id", I(unit)}};
    };
    // The treatment index of the crops: weeds, diseases, pests and growth regulation.
    auto treated = [](int crop, double ha, std::array<double, 4> index) {
        return TValues{{"f_pbd_afg_id", I(crop)},
                       {"f_pbd_areal_ha", Variant::Float(ha)},
                       {"f_pbd_behindex_udkrudt", Variant::Float(index[0])},
                       {"f_pbd_behindex_sygdom", Variant::Float(index[1])},
                       {"f_pbd_behindex_skadedyr", Variant::Float(index[2])},
                       {"f_pbd_behindex_vaekstreg", Variant::Float(index[3])}};
    };
    WriteLines(a.pesticides, {treated(WinterWheat, 60, {0.8, 0.7, 0.2, 0.3}),
                              treated(SpringBarley, 40, {0.5, 0.4, 0.1, 0})});
    Store(a.waste.cdsAffald, {waste(WasteOil, SealedTank, MunicipalSite, std::round(300 * scale), Litres),
                              waste(Film, Skip, Burning, std::round(450 * scale), Kilograms)});
    WriteLines(a.fertiliser, {{{"f_khd_han_id", I(Npk)}, {"f_khd_maengde_indkoebt_kg", kg(20000)}},
                              {{"f_khd_han_id", I(Nitrate)}, {"f_khd_maengde_indkoebt_kg", kg(21481)}}});
    WriteLines(a.seed, {{{"f_kud_uds_id", I(WheatSeed)}, {"f_kud_indkoebt_maengde_kg", kg(9288)}}});
    WriteLines(a.bedding, {{{"f_std_str_id", I(Straw)}, {"f_std_maengde_kg", kg(73529)}}});
    WriteLines(a.animalsBought, {{{"f_kdd_hsd_id", I(HeifersBought)},
                                  {"f_kdd_antal_dyr_indkoebt_stk", kg(20)},
                                  {"f_kdd_indgangsvaegt_kg_pr_stk", Variant::Float(400)}}});
    WriteLines(a.electricity, {{{"f_eed_elmaaler", Variant::Text("Hovedmåler")},
                                {"f_eed_elforbrug_registr_kwh", kg(98000)},
                                {"f_eed_forbrug_privat_kwh", kg(6000)},
                                {"f_eed_forbrug_stald_kwh", kg(80000)},
                                {"f_eed_forbrug_mark_kwh", kg(12000)}}});
    WriteLines(a.fuel, {{{"f_efd_bra_id", I(Diesel)},
                         {"f_efd_indkoebt_mgd", kg(14000)},
                         {"f_efd_forbrug_stald", kg(2000)},
                         {"f_efd_forbrug_mark", kg(12000)}}});
}

// A herd line of a type in the cubicle stable: its count, the loss in stable and storage and
// the share of the year on grass; then, when given, the counts and weights at the start and end.
TValues HerdLine(int type, double count, double lossPct, int grassPct, std::vector<double> startAndEnd = {}) {
    TValues line{{"f_bed_hsa_id", I(type)},
                 {"f_bed_sta_id", I(CubicleSlats)},
                 {"f_bed_ant_aarsdyr_el_dyr_prod", Variant::Float(count)},
                 {"f_bed_stald_lagertab_pct_af_n", Variant::Float(lossPct)},
                 {"f_bed_andel_aar_paa_graes_pct", I(grassPct)}};
    const char* const stock[] = {"f_bed_antal_dyr_per_start", "f_bed_gns_vaegt_per_start_kg",
                                 "f_bed_antal_dyr_per_slut", "f_bed_gns_vaegt_per_slut_kg"};
    for (std::size_t i = 0; i < startAndEnd.size() && i < 4; ++i) {
        line.emplace_back(stock[i], Variant::Float(startAndEnd[i]));
    }
    return line;
}

TValues MilkLine(double kg, double proteinPct) {
    return {{"f_smd_mlk_id", I(CowsMilk)},
            {"f_smd_solgt_mgd_kg", Variant::Float(kg)},
            {"f_smd_protein_pct", Variant::Float(proteinPct)}};
}

void WriteAll(const fs::path& file, const fs::path& normFile) {
    TDAODatabase property("dbEvEjendom");
    property.DatabaseName = file;
    property.Open();
    TDAODatabase norms("dbEvNormer");
    norms.DatabaseName = normFile;
    norms.Open();
    TEvSession session;
    std::string failure;
    session.Dialogs.Error = [&](const std::string& text) { failure = text; };
    // The member in Viborg, whose deposition the field areas read.
    Exec(property, "INSERT INTO tbl_medlem (f_med_id, f_med_kom_id, f_med_nr) VALUES (1, 1, '1001')", {});
    session.CurrentMemberId = 1;
    const int y2003 = AddPeriod(property, 2003, 0);
    const int y2004 = AddPeriod(property, 2004, y2003);

    TDemoProgram program(property, norms, session);
    TDemoAreas areas(program);
    // The area lines are typed on the area page, whose closing hands the areas on.
    areas.fields.AreaPageActive = [] { return true; };
    // 2003: a smaller year, a herd that kept its weight.
    UsePeriod(session, y2003, 2003);
    WriteLines(areas.herd, {HerdLine(DairyCows, 48, 25, 0), HerdLine(Heifers, 95, 25, 50)});
    WriteLines(areas.milk, {MilkLine(540000, 3.19)});
    WriteFieldAndFarmLines(areas, 0.9);
    WriteStockLines(areas, {360, 100, 180, 330882, 245098, 14063, 62500}, TStartStocks{90, 220588, 56250});
    // 2004: the worked example. Its stocks at the start are 2003's at the end, carried over.
    UsePeriod(session, y2004, 2004);
    CarryStocks(program.app, y2004, y2003);
    // 51 cows are 60 DE and put on 4000 kg live weight (2,5 % N); 100 heifers are 40 DE, half the
    // year on grass; 600 t milk at 3,19 % protein is 3000 kg N.
    WriteLines(areas.herd,
               {HerdLine(DairyCows, 51, 25, 0, {50, 600, 50, 680}), HerdLine(Heifers, 100, 25, 50)});
    WriteLines(areas.milk, {MilkLine(600000, 3.19)});
    WriteFieldAndFarmLines(areas, 1.0);
    // 400 t of slurry sold, 100 t in store at the start and 120 t at the end, 200 t bought: 2000,
    // 500, 600 and 1000 kg N; wheat sold 6000 kg N with stocks of 4000 and 3000; silage sold
    // 500 kg N with stocks of 2000 and 2500.
    WriteStockLines(areas, {400, 120, 200, 367647, 183824, 15625, 78125}, std::nullopt);
    for (const auto& [id, year] : {std::pair{y2003, 2003}, std::pair{y2004, 2004}}) {
        UsePeriod(session, id, year);
        OpenEveryPage(program.app, areas);
        OpenEveryPage(program.app, areas);
    }
    if (!failure.empty()) {
        throw std::runtime_error(failure);
    }
}

} // namespace

bool WriteDemoProperty(const fs::path& file, const fs::path& normFile, std::string& error) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(file, ec))) {
        error = file.string() + " findes allerede";
        return false;
    }
    const fs::path fresh = file.parent_path() / (file.filename().string() + ".ny");
    fs::remove(fresh, ec);
    try {
        fs::create_directories(file.parent_path());
        if (!CreateEvDatabase(EvDatabase::Property, fresh, error)) {
            return false;
        }
        WriteAll(fresh, normFile);
        fs::rename(fresh, file);
        return true;
    } catch (const std::exception& e) {
        error = "demoejendommen " + file.string() + ": " + e.what();
    }
    fs::remove(fresh, ec);
    return false;
}

} // namespace kv
