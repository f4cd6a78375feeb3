// Every registration page of the tree typed into as a user does: one realistic line through every
// column the user can type into, each stored value and the period's totals read back through a
// second connection.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "evledger/norms/dm_normer_andet.h"
#include "evledger/registration/pages/ammonia_page.h"
#include "evledger/registration/pages/areal_page.h"
#include "evledger/registration/pages/field_pages.h"
#include "evledger/registration/pages/pages_fixture_test_support.h"
#include "evledger/registration/pages/typed_lines_test_support.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_real.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/testing/edit_user.h"
#include "platform/dataset/client_data_set.h"

namespace kv {

// The test's name for a line, found by gtest beside TypedLine.
void PrintTo(const TypedLine& line, std::ostream* os) {
    *os << line.name;
}

namespace {

using kvtest::GridUser;
using kvtest::TypeIntoEdit;

// The norms every page's drop-downs offer.
class TypedPage : public TypedPagesFixture {
protected:
    // The norms go in before a test opens a page. A drop-down is then filled by its text and the
    // stored id is read back, so a norm's text here has to match what the typed lines choose, and
    // its id what they expect. Ids count per table: 100000001 serves crops, straw, feed and more
    // side by side. The texts of tbl_norm_tekster share one table and therefore need ids that
    // differ across their groups.
    void SetUp() override {
        TypedPagesFixture::SetUp();
        // Later norms point at these two units by id: grain and straw fuel at 1 (kg), diesel and
        // the spray product at 5 (l). Changing an id here means changing the f_..._enh_id values
        // below, and the expected unit id 1 in the changed waste line's test.
        AddNorm("tbl_norm_enheder", "enh", 1, {{"f_enh_enhed", Variant::Text("kg")}});
        AddNorm("tbl_norm_enheder", "enh", 5, {{"f_enh_enhed", Variant::Text("l")}});
        AddNorm("tbl_norm_afgroeder", "afg", 100000001,
                {{"f_afg_afgroede", Variant::Text("Vårbyg")}, {"f_afg_enh_id", Variant::Int(1)}});
        AddNorm("tbl_norm_afgroeder", "afg", 100000002,
                {{"f_afg_afgroede", Variant::Text("Vinterhvede")},
                 {"f_afg_enh_id", Variant::Int(1)},
                 {"f_afg_BI_afgr", Variant::Bool(true)},
                 {"f_afg_referencetal", Variant::Float(2.2)}});
        // Waste type, storage and disposal are three text groups of the same table. The texts
        // alone do not belong together; the two link rows after the loop tie the tank and the
        // station to the waste oil by id.
        for (const auto& [id, group, text] : {std::tuple{WasteOil, 1, "Spildolie"},
                                              {WasteTank, 2, "Tank med spildbakke"},
                                              {WasteStation, 3, "Kommunal modtagestation"}}) {
            AddNorm("tbl_norm_tekster", "tek", id,
                    {{"f_tek_teg_id", Variant::Int(group)}, {"f_tek_tekst", Variant::Text(text)}});
        }
        AddNorm("tbl_norm_affald_opbevaring", "afo", 100000001,
                {{"f_afo_tek_affald_type_id", Variant::Int(WasteOil)},
                 {"f_afo_tek_affald_opbevar_id", Variant::Int(WasteTank)}});
        AddNorm("tbl_norm_affald_bortskaffelse", "afb", 100000001,
                {{"f_afb_tek_affald_type_id", Variant::Int(WasteOil)},
                 {"f_afb_tek_affald_bortskaf_id", Variant::Int(WasteStation)}});
        AddNorm("tbl_norm_jordtype", "jrd", 100000001,
                {{"f_jrd_jb_nr", Variant::Int(4)}, {"f_jrd_jordtype", Variant::Text("Lerblandet sandjord")}});
        AddNorm("tbl_norm_tekster", "tek", DesignatedArea,
                {{"f_tek_teg_id", Variant::Int(89)}, {"f_tek_tekst", Variant::Text("Nitratfølsomt område")}});
        // The two fuels differ in unit, fuel type and conversion factor: straw is counted in kg
        // with factor 15, diesel in litres with 36.2. A total worked out with the other fuel's row
        // would therefore come out different.
        AddNorm("tbl_norm_braendstoftype", "bra", StrawFuel,
                {{"f_bra_braendstof", Variant::Text("Halm, 15% vand")},
                 {"f_bra_enh_id", Variant::Int(1)},
                 {"f_bra_brt_id", Variant::Int(2)},
                 {"f_bra_omregningsfaktor", Variant::Float(15)}});
        AddNorm("tbl_norm_braendstoftype", "bra", DieselFuel,
                {{"f_bra_braendstof", Variant::Text("Dieselolie")},
                 {"f_bra_enh_id", Variant::Int(5)},
                 {"f_bra_brt_id", Variant::Int(1)},
                 {"f_bra_omregningsfaktor", Variant::Float(36.2)}});
        for (const auto& [id, group, text] :
             {std::tuple{StoreText, 36, "Gyllebeholder"}, {CoverText, 37, "Teltdug"}}) {
            AddNorm("tbl_norm_tekster", "tek", id,
                    {{"f_tek_teg_id", Variant::Int(group)}, {"f_tek_tekst", Variant::Text(text)}});
        }
        // An installation column of group 0 takes a typed number and needs no norm. For the others
        // the id follows from the group alone, while the text is the one the line chooses. Two
        // columns of the same group would thus ask for the same id twice, so a new installation
        // column needs a group not used by another.
        for (const Installation& kind : Installations()) {
            for (const InstallationColumn& c : kind.columns) {
                if (c.group) {
                    AddNorm(
                        "tbl_norm_tekster", "tek", InstallationText(c.group),
                        {{"f_tek_teg_id", Variant::Int(c.group)}, {"f_tek_tekst", Variant::Text(c.typed)}});
                }
            }
        }
        for (const auto& d : DataSources) {
            AddNorm("tbl_norm_tekster", "tek", d.id,
                    {{"f_tek_teg_id", Variant::Int(d.group)}, {"f_tek_tekst", Variant::Text(d.text)}});
        }
        AddNorm("tbl_norm_stroelse", "str", 100000001,
                {{"f_str_stroelse", Variant::Text("Byghalm, snittet")},
                 {"f_str_toerstof_pct", Variant::Float(85)},
                 {"f_str_gr_protein_pr_kg_ts", Variant::Float(40)},
                 {"f_str_gr_p_pr_kg_ts", Variant::Float(1)}});
        // The five goods kinds carry the same text and differ in id and group number. Choosing
        // "Korn" on a page is therefore unambiguous only if its drop-down keeps to its own group,
        // and the id stored tells which group the choice came from.
        for (const auto& [id, group] : {std::pair{Grain, 5},
                                        {RoughageGoods, 6},
                                        {FeedGoods, 1},
                                        {FertiliserGoods, 3},
                                        {RoughageFedGoods, 2}}) {
            AddNorm("tbl_norm_varetype", "var", id,
                    {{"f_var_gruppenr", Variant::Int(group)}, {"f_var_varetype", Variant::Text("Korn")}});
        }
        AddNorm("tbl_norm_varetype", "var", ManureGoods,
                {{"f_var_gruppenr", Variant::Int(7)}, {"f_var_varetype", Variant::Text("Husdyrgødning")}});
        // The manure groups are one list for all periods.
        Exec(dbEvNormer,
             "INSERT INTO tbl_norm_goedningsgruppe (f_gdg_id, f_gdg_goedningsgruppe) VALUES (:p1, :p2)",
             {Variant::Int(ManureGroup), Variant::Text("Husdyrgødning")});
        AddNorm("tbl_norm_udsaed", "uds", BarleySeed,
                {{"f_uds_udsaed", Variant::Text("Vårbyg")},
                 {"f_uds_toerstof_pct", Variant::Float(85)},
                 {"f_uds_gr_n_pr_kg_ts", Variant::Float(20)}});
        AddNorm("tbl_norm_husdyr", "hsd", Finisher,
                {{"f_hsd_husdyr", Variant::Text("Slagtesvin")},
                 {"f_hsd_n_pct", Variant::Float(2.6)},
                 {"f_hsd_p_pct", Variant::Float(0.5)}});
        AddNorm("tbl_norm_husdyrart", "hsa", Cow,
                {{"f_hsa_husdyrart", Variant::Text("Malkeko, stor race")},
                 {"f_hsa_tek_kategori_id", Variant::Int(257)},
                 {"f_hsa_tek_type_id", Variant::Int(268)},
                 {"f_hsa_antal_de_pr_dyr", Variant::Float(1)},
                 {"f_hsa_n_pct", Variant::Float(2.5)},
                 {"f_hsa_kg_n_pr_de_ab_dyr", Variant::Float(100)}});
        AddNorm("tbl_norm_staldsystem", "sta", Slats,
                {{"f_sta_staldsystem", Variant::Text("Sengestald, spalter")},
                 {"f_sta_stald_lager_tab_pct", Variant::Float(18)}});
        // This row pairs the cow with the slatted housing. It refers to both by id, so it has to
        // follow any change to the ids of the two norms above.
        AddNorm("tbl_norm_husdyrart_tbl_norm_staldsystem", "hsasta", 100000001,
                {{"f_hsasta_hsa_id", Variant::Int(Cow)}, {"f_hsasta_sta_id", Variant::Int(Slats)}});
        // The slurry belongs to the manure group inserted above through f_org_gdg_id, which is how
        // a choice of manure type can be tied to its group.
        AddNorm("tbl_norm_organisk_goedntype", "org", CattleSlurry,
                {{"f_org_goedning", Variant::Text("Kvæggylle")},
                 {"f_org_gdg_id", Variant::Int(ManureGroup)},
                 {"f_org_kg_n_pr_ton_ab_lager", Variant::Float(5)},
                 {"f_org_kg_p_pr_ton_ab_lager", Variant::Float(0.8)},
                 {"f_org_kg_n_pr_de", Variant::Int(100)},
                 {"f_org_n_virkning_aar1_pct", Variant::Int(70)},
                 {"f_org_n_virkning_aar2_pct", Variant::Int(5)}});
        AddNorm("tbl_norm_handelsgoedning", "han", Npk,
                {{"f_han_handelsgoedning", Variant::Text("NPK 21-3-10")},
                 {"f_han_n_pct", Variant::Float(21)},
                 {"f_han_p_pct", Variant::Float(3)},
                 {"f_han_k_pct", Variant::Float(10)},
                 {"f_han_mg_pct", Variant::Float(0)},
                 {"f_han_s_pct", Variant::Float(0)},
                 {"f_han_cu_pct", Variant::Float(0)},
                 {"f_han_zn_pct", Variant::Float(0)}});
        AddNorm("tbl_norm_kvaelstoffiks_afgr", "kva", CloverGrass,
                {{"f_kva_afgroede", Variant::Text("Kløvergræs")},
                 {"f_kva_tek_afgroedetype_id", Variant::Int(284)},
                 {"f_kva_enh_id", Variant::Int(1)},
                 {"f_kva_kg_ts_pr_fe", Variant::Float(1.2)},
                 {"f_kva_n_indhold_pct_af_ts", Variant::Float(4)},
                 {"f_kva_fikseret_andel_pct", Variant::Int(75)},
                 {"f_kva_fikseret_andel_pct_2", Variant::Int(60)},
                 {"f_kva_n_faktor", Variant::Float(1)}});
        AddReferenceNorms();
        AddNorm("tbl_norm_afgroedeprodukter", "afp", WheatGrain,
                {{"f_afp_afgroedeprodukt", Variant::Text("Hvede, kerne")},
                 {"f_afp_toerstofprocent", Variant::Float(85)},
                 {"f_afp_gr_protein_pr_kg_ts", Variant::Float(110)},
                 {"f_afp_gr_p_pr_kg_ts", Variant::Float(3.5)}});
        AddNorm("tbl_norm_sproejtemiddel", "spr", Glyphosate,
                {{"f_spr_handelsnavn", Variant::Text("Glyfosat 360")},
                 {"f_spr_enh_id", Variant::Int(5)},
                 {"f_spr_aktivstof_navn_1", Variant::Text("Glyphosat")},
                 {"f_spr_aktivstof_indhold_1", Variant::Float(360)}});
        // A concentrate and a roughage, each with its code and lot.
        AddNorm("tbl_norm_fodermiddel", "fdm", BarleyFeed,
                {{"f_fdm_fodermiddel", Variant::Text("Byg")},
                 {"f_fdm_fodermiddelkode", Variant::Int(101)},
                 {"f_fdm_partinr", Variant::Int(1)},
                 {"f_fdm_toerstof_pct", Variant::Float(87)},
                 {"f_fdm_kg_ts_pr_fe", Variant::Float(1.1)},
                 {"f_fdm_protein_gr_pr_kg_ts", Variant::Float(125)},
                 {"f_fdm_gr_p_pr_kg_ts", Variant::Float(4)}});
        AddNorm("tbl_norm_fodermiddel", "fdm", Silage,
                {{"f_fdm_fodermiddel", Variant::Text("Græsensilage")},
                 {"f_fdm_fodermiddelkode", Variant::Int(501)},
                 {"f_fdm_partinr", Variant::Int(1)},
                 {"f_fdm_toerstof_pct", Variant::Float(35)},
                 {"f_fdm_kg_ts_pr_fe", Variant::Float(1.2)},
                 {"f_fdm_protein_gr_pr_kg_ts", Variant::Float(150)},
                 {"f_fdm_gr_p_pr_kg_ts", Variant::Float(3)}});
        AddNorm("tbl_norm_maelk", "mlk", 100000001,
                {{"f_mlk_art", Variant::Text("Komælk")}, {"f_mlk_p_pct", Variant::Float(0.095)}});
        AddNorm("tbl_norm_aeg", "aeg", 100000001,
                {{"f_aeg_art", Variant::Text("Hønseæg")}, {"f_aeg_n_pct", Variant::Float(1.84)}});
        // The two protein percentages set how much nitrogen the ammonia tests see taken up: from 4
        // to 9 % of dry matter is 5 points, counted on the 85 % of the straw that is dry matter.
        // Changing any of the three figures changes the 752 kg N expected further down.
        AddNorm("tbl_norm_foderhalm", "fdh", StrawKind,
                {{"f_fdh_art", Variant::Text("Byghalm")},
                 {"f_fdh_toerstofprocent", Variant::Float(85)},
                 {"f_fdh_protein1_pct_af_ts", Variant::Float(4)},
                 {"f_fdh_protein2_pct_af_ts", Variant::Float(9)}});
    }
    // Clicks the empty line, then each further cell of the line being typed, fills it and leaves
    // it: the line's last cell with Tab. Tab past the last editable column leaves the grid and
    // posts the line, so a cell typed before others of the line is left with the Right arrow.
    void TypeLine(const std::vector<TypedCell>& cells) {
        // Number 0 is the empty line. The asserts here return from TypeLine alone, so a caller has
        // to wrap the call in ASSERT_NO_FATAL_FAILURE or the test would run on with a half-typed
        // line.
        int dataNo = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const TypedCell& c = cells[i];
            ASSERT_TRUE(TypeCell(dataNo, c.field, QString::fromStdString(c.typed))) << c.field;
            // A drop-down cell, or a cell whose editor has already closed, gets no key. A line
            // that ends in a drop-down is thus not left with Tab, and the test relies on LeaveNode
            // to have it stored.
            if (user->Editor() && !user->Editor()->inherits("QComboBox")) {
                user->Press(i + 1 < cells.size() ? Qt::Key_Right : Qt::Key_Tab);
            }
            // Filling the first cell turns the empty line into a numbered one. The next cell must
            // be typed into that number; going on with 0 would address the empty line again and
            // could spread one line over several. A number below 1 means that no line came into
            // being.
            dataNo = page->grdChildDetail()->CurrentDataNo();
            ASSERT_GE(dataNo, 1) << c.field;
        }
    }
    // Null fails by itself before the comparison, so a missing value cannot pass for an expected 0
    // or an empty text. Numbers are compared within 1e-9, since totals come from floating-point
    // arithmetic; other values are compared as text. The assert leaves this function alone, so a
    // caller's loop goes on to the line's remaining values.
    void ExpectStored(const StoredValue& v) {
        const Variant got = Stored(v.query, {Variant::Int(period1)});
        ASSERT_FALSE(got.IsNull()) << v.query;
        if (!v.expected.IsNumeric()) {
            EXPECT_EQ(got.AsString(), v.expected.AsString()) << v.query;
        } else {
            EXPECT_NEAR(got.AsFloat(), v.expected.AsFloat(), 1e-9) << v.query;
        }
    }
    // Table and column names are joined into the SQL because a parameter can stand for a value but
    // not for a name; both come from the test's own data. Lines of other periods are not counted.
    int LinesStored(const std::string& table, const std::string& periodColumn) {
        return int(Stored("SELECT COUNT(*) FROM " + table + " WHERE " + periodColumn + " = :p1",
                          {Variant::Int(period1)})
                       .AsInt());
    }
    int LinesStored(const TypedLine& line) { return LinesStored(line.table, line.periodColumn); }
};

// The two suites are kept apart because an instantiation hands its whole list to every TEST_P of
// its suite. TypedPages takes the lines as they are, RefusingPages the list spread out by
// LinesWithARefusal.
class TypedPages : public TypedPage, public ::testing::WithParamInterface<TypedLine> {};
// The pages with a column where a typed value can be refused (not a list of choices only).
class RefusingPages : public TypedPages {};

// Spreads each line into one entry per refusal, so that the test needs to look at refused alone. A
// line with a refusal of its own and two in alsoRefused gives three entries: the line itself, and
// two copies with the further refusal put in place of refused and its name added to the line's.
// That added name must not be empty or repeated within the line, as gtest does not accept two
// tests of the same name in a suite.
std::vector<TypedLine> LinesWithARefusal() {
    std::vector<TypedLine> lines;
    for (const TypedLine& line : TypedLines()) {
        if (!line.refused.field.empty()) {
            lines.push_back(line);
        }
        for (const RefusedValue& r : line.alsoRefused) {
            TypedLine further = line;
            further.name += r.name;
            further.refused = r;
            lines.push_back(further);
        }
    }
    return lines;
}

TEST_P(TypedPages, ALineTypedIntoEveryColumnIsStoredWithThePeriodsTotals) {
    const TypedLine& line = GetParam();
    ASSERT_NE(OpenNode(line.node, line.subPage), nullptr);
    if (line.list >= 0) {
        ASSERT_TRUE(ChooseList(line.list));
    }
    // Locked fields count as accounted for, although nothing is typed into them. Before typing,
    // both of a pair are still open and would otherwise be reported as forgotten.
    std::set<std::string> typed(line.locked.begin(), line.locked.end());
    for (const TypedCell& c : line.cells) {
        typed.insert(c.field);
    }
    // Guards the test data against the pages: a column that becomes editable without a cell in the
    // line fails here by name. It has to run before TypeLine, while the line's locked fields are
    // still open.
    for (const std::string& f : EditableFields()) {
        EXPECT_TRUE(typed.count(f)) << f << " can be typed into but is not in the line";
    }
    ASSERT_NO_FATAL_FAILURE(TypeLine(line.cells));
    // The open fields are asked for again after typing, because filling one of a pair is what
    // closes the other. The list from before typing would still hold both.
    const std::vector<std::string> open = EditableFields();
    for (const std::string& f : line.locked) {
        EXPECT_EQ(std::count(open.begin(), open.end(), f), 0) << f << " stays open beside its pair";
    }
    // Comparing with an empty list, rather than asking whether it is empty, makes a failure print
    // the texts that came up.
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(messages, std::vector<std::string>{});
    // The node is left before anything is read back, so that whatever the page still holds has
    // been stored. The message is added only when there is one, because back() on an empty vector
    // is undefined.
    ASSERT_TRUE(LeaveNode()) << (messages.empty() ? std::string() : messages.back());
    // Exactly one line: none would mean the typing was lost, and two that the cells were spread
    // over several lines or the line was stored twice.
    EXPECT_EQ(LinesStored(line), 1);
    for (const StoredValue& v : line.stored) {
        ExpectStored(v);
    }
}

TEST_P(RefusingPages, ARefusedValueStaysInItsCellWithItsBoxAndStoresNothing) {
    const TypedLine& line = GetParam();
    ASSERT_NE(OpenNode(line.node, line.subPage), nullptr);
    if (line.list >= 0) {
        ASSERT_TRUE(ChooseList(line.list));
    }
    // Some columns open only after others are filled. A failure to type one of these cells stops
    // the test here, before it could be taken for the refusal itself.
    for (const TypedCell& c : line.refused.first) {
        ASSERT_TRUE(TypeCell(0, c.field, QString::fromStdString(c.typed))) << c.field;
    }
    ASSERT_TRUE(TypeCell(0, line.refused.field, QString::fromStdString(line.refused.typed)));
    user->Press(Qt::Key_Tab);
    // The whole list is compared, so a second box for the same value fails as well as a wrong
    // text.
    EXPECT_EQ(boxes, std::vector<std::string>{line.refused.box});
    // The raw text of the editor is compared, not a parsed number, so a value cut short or
    // reformatted on refusal would show. For the same reason the column is checked next: the text
    // has to stand in the refused cell and not in the one after it.
    EXPECT_EQ(user->EditorText().toStdString(), line.refused.typed) << "the value stays for correction";
    EXPECT_EQ(page->grdChildDetail()->CurrentIdxNo(), Column(line.refused.field));
    // The node is deliberately not left: the refused value is still in its cell, and what counts
    // is that the Tab has posted no line to the table.
    EXPECT_EQ(LinesStored(line), 0);
}

TEST_F(TypedPage, AnAmountChangedOnAStoredWasteLineIsStored) {
    ASSERT_NE(OpenNode(40), nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeLine({{"lf_aff_affaldstype", "Spildolie"}, {"f_aff_maengde_pr_aar", "12"}}));
    ASSERT_TRUE(LeaveNode());
    ASSERT_NE(OpenNode(40), nullptr);
    // After the node is reopened the stored line is number 1. Typing into 0 would start a new line
    // instead of changing this one. No key follows the changes, so LeaveNode has to bring them to
    // the table.
    ASSERT_TRUE(TypeCell(1, "f_aff_maengde_pr_aar", "13"));
    ASSERT_TRUE(TypeCell(1, "lf_aff_enhed", "kg"));
    ASSERT_TRUE(LeaveNode());
    EXPECT_EQ(Stored("SELECT f_aff_maengde_pr_aar FROM tbl_affald").AsFloat(), 13);
    // The unit is chosen by its text "kg" and stored as the id 1 of its norm.
    EXPECT_EQ(Stored("SELECT f_aff_enh_id FROM tbl_affald").AsInt(), 1);
    // The waste type was not touched on the second visit and must survive the update. Together
    // with the count of one below this shows that the line was changed in place, neither replaced
    // by a partial one nor added again.
    EXPECT_EQ(Stored("SELECT f_aff_tek_affald_id FROM tbl_affald").AsInt(), WasteOil);
    EXPECT_EQ(LinesStored("tbl_affald", "f_aff_per_id"), 1);
}

// The base information lives in the program's own property database: its lists are read back
// from there.
class BaseInformation : public TypedPage {
protected:
    // TypedPage::SetUp comes first because the session, the main window and the norm module used
    // below have to exist. The period is then entered in the program's database under the same id
    // as period1, which is the id the lists' lines are read back by. A failed assert in SetUp
    // keeps gtest from running the test body.
    void SetUp() override {
        TypedPage::SetUp();
        std::unique_ptr<TdmEvMain> dm = ProgramDatabases();
        ASSERT_NE(dm, nullptr);
        Exec(dm->dbEvEjendom,
             "INSERT INTO tbl_periode (f_per_id, f_per_med_id, f_per_periode_start, f_per_periode_slut) "
             "VALUES (:p1, 1, :p2, :p3)",
             {Variant::Int(period1), Variant::Date(session.CurrentPeriodStart),
              Variant::Date(session.CurrentPeriodEnd)});
        // The path is taken while dm is still held here; after the move further down the local
        // pointer is null.
        programDb = dm->WorkPropertyDbName;
        // The module keeps working on the object behind dm. Handing dm over later moves the
        // pointer and not the object, so the reference given here stays valid as long as the
        // application holds it.
        auto grund = std::make_unique<TdmGrundoplysninger>(*dm, main->Session, app.get());
        // As the program's start wires them: the texts are the norm module's.
        grund->SetNormTexts(&app->As<TdmNormerAndet>(EvSlot::dmNormerAndet)->cdsNormTekster);
        app->Adopt(EvSlot::dmGrundoplysninger, std::move(grund));
        app->Adopt(EvSlot::dmEvMain, std::move(dm));
    }
    // The first column of the first row of the period's lines in the program's database.
    Variant StoredInProgram(const std::string& sql) {
        // A separate connection is opened for each query and closed again, so the answer comes
        // from the database itself and not from the data sets the page works on. The value is
        // taken out before the connection closes.
        TDAODatabase stored("dbProgramLaeser");
        stored.DatabaseName = programDb;
        stored.Open();
        const Variant v = Scalar(stored, sql, {Variant::Int(period1)});
        stored.Close();
        return v;
    }

    std::filesystem::path programDb;
};

// The environmental approvals take the approved and registered livestock units with a decimal.
TEST_F(BaseInformation, TheApprovedLivestockUnitsKeepTheirDecimal) {
    // The text must be there before the node is opened, as the line below chooses it in the
    // drop-down by this wording.
    AddNorm("tbl_norm_tekster", "tek", 100000031,
            {{"f_tek_teg_id", Variant::Int(87)}, {"f_tek_tekst", Variant::Text("Godkendt efter § 12")}});
    ASSERT_NE(OpenNode(0), nullptr);
    ASSERT_TRUE(ChooseList(2));
    // One figure is typed with a comma and the other with a point. Both must be read as decimals:
    // "7,5" is stored as 7.5 and "0.5" as 0.5, not as 75 or 5. The two values are exact in binary,
    // so they can be compared without a tolerance.
    ASSERT_NO_FATAL_FAILURE(TypeLine({{"lf_mil_miljoegodkendelse", "Godkendt efter § 12"},
                                      {"f_mil_godkendt_til_antal_de", "7,5"},
                                      {"f_mil_antal_de_registr_kommune", "0.5"}}));
    ASSERT_TRUE(LeaveNode()) << (messages.empty() ? std::string() : messages.back());
    const std::string where = " FROM tbl_bedrift_miljoegodkendelse WHERE f_mil_per_id = :p1";
    EXPECT_EQ(StoredInProgram("SELECT f_mil_tek_miljoegodkend_id" + where).AsInt(), 100000031);
    EXPECT_DOUBLE_EQ(StoredInProgram("SELECT f_mil_godkendt_til_antal_de" + where).AsFloat(), 7.5);
    EXPECT_DOUBLE_EQ(StoredInProgram("SELECT f_mil_antal_de_registr_kommune" + where).AsFloat(), 0.5);
}

// The other lists take one text of their group each, chosen in the line's drop-down.
TEST_F(BaseInformation, TheTextChosenInEachOtherListIsStored) {
    // List 2 is left out because the approvals' test above covers it. The text ids differ from
    // each other and from those of the shared norms, so a stored id points to one text.
    const struct {
        int list, group, text;
        const char* name;
        const char* lookup;
        const char* table;
        const char* tag;
        const char* idColumn;
    } lists[] = {
        {0, 86, 100000032, "Maskinstation", "lf_bak_biaktivitet", "tbl_bedrift_biaktivitet", "bak",
         "f_bak_tek_biaktivitet_id"},
        {1, 85, 100000033, "Planteavl", "lf_hak_hovedaktivitet", "tbl_bedrift_hovedaktivitet", "hak",
         "f_hak_tek_hovedaktivitet_id"},
        {3, 88, 100000034, "Energiforbrug \"pr. ha\"", "lf_res_ressource_miljoe",
         "tbl_bedrift_ressource_miljoe", "res", "f_res_tek_ressource_miljoe_id"},
    };
    // The texts of the three groups are all in place before the first list is opened, so each list
    // is tried with the other groups' texts present too.
    for (const auto& l : lists) {
        AddNorm("tbl_norm_tekster", "tek", l.text,
                {{"f_tek_teg_id", Variant::Int(l.group)}, {"f_tek_tekst", Variant::Text(l.name)}});
    }
    for (const auto& l : lists) {
        SCOPED_TRACE(l.table);
        ASSERT_NE(OpenNode(0), nullptr);
        ASSERT_TRUE(ChooseList(l.list));
        // The list must have the drop-down as its one editable column. A further column would go
        // untested, and fails here instead.
        EXPECT_EQ(EditableFields(), std::vector<std::string>{l.lookup});
        ASSERT_NO_FATAL_FAILURE(TypeLine({{l.lookup, l.name}}));
        ASSERT_TRUE(LeaveNode()) << (messages.empty() ? std::string() : messages.back());
        const std::string tag = l.tag;
        // The period column is built from the tag: "bak" gives f_bak_per_id. The count comes
        // first, so that the id read next is known to be from the period's one line.
        EXPECT_EQ(StoredInProgram("SELECT COUNT(*) FROM " + std::string(l.table) + " WHERE f_" + tag +
                                  "_per_id = :p1")
                      .AsInt(),
                  1);
        EXPECT_EQ(StoredInProgram("SELECT " + std::string(l.idColumn) + " FROM " + l.table + " WHERE f_" +
                                  tag + "_per_id = :p1")
                      .AsInt(),
                  l.text);
    }
}

// A straw line that takes up more nitrogen than the period's ammonia held is refused; the user
// undoes it (Escape twice: the cell, then the line; or "Fortryd linie") and can leave the node.
TEST_F(TypedPage, AStrawLineRefusedForItsAmmoniaIsUndoneAndTheNodeLeft) {
    const std::string refused =
        "fejl: Opfanget mængde ammoniak overstiger anvendt mængde kvælstof i ammoniak";
    // Both ways of undoing run in the same database. The second round can start from an empty list
    // only because the first one ends by checking that no straw line was left behind.
    for (const bool byMenu : {true, false}) {
        SCOPED_TRACE(byMenu ? "Fortryd linie" : "Escape");
        // Cleared for each round, so that the message checked below is from this round and not
        // left from the one before.
        messages.clear();
        ASSERT_NE(OpenNode(14), nullptr);
        ASSERT_NO_FATAL_FAILURE(TypeLine({{"lf_tah_foderhalm", "Byghalm"}, {"f_tah_mgd_kg", "10000"}}));
        // No ammonia has been typed in this test, so the 68 kg N that 10000 kg of straw takes up
        // has nothing to be drawn from. The refusal comes when the node is left, not while the
        // cells are typed.
        EXPECT_FALSE(LeaveNode());
        ASSERT_FALSE(messages.empty());
        // Searching backwards from position 0 can match at the start alone, so the message has to
        // begin with the text but may go on with details.
        EXPECT_EQ(messages.back().rfind(refused, 0), 0u) << messages.back();
        if (byMenu) {
            // The menu item belongs to the main window and not to the page, so the page is first
            // named as the active detail form for the undo to be aimed at.
            main->SetActiveDetailForm(page);
            main->Action("actMainRedFortrydLinie")->Click();
        } else {
            user->Press(Qt::Key_Escape);
            user->Press(Qt::Key_Escape);
        }
        GridUser::Settle();
        EXPECT_TRUE(LeaveNode());
        EXPECT_EQ(LinesStored("tbl_tab_ammoniak_halm", "f_tah_per_id"), 0);
    }
}

TEST_F(TypedPage, TheAmmoniaTypedAndLeftWithTabIsStoredAndTheStrawLineWithIt) {
    auto* ammonia = dynamic_cast<TfrmAmmoniakTilHalm*>(OpenNode(14));
    ASSERT_NE(ammonia, nullptr);
    // The click gives the edit the focus, as the edit stands outside the grid and the grid's
    // typing helpers do not reach it. The Tab afterwards is what makes the edit hand over its
    // value.
    QTest::mouseClick(ammonia->edtMaengde, Qt::LeftButton);
    GridUser::Settle();
    QTest::keyClicks(ammonia->edtMaengde, "1000");
    QTest::keyClick(ammonia->edtMaengde, Qt::Key_Tab);
    GridUser::Settle();
    // Read before the node is left: the edit stores its value on Tab by itself, unlike a check
    // made only after LeaveNode.
    EXPECT_EQ(Stored("SELECT f_amh_maengde_kg FROM tbl_ammoniak_halm WHERE f_amh_per_id = :p1",
                     {Variant::Int(period1)})
                  .AsInt(),
              1000);
    // 1000 kg of ammonia is stored as 820 kg N, that is 82 %. The page's own field has to show the
    // same figure as the table.
    EXPECT_EQ(Stored("SELECT f_amh_kg_n FROM tbl_ammoniak_halm").AsInt(), 820);
    EXPECT_EQ(ammonia->edtKgN->Text().toStdString(), "820");
    // 10000 kg straw at 85 % dry matter takes up 5 % protein: 68 kg N of the 820.
    ASSERT_NO_FATAL_FAILURE(TypeLine({{"lf_tah_foderhalm", "Byghalm"}, {"f_tah_mgd_kg", "10000"}}));
    ASSERT_TRUE(LeaveNode()) << (messages.empty() ? std::string() : messages.back());
    EXPECT_EQ(Stored("SELECT f_tah_mgd_kg FROM tbl_tab_ammoniak_halm").AsInt(), 10000);
    EXPECT_EQ(Stored("SELECT f_tah_fdh_id FROM tbl_tab_ammoniak_halm").AsInt(), StrawKind);
    // The nitrogen left over: 10000 kg at 85 % is 8500 kg dry matter, 5 % of it is 425 kg protein,
    // and at 6.25 kg protein per kg N that is 68 kg N. 820 less 68 gives 752.
    EXPECT_EQ(Stored("SELECT f_ahk_tab_ammoniak_kg_n FROM tbl_ammoniak_halm_kons WHERE f_akh_per_id = :p1",
                     {Variant::Int(period1)})
                  .AsInt(),
              752);
}

// The deposition's rates are typed into their edits beside the grid: each one left with Tab is
// stored in the period's row; a rate outside its edit's limits gives its box, stays in the edit
// for correction and leaves the stored rate as it was (not the 100 or the 0 typed on the way).
TEST_F(TypedPage, TheDepositionRatesTypedIntoTheirEditsAreStored) {
    auto* deposition = dynamic_cast<TfrmRegistreringDepositionVanding*>(OpenNode(16));
    ASSERT_NE(deposition, nullptr);
    const char* const columns[] = {"f_ded_kg_n_pr_ha", "f_ded_kg_p_pr_ha", "f_ded_kg_k_pr_ha",
                                   "f_ded_kg_mg_pr_ha", "f_ded_kg_s_pr_ha"};
    // P and Mg take one decimal.
    const char* const typed[] = {"15", "1,5", "4", "2,5", "12"};
    // The arrays go together by position: entry i is the column, the typed text and the stored
    // number of Rate(i). A rate added to one of them must be added to the others and to the loops'
    // count.
    const double rates[] = {15, 1.5, 4, 2.5, 12};
    for (int i = 0; i < 5; ++i) {
        TypeIntoEdit(deposition->Rate(i), typed[i]);
    }
    EXPECT_EQ(boxes, std::vector<std::string>{});
    auto stored = [this](const std::string& column) {
        return Stored("SELECT " + column + " FROM tbl_deposition WHERE f_ded_per_id = :p1",
                      {Variant::Int(period1)});
    };
    // Read after all five have been typed, so that a rate overwritten by the storing of a later
    // one is found as well.
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(stored(columns[i]).AsFloat(), rates[i], 1e-9) << columns[i];
    }
    const struct {
        int rate;
        const char* typed;
        const char* box;
    } refused[] = {{0, "1000", OutOfRange}, {1, "0,25", "Feltet tager højst én decimal"}};
    // The first round leaves 1000 standing in its edit while the second types into another. Since
    // exactly one box is expected again, the value already refused must not raise its box a second
    // time.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        boxes.clear();
        TypeIntoEdit(deposition->Rate(r.rate), r.typed);
        EXPECT_EQ(boxes, std::vector<std::string>{r.box});
        EXPECT_EQ(deposition->Rate(r.rate)->Text().toStdString(), r.typed) << "kept for correction";
        EXPECT_NEAR(stored(columns[r.rate]).AsFloat(), rates[r.rate], 1e-9) << "the stored rate stands";
    }
}

// The farm's glyphosate and wild-oat BI beside the treatment-index grid, likewise.
TEST_F(TypedPage, TheFarmsBehandlingsindexTypedIntoItsEditsIsStored) {
    auto* index = dynamic_cast<TfrmRegistreringPesticiderBehandlingsindex*>(OpenNode(31));
    ASSERT_NE(index, nullptr);
    auto stored = [this](const std::string& column) {
        return Stored("SELECT " + column + " FROM tbl_pesticider_beh_index_maaltal WHERE f_pbd_per_id = :p1",
                      {Variant::Int(period1)});
    };
    // Both figures go into the same row of the period, so each is read back after the two have
    // been typed.
    TypeIntoEdit(index->edtKvikBI, "1,25");
    TypeIntoEdit(index->edtFlyvehavremidlerBI, "0,4");
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(stored("f_pbd_kvik_BI").AsFloat(), 1.25);
    EXPECT_DOUBLE_EQ(stored("f_pbd_flyvehavremidler_BI").AsFloat(), 0.4);
    TypeIntoEdit(index->edtKvikBI, "1,375");
    EXPECT_EQ(boxes, std::vector<std::string>{"Feltet tager højst 2 decimaler"});
    EXPECT_EQ(index->edtKvikBI->Text().toStdString(), "1,375") << "kept for correction";
    EXPECT_DOUBLE_EQ(stored("f_pbd_kvik_BI").AsFloat(), 1.25) << "not the 1,37 typed on the way";
}

// The areas beside the crops' grid, likewise: 12345 ha (at most 9999,9) keeps the 120,5 ha stored,
// not the 1234 typed on the way.
TEST_F(TypedPage, TheAreasTypedIntoTheirEditsAreStored) {
    auto* area = dynamic_cast<TfrmArealOgProduktion*>(OpenNode(2));
    ASSERT_NE(area, nullptr);
    auto stored = [this](const std::string& column) {
        return Stored("SELECT " + column + " FROM tbl_areal WHERE f_are_per_id = :p1",
                      {Variant::Int(period1)});
    };
    TypeIntoEdit(area->Edit(TArealBalance::DyrketAreal), "120,5");
    TypeIntoEdit(area->Edit(TArealBalance::Skov), "4");
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(stored("f_are_dyrket_ha").AsFloat(), 120.5);
    // The total is worked out from the two areas: 120.5 and 4 give 124.5.
    EXPECT_DOUBLE_EQ(stored("f_are_samlet_ha").AsFloat(), 124.5);
    TypeIntoEdit(area->Edit(TArealBalance::DyrketAreal), "12345");
    EXPECT_EQ(boxes, std::vector<std::string>{OutOfRange});
    EXPECT_EQ(area->Edit(TArealBalance::DyrketAreal)->Text().toStdString(), "12345") << "kept for correction";
    EXPECT_DOUBLE_EQ(stored("f_are_dyrket_ha").AsFloat(), 120.5);
    // The total must stand as well. Had the refused figure, or the 1234 on the way to it, been
    // taken in, the total would be 12349 or 1238.
    EXPECT_DOUBLE_EQ(stored("f_are_samlet_ha").AsFloat(), 124.5);
}

// The active substance's reference figure beside its grid, likewise.
TEST_F(TypedPage, TheActiveSubstancesReferenceFigureTypedIntoItsEditIsStored) {
    auto* substance = dynamic_cast<TfrmRegistreringPesticiderAktivstof*>(OpenNode(32));
    ASSERT_NE(substance, nullptr);
    auto stored = [this] {
        return Stored(
            "SELECT f_pas_referencetal_aktivstof FROM tbl_pesticider_aktivstof_sum WHERE f_pas_per_id = :p1",
            {Variant::Int(period1)});
    };
    TypeIntoEdit(substance->edtReferencetalAktivstof, "1,25");
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(stored().AsFloat(), 1.25);
    // Three digits are beyond the edit's limit, and the stored 1.25 has to outlast the 1 and the
    // 12 the edit holds while the figure is typed.
    TypeIntoEdit(substance->edtReferencetalAktivstof, "123");
    EXPECT_EQ(boxes, std::vector<std::string>{OutOfRange});
    EXPECT_EQ(substance->edtReferencetalAktivstof->Text().toStdString(), "123") << "kept for correction";
    EXPECT_DOUBLE_EQ(stored().AsFloat(), 1.25);
}

// Tab and the keypad's Enter from an open cell editor write the cell and go to the next one, as the
// Right arrow does; a refused value gives its box and keeps the user in the cell for correction.
TEST_F(TypedPage, TabAndTheKeypadsEnterWriteTheCellAndGoToTheNext) {
    // In Qt, Key_Enter is the keypad's key and Key_Return the main keyboard's, so the keypad
    // modifier goes with the former.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier}, {"Enter", Qt::Key_Enter, Qt::KeypadModifier}};
    const std::string meter = "f_eed_elmaaler";
    const std::string kwh = "f_eed_elforbrug_registr_kwh";
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(OpenNode(34), nullptr);
        TKvCustomTableGrid* grid = page->grdChildDetail();
        TDataSet* lines = page->DetailCDS();
        ASSERT_TRUE(TypeCell(0, meter, "Stald Ø"));
        user->Press(k.key, k.modifiers);
        // Read from the page's data set, not the database: the cell is written when the key is
        // pressed, although the line itself is not yet stored.
        EXPECT_EQ(lines->FieldByName(meter).AsString(), "Stald Ø") << "written at once";
        ASSERT_EQ(grid->CurrentIdxNo(), Column(kwh));
        // The next cell must already have its editor open, as the following lines type straight
        // into it without clicking the cell first.
        ASSERT_NE(user->Editor(), nullptr);

        user->TypeOver("-500");
        user->Press(k.key, k.modifiers);
        EXPECT_EQ(boxes, std::vector<std::string>{OutOfRange});
        EXPECT_EQ(grid->CurrentIdxNo(), Column(kwh));
        EXPECT_EQ(user->EditorText().toStdString(), "-500") << "kept for correction";
        // The refused -500 may stand in the editor but must not have reached the line's field.
        EXPECT_TRUE(lines->FieldByName(kwh).IsNull());

        boxes.clear();
        user->TypeOver("12000");
        user->Press(k.key, k.modifiers);
        EXPECT_EQ(boxes, std::vector<std::string>{});
        EXPECT_EQ(lines->FieldByName(kwh).AsInteger(), 12000);
        // Greater rather than exactly one more: the key goes on to a later column, and the test
        // does not depend on which one follows.
        EXPECT_GT(grid->CurrentIdxNo(), Column(kwh));
        ASSERT_TRUE(LeaveNode()) << (messages.empty() ? std::string() : messages.back());
    }
    // Two rounds with the same meter and reading give two lines; neither key may lose its line or
    // overwrite the other's.
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM tbl_forbrug_el_detail WHERE f_eed_per_id = :p1 AND "
                     "f_eed_elmaaler = 'Stald Ø' AND f_eed_elforbrug_registr_kwh = 12000",
                     {Variant::Int(period1)})
                  .AsInt(),
              2);
}

// gtest takes the name as part of the test's name, so a line's name may hold letters, digits and
// underscores only, and must be neither empty nor used twice in a suite.
std::string NameOf(const ::testing::TestParamInfo<TypedLine>& line) {
    return line.param.name;
}

// The lists are built when the tests are registered, before any SetUp has run, so the functions
// that make them cannot use the fixture's databases or session.
INSTANTIATE_TEST_SUITE_P(EveryPage, TypedPages, ::testing::ValuesIn(TypedLines()), NameOf);
INSTANTIATE_TEST_SUITE_P(EveryPage, RefusingPages, ::testing::ValuesIn(LinesWithARefusal()), NameOf);

} // namespace
} // namespace kv
