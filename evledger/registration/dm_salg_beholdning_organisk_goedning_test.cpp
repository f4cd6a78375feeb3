#include "evledger/registration/dm_salg_beholdning_organisk_goedning.h"

#include <gtest/gtest.h>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_koeb_organisk_goedning.h"
#include "evledger/registration/dm_udbragt_husdyrgoedning.h"
#include "evledger/registration/registration_fixture_test_support.h"
#include "platform/dataset/database_error.h"

namespace kv {
namespace {

constexpr int Slurry = 100000001;  // livestock manure
constexpr int Compost = 100000002; // other organic manure
constexpr int Odd = 100000003;     // a group that counts nowhere

class ManureAreas : public RegistrationFixture {
protected:
    void SetUp() override {
        RegistrationFixture::SetUp();
        auto manure = [&](int id, const char* name, int group, double n, double p) {
            AddNorm("tbl_norm_organisk_goedntype", "org", id,
                    {{"f_org_goedning", Variant::Text(name)},
                     {"f_org_gdg_id", Variant::Int(group)},
                     {"f_org_kg_n_pr_ton_ab_lager", Variant::Float(n)},
                     {"f_org_kg_p_pr_ton_ab_lager", Variant::Float(p)},
                     {"f_org_kg_n_pr_de", Variant::Int(100)},
                     {"f_org_n_virkning_aar1_pct", Variant::Int(50)},
                     {"f_org_n_virkning_aar2_pct", Variant::Int(10)}});
        };
        manure(Slurry, "Svinegylle", 1, 5, 1.2);
        manure(Compost, "Kompost \"have\"", 2, 8, 2);
        manure(Odd, "Ukendt", 7, 8, 2);
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
        area = std::make_unique<TdmSalgBeholdningOrganinskGoedning>(
            dbEvEjendom, session, norms->dmNormerHusdyr, norms->dmNormerAndet);
    }
    void Open() {
        area->cdsSalgBeholdningOrganiskGoedningDetail.Open();
        area->cdsSalgBeholdningOrganiskGoedningSum.Open();
        area->cdsSalgBeholdningOrganiskGoedningKons.Open();
    }
    void Line(int type, const std::vector<std::pair<std::string, Variant>>& values) {
        TClientDataSet& d = area->cdsSalgBeholdningOrganiskGoedningDetail;
        d.Append();
        d.FieldByName("f_sod_org_id").SetAsInteger(type);
        for (const auto& [name, value] : values) {
            d.FieldByName(name).SetValue(value);
        }
        d.Post();
    }
    void SumLine(int kind, int kgN, Variant perDE = {}, Variant req1 = {}, Variant req2 = {}) {
        TClientDataSet& s = area->cdsSalgBeholdningOrganiskGoedningSum;
        s.Append();
        s.FieldByName("f_sos_var_id").SetAsInteger(kind);
        s.FieldByName("f_sos_kg_n").SetAsInteger(kgN);
        s.FieldByName("f_sos_kg_n_pr_de").SetValue(perDE);
        s.FieldByName("f_UdnKrav").SetValue(req1);
        s.FieldByName("f_EftVirkKrav").SetValue(req2);
        s.Post();
    }
    Variant Kons(const std::string& column) {
        return Scalar(dbEvEjendom,
                      "SELECT " + column + " FROM tbl_salg_beh_org_goedn_kons WHERE f_sok_per_id = :p1",
                      {Variant::Int(session.CurrentPeriodId)});
    }
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmSalgBeholdningOrganinskGoedning> area;
};

TEST_F(ManureAreas, LinesTotalPerGroupWithTheirUnitsAndFieldLoss) {
    Open();
    TClientDataSet& d = area->cdsSalgBeholdningOrganiskGoedningDetail;
    // The type brings its contents, N per DE, group and level; a content typed over is level 3.
    d.Append();
    d.FieldByName("f_sod_org_id").SetAsInteger(Slurry);
    EXPECT_DOUBLE_EQ(d.FieldByName("f_sod_kg_n_pr_ton").AsFloat(), 5);
    EXPECT_EQ(d.FieldByName("f_sod_goedningsgruppe").AsInteger(), 1);
    EXPECT_EQ(d.FieldByName("f_sod_niveau").AsInteger(), 1);
    EXPECT_TRUE(d.FieldByName("f_sod_solgt_mgd_ton").Required);
    d.FieldByName("f_sod_solgt_mgd_ton").SetAsFloat(100);
    EXPECT_FALSE(d.FieldByName("f_sod_slut_beholdn_ton").Required);
    d.FieldByName("f_sod_slut_beholdn_ton").SetAsFloat(20.25);
    d.Post();
    Line(Compost, {{"f_sod_start_jordbeholdn_ton", Variant::Float(10)}});
    Line(Odd, {{"f_sod_solgt_mgd_ton", Variant::Float(1000)}});
    // 100 t x 5 kg N; 20.25 t x 1.2 kg P = 24.3; compost 10 t x 8 kg N on the fields.
    EXPECT_EQ(Kons("f_sok_husdg_solgt_kg_n").AsInt(), 500);
    EXPECT_EQ(Kons("f_sok_husdg_slut_beh_kg_p").AsInt(), 24);
    EXPECT_EQ(Kons("f_sok_and_org_start_jord_kg_n").AsInt(), 80);
    EXPECT_EQ(Kons("f_sok_and_org_solgt_kg_n").AsInt(), 0);
    // 500 kg N at 100 kg N per DE; 80 kg N in the start stocks.
    EXPECT_DOUBLE_EQ(Kons("f_sok_de_svarende_til_hsdgmgd").AsFloat(), 5);
    EXPECT_DOUBLE_EQ(Kons("f_sok_de_start_beh").AsFloat(), 0.8);
    EXPECT_DOUBLE_EQ(Kons("f_sok_de_slut_beh").AsFloat(), 1.01);
    // 500 kg N x (100 - 50 - 10) %.
    EXPECT_DOUBLE_EQ(area->MarktabSolgtGoedning(), 200);
}

TEST_F(ManureAreas, SumLinesCountByTheirKind) {
    Open();
    // 250 kg N in the start stocks make 2.5 DE; kinds outside 20 to 29 change nothing.
    SumLine(22, 150);
    SumLine(25, 100);
    SumLine(19, 999, Variant::Int(1));
    SumLine(30, 999, Variant::Int(1));
    EXPECT_DOUBLE_EQ(Kons("f_sok_de_start_beh").AsFloat(), 2.5);
    EXPECT_EQ(Kons("f_sok_husdg_start_beh_kg_n").AsInt(), 150);
    EXPECT_EQ(Kons("f_sok_and_org_start_jord_kg_n").AsInt(), 100);
    EXPECT_DOUBLE_EQ(Kons("f_sok_de_svarende_til_hsdgmgd").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(area->MarktabSolgtGoedning(), 0);
    // A stock line's requirements are locked in the grid, a sale line's open.
    TClientDataSet& sums = area->cdsSalgBeholdningOrganiskGoedningSum;
    auto locked = [&sums] {
        std::string flags;
        for (const char* name : {"f_sos_kg_n_pr_de", "f_UdnKrav", "f_EftVirkKrav", "f_sos_kg_n"}) {
            flags += (sums.FieldByName(name).Tag / 1000000) % 10 == 1 ? "L" : "-";
        }
        return flags;
    };
    ASSERT_TRUE(sums.Locate("f_sos_var_id", {Variant::Int(25)}));
    EXPECT_EQ(locked(), "LLL-");
    // Sold: its units (an empty N per DE adds none) and the field loss after the receiver's requirements.
    SumLine(20, 300, Variant::Int(100), Variant::Float(40), Variant::Float(10));
    EXPECT_EQ(locked(), "----");
    sums.Append();
    EXPECT_EQ(locked(), "LLL-") << "a new line without its kind";
    sums.FieldByName("f_sos_var_id").SetAsInteger(21);
    EXPECT_EQ(locked(), "----");
    sums.Cancel();
    SumLine(21, 100, {}, {}, {});
    EXPECT_EQ(Kons("f_sok_husdg_solgt_kg_n").AsInt(), 300);
    EXPECT_EQ(Kons("f_sok_and_org_solgt_kg_n").AsInt(), 100);
    EXPECT_DOUBLE_EQ(Kons("f_sok_de_svarende_til_hsdgmgd").AsFloat(), 3);
    EXPECT_DOUBLE_EQ(area->MarktabSolgtGoedning(), 150 + 100);
    // A Detail block is rounded, then the Sum lines of its kind are added.
    Line(Slurry, {{"f_sod_solgt_mgd_ton", Variant::Float(0.5)}});
    EXPECT_EQ(Kons("f_sok_husdg_solgt_kg_n").AsInt(), 302);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_salg_beh_org_goedn_kons").AsInt(), 1);
}

TEST_F(ManureAreas, ClosingTheTotalsHandsTheSoldUnitsToTheHerd) {
    std::vector<double> handed;
    area->SaetDEAfsat = [&](double de) { handed.push_back(de); };
    Open();
    Line(Slurry, {{"f_sod_solgt_mgd_ton", Variant::Float(40)}});
    area->cdsSalgBeholdningOrganiskGoedningKons.Close();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_DOUBLE_EQ(handed[0], 2);
    // The period changed while the lines were open: their figures are not handed to the new one.
    std::vector<double> lost;
    area->SaetMarktabSolgt = [&](double kg) { lost.push_back(kg); };
    area->cdsSalgBeholdningOrganiskGoedningKons.Open();
    UsePeriod(AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1));
    area->cdsSalgBeholdningOrganiskGoedningKons.Close();
    area->cdsSalgBeholdningOrganiskGoedningDetail.Close();
    EXPECT_EQ(handed.size(), 1u);
    EXPECT_TRUE(lost.empty());
}

// The end stocks arrive in whole tonnes, a half to the even neighbour; a line holding less than
// half a tonne in either stock is not carried.
TEST_F(ManureAreas, CarryOverTakesTheEndStocksInWholeTonnes) {
    Open();
    Line(Slurry, {{"f_sod_slut_beholdn_ton", Variant::Float(12.6)},
                  {"f_sod_slut_jordbeholdn_ton", Variant::Float(2.5)}});
    Line(Compost,
         {{"f_sod_slut_beholdn_ton", Variant::Float(0.4)}, {"f_sod_kg_n_pr_ton", Variant::Float(9)}});
    Line(Slurry,
         {{"f_sod_slut_beholdn_ton", Variant::Float(0)}, {"f_sod_slut_jordbeholdn_ton", Variant::Float(0)}});
    area->cdsSalgBeholdningOrganiskGoedningDetail.Close();
    const int first =
        int(Scalar(dbEvEjendom, "SELECT MIN(f_sod_id) FROM tbl_salg_beh_org_goedn_detail").AsInt());
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    // A line carried before from the third, whose stock is now gone.
    Exec(dbEvEjendom,
         "INSERT INTO tbl_salg_beh_org_goedn_detail (f_sod_per_id, f_sod_org_id, f_sod_start_beholdn_ton, "
         "f_sod_start_jordbeholdn_ton, f_sod_solgt_mgd_ton, f_sod_opr_id) VALUES (:p1, :p2, 4, 5, 77, :p3)",
         {Variant::Int(period2), Variant::Int(Compost), Variant::Int(first + 2)});
    UsePeriod(period2);
    for (int round = 0; round < 2; ++round) {
        area->HentBeholdninger(period2, period1);
    }
    auto value = [&](const std::string& column, int from) {
        return Scalar(
            dbEvEjendom,
            "SELECT " + column +
                " FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1 AND f_sod_opr_id = :p2",
            {Variant::Int(period2), Variant::Int(from)});
    };
    EXPECT_EQ(Scalar(dbEvEjendom,
                     "SELECT COUNT(*) FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1",
                     {Variant::Int(period2)})
                  .AsInt(),
              2);
    EXPECT_DOUBLE_EQ(value("f_sod_start_beholdn_ton", first).AsFloat(), 13);
    EXPECT_DOUBLE_EQ(value("f_sod_start_jordbeholdn_ton", first).AsFloat(), 2);
    EXPECT_DOUBLE_EQ(value("f_sod_kg_n_pr_ton", first).AsFloat(), 5);
    EXPECT_EQ(value("f_sod_goedningsgruppe", first).AsInt(), 1);
    EXPECT_TRUE(value("f_sod_start_beholdn_ton", first + 1).IsNull()) << "0.4 t is no whole tonne";
    // The line carried from the emptied stock: no starts, no link, the source's type; its sale stays.
    const Variant cut = Scalar(
        dbEvEjendom,
        "SELECT f_sod_org_id || '/' || IFNULL(f_sod_start_beholdn_ton, '-') || '/' || "
        "IFNULL(f_sod_start_jordbeholdn_ton, '-') || '/' || f_sod_opr_id || '/' || f_sod_solgt_mgd_ton "
        "FROM tbl_salg_beh_org_goedn_detail WHERE f_sod_per_id = :p1 AND f_sod_solgt_mgd_ton = 77",
        {Variant::Int(period2)});
    EXPECT_EQ(cut.AsString(), std::to_string(Slurry) + "/-/-/0/77.0");
}

// Each block is the rounded Detail total of its group plus the group's Sum lines.
TEST_F(ManureAreas, PurchaseTotalsPerGroupUnitsAndFieldLoss) {
    TdmKoebOrganiskGoedning bought(dbEvEjendom, session, norms->dmNormerHusdyr);
    std::vector<double> handed;
    bought.SaetDEModtaget = [&](double de) { handed.push_back(de); };
    TClientDataSet& d = bought.cdsKoebBeholdningOrganiskGoedningDetail;
    TClientDataSet& s = bought.cdsKoebBeholdningOrganiskGoedningSum;
    d.Open();
    s.Open();
    bought.cdsKoebBeholdningOrganiskGoedningKons.Open();
    auto line = [&](int type, double tonnes) {
        d.Append();
        d.FieldByName("f_kod_org_id").SetAsInteger(type);
        d.FieldByName("f_kod_indkoebt_maengde_ton").SetAsFloat(tonnes);
        d.Post();
    };
    auto sum = [&](int group, int kgN, Variant perDE, Variant req1, Variant req2) {
        s.Append();
        s.FieldByName("f_kos_gdg_id").SetAsInteger(group);
        s.FieldByName("f_kos_kg_n").SetAsInteger(kgN);
        s.FieldByName("f_kos_kg_n_pr_de").SetValue(perDE);
        s.FieldByName("f_UdnKrav").SetValue(req1);
        s.FieldByName("f_EftVirkKrav").SetValue(req2);
        s.Post();
    };
    line(Slurry, 10.1); // 50.5 kg N -> 50 (halves to even), 0.505 DE
    line(Compost, 2.5); // 20 kg N
    line(Odd, 100);     // no Kons figure, but its field loss counts
    sum(1, 200, Variant::Int(100), Variant::Float(40), Variant::Float(10));
    sum(2, 50, {}, {}, {});
    auto kons = [&](const char* column) {
        return Scalar(dbEvEjendom, std::string("SELECT ") + column + " FROM tbl_koeb_organisk_goedning_kons");
    };
    EXPECT_EQ(kons("f_kok_husdg_kg_n").AsInt(), 250);
    EXPECT_EQ(kons("f_kok_anden_org_goedn_kg_n").AsInt(), 70);
    // A line of another group binds no units either.
    EXPECT_NEAR(kons("f_kok_de_svarende_til_hsdgmgd").AsFloat(), 0.505 + 0.2 + 2, 1e-9);
    // 40 % of each line's N is lost; the Sum lines after their requirements, empty ones all.
    EXPECT_NEAR(bought.MarktabIndkoebtGoedning(), (50.5 + 20 + 800) * 0.4 + 200 * 0.5 + 50, 1e-9);
    bought.cdsKoebBeholdningOrganiskGoedningKons.Close();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_NEAR(handed[0], 2.705, 1e-9);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_koeb_organisk_goedning_kons").AsInt(), 1);
}

TEST_F(ManureAreas, AppliedRegisteredFromTheLinesAndCalculatedFromTheAccounts) {
    TdmUdbragtHusdyrgoedning applied(dbEvEjendom, session, norms->dmNormerHusdyr);
    TClientDataSet& d = applied.cdsUdbragtHusdyrgoedningDetail;
    TClientDataSet& s = applied.cdsUdbragtHusdyrgoedningSum;
    d.Open();
    s.Open();
    applied.cdsUdbragtHusdyrgoedningKons.Open();
    auto kons = [&](const char* column) {
        return Scalar(dbEvEjendom, std::string("SELECT ") + column + " FROM tbl_udbr_husdyrgoedn_kons");
    };
    // No ex-storage figure and no sale row: every calculated amount is 0.
    EXPECT_EQ(kons("f_uhk_kg_n_udbr_hsdg_regnsk").AsInt(), 0);
    // The type's contents at its level; a content typed over is 3, typed back 1.
    d.Append();
    d.FieldByName("f_uhd_org_id").SetAsInteger(Slurry);
    EXPECT_DOUBLE_EQ(d.FieldByName("f_uhd_kg_n_pr_ton").AsFloat(), 5);
    EXPECT_EQ(d.FieldByName("f_uhd_niveau").AsInteger(), 1);
    d.FieldByName("f_uhd_kg_p_pr_ton").SetAsFloat(1.3);
    EXPECT_EQ(d.FieldByName("f_uhd_niveau").AsInteger(), 3);
    d.FieldByName("f_uhd_kg_p_pr_ton").SetAsFloat(1.2);
    EXPECT_EQ(d.FieldByName("f_uhd_niveau").AsInteger(), 1);
    try {
        d.Post();
        FAIL() << "stored";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Der skal angives Udbragt mængde ton.");
    }
    d.FieldByName("f_uhd_udbragt_maengde_ton").SetAsFloat(2.5);
    d.Post();
    // 12.5 kg N is stored as 12.
    EXPECT_EQ(kons("f_uhk_kg_n_udbragt_hsdg").AsInt(), 12);
    d.Edit();
    d.FieldByName("f_uhd_udbragt_maengde_ton").SetAsFloat(100);
    d.Post();
    s.Append();
    s.FieldByName("f_uhs_gdg_id").SetAsInteger(1);
    s.FieldByName("f_uhs_kg_n").SetAsInteger(200);
    s.Post();
    EXPECT_EQ(kons("f_uhk_kg_n_udbragt_hsdg").AsInt(), 700);
    // Ex storage 1000 + received 200 + start store 300 + start soil 0 - sold 100 - end store 250
    // - end soil 50.
    Exec(dbEvEjendom,
         "INSERT INTO tbl_salg_beh_org_goedn_kons (f_sok_per_id, f_sok_husdg_solgt_kg_n, "
         "f_sok_husdg_start_beh_kg_n, "
         "f_sok_husdg_slut_beh_kg_n, f_sok_husdg_start_jordb_kg_n, f_sok_husdg_slut_jordb_kg_n) "
         "VALUES (:p1, 100, 300, 250, 0, 50)",
         {Variant::Int(period1)});
    Exec(dbEvEjendom,
         "INSERT INTO tbl_koeb_organisk_goedning_kons (f_kok_per_id, f_kok_husdg_kg_n) VALUES (:p1, 200)",
         {Variant::Int(period1)});
    applied.HusdyrgoedningAbLager = [](int) {
        std::array<Variant, 7> ex{};
        ex[0] = Variant::Float(1000);
        return ex;
    };
    applied.actUpdateKons();
    EXPECT_EQ(kons("f_uhk_kg_n_udbr_hsdg_regnsk").AsInt(), 1100);
    EXPECT_EQ(kons("f_uhk_kg_p_udbr_hsdg_regnsk").AsInt(), 0);
    // The notice: Yes silences it for the period only, on the same row.
    int asked = 0;
    session.Dialogs.Question = [&](const std::string& text) {
        ++asked;
        EXPECT_EQ(text.rfind("Information:\r\nRegistreret udbragt", 0), 0u);
        return true;
    };
    applied.VisUdbragtInfo(period1);
    applied.VisUdbragtInfo(period1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(kons("f_uhk_vis_ikke_dialog").AsInt(), 1);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_udbr_husdyrgoedn_kons").AsInt(), 1);
    // Another period asks again; No there stores nothing.
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    session.Dialogs.Question = [&](const std::string&) {
        ++asked;
        return false;
    };
    applied.VisUdbragtInfo(period2);
    applied.VisUdbragtInfo(period1);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_udbr_husdyrgoedn_kons").AsInt(), 1);
}

TEST_F(ManureAreas, ClosingTheLinesHandsTheirFieldLossToTheReferenceFigures) {
    std::vector<double> sold;
    area->SaetMarktabSolgt = [&](double kg) { sold.push_back(kg); };
    Open();
    // Other manure and Sum lines only: no livestock-manure line gives a figure.
    Line(Compost, {{"f_sod_solgt_mgd_ton", Variant::Float(10)}});
    SumLine(20, 300, {}, Variant::Float(40), Variant::Float(10));
    EXPECT_DOUBLE_EQ(area->MarktabSolgtGoedning(), 150);
    area->cdsSalgBeholdningOrganiskGoedningDetail.Close();
    area->cdsSalgBeholdningOrganiskGoedningDetail.Open();
    // 100 t x 5 kg N x 40 %; the figure kept for the reference totals is the livestock group's.
    Line(Slurry, {{"f_sod_solgt_mgd_ton", Variant::Float(100)}});
    EXPECT_DOUBLE_EQ(area->MarktabSolgtGoedning(), 200 + 150);
    area->cdsSalgBeholdningOrganiskGoedningDetail.Close();
    EXPECT_EQ(sold, (std::vector<double>{-1, 200}));

    TdmKoebOrganiskGoedning bought(dbEvEjendom, session, norms->dmNormerHusdyr);
    std::vector<double> handed;
    bought.SaetMarktabIndkoebtOrg = [&](double kg) { handed.push_back(kg); };
    TClientDataSet& d = bought.cdsKoebBeholdningOrganiskGoedningDetail;
    TClientDataSet& s = bought.cdsKoebBeholdningOrganiskGoedningSum;
    d.Open();
    s.Open();
    s.Append();
    s.FieldByName("f_kos_gdg_id").SetAsInteger(1);
    s.FieldByName("f_kos_kg_n").SetAsInteger(200);
    s.FieldByName("f_UdnKrav").SetAsFloat(40);
    s.FieldByName("f_EftVirkKrav").SetAsFloat(10);
    s.Post();
    // Without Detail lines the hand-over is empty, while the module keeps the Sum part.
    d.Close();
    EXPECT_DOUBLE_EQ(bought.MarktabIndkoebtGoedning(), 100);
    d.Open();
    d.Append();
    d.FieldByName("f_kod_org_id").SetAsInteger(Compost);
    d.FieldByName("f_kod_indkoebt_maengde_ton").SetAsFloat(10);
    d.Post();
    EXPECT_DOUBLE_EQ(bought.MarktabIndkoebtGoedning(), 32 + 100);
    d.Close();
    EXPECT_EQ(handed, (std::vector<double>{-1, 32}));
}

TEST_F(ManureAreas, TheFieldLossAsItStandsOpensTheLinesQuietlyAndLeavesThemAsTheyWere) {
    std::vector<double> handed;
    area->SaetMarktabSolgt = [&](double kg) { handed.push_back(kg); };
    Open();
    Line(Slurry, {{"f_sod_solgt_mgd_ton", Variant::Float(100)}});
    SumLine(20, 300, {}, Variant::Float(40), Variant::Float(10));
    area->cdsSalgBeholdningOrganiskGoedningSum.Close();
    area->cdsSalgBeholdningOrganiskGoedningDetail.Close();
    handed.clear();
    TClientDataSet& d = area->cdsSalgBeholdningOrganiskGoedningDetail;
    TClientDataSet& s = area->cdsSalgBeholdningOrganiskGoedningSum;
    // 100 t x 5 kg N x 40 %, and the Sum line's 300 kg N x 50 %.
    EXPECT_DOUBLE_EQ(area->CurrentFieldLoss(), 200 + 150);
    EXPECT_FALSE(d.Active());
    EXPECT_FALSE(s.Active());
    EXPECT_TRUE(handed.empty());
    // What was open stays open, what was closed is closed again.
    d.Open();
    EXPECT_DOUBLE_EQ(area->CurrentFieldLoss(), 200 + 150);
    EXPECT_TRUE(d.Active());
    EXPECT_FALSE(s.Active());
    EXPECT_TRUE(handed.empty());
}

TEST_F(ManureAreas, BasisValuePutsTheManureTypesContentsBackIntoTheCurrentLine) {
    TClientDataSet& d = area->cdsSalgBeholdningOrganiskGoedningDetail;
    // Closed lines: nothing to put back, and nothing is said.
    EXPECT_NO_THROW(area->actBasisVaerdi());
    EXPECT_FALSE(d.Active());
    Open();
    EXPECT_NO_THROW(area->actBasisVaerdi());
    EXPECT_TRUE(d.IsEmpty());
    Line(Slurry, {{"f_sod_solgt_mgd_ton", Variant::Float(100)}, {"f_sod_kg_n_pr_ton", Variant::Float(9)}});
    EXPECT_DOUBLE_EQ(d.FieldByName("f_sod_kg_n_pr_ton").AsFloat(), 9);
    area->actBasisVaerdi();
    EXPECT_EQ(d.State(), TDataSetState::dsEdit);
    EXPECT_DOUBLE_EQ(d.FieldByName("f_sod_kg_n_pr_ton").AsFloat(), 5);
    d.Post();
}

} // namespace
} // namespace kv
