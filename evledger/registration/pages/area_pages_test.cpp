/*
 * Drives the registration pages on the fixture's databases and compares what they show with what
 * the tables hold. A test typically builds a page on an area module, opens its datasets with
 * actAabnCDS, changes lines through the dataset, the grid's callbacks or a menu command, reads the
 * totals back with SQL or from the open dataset, and closes with actLukCDS before the page is
 * deleted. Other tests go the tree's way: the modules are put in the program's slots,
 * RegisterAreaPages fills a host, and the factory found by page kind makes the form. Where an area
 * has both lines and sums, that form is a container whose InitPages has to run before its Detail
 * and Sum pages are used. The tests lean on shared state: the session's current period, the
 * recorded messages, and the filters and indexes left on the norm lists.
 */
#include "evledger/registration/pages/area_kons_page.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <cstring>
#include <map>

#include "evledger/norms/dm_normer_afgroeder.h"
#include "evledger/norms/dm_normer_andet.h"
#include "evledger/norms/dm_normer_husdyr.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/area_factories.h"
#include "evledger/registration/dm_ammoniak_til_halm.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/registration/dm_datagrundlag_regnskabspraksis.h"
#include "evledger/registration/dm_deposition_vanding.h"
#include "evledger/registration/dm_energi_el.h"
#include "evledger/registration/dm_energi_fossil.h"
#include "evledger/registration/dm_energi_halm_trae.h"
#include "evledger/registration/dm_foder_opfodret.h"
#include "evledger/registration/dm_grovfoder_opfodret.h"
#include "evledger/registration/dm_koeb_af_dyr.h"
#include "evledger/registration/dm_koeb_af_grovfoder.h"
#include "evledger/registration/dm_koeb_beholdning_foder_halm.h"
#include "evledger/registration/dm_koeb_beholdning_handels_goedning.h"
#include "evledger/registration/dm_koeb_beholdning_udsaed.h"
#include "evledger/registration/dm_koeb_kvaelstoffiksering.h"
#include "evledger/registration/dm_koeb_organisk_goedning.h"
#include "evledger/registration/dm_pesticider_aktivstof.h"
#include "evledger/registration/dm_pesticider_behandlingsindex.h"
#include "evledger/registration/dm_salg_aeg.h"
#include "evledger/registration/dm_salg_beholdning_afgroeder.h"
#include "evledger/registration/dm_salg_beholdning_grovfoder.h"
#include "evledger/registration/dm_salg_beholdning_organisk_goedning.h"
#include "evledger/registration/dm_salg_dyr.h"
#include "evledger/registration/dm_salg_maelk.h"
#include "evledger/registration/dm_stroeelse.h"
#include "evledger/registration/dm_tekniske_anlaeg.h"
#include "evledger/registration/dm_udbragt_husdyrgoedning.h"
#include "evledger/registration/dm_vand_markvanding.h"
#include "evledger/registration/pages/ammonia_page.h"
#include "evledger/registration/pages/area_page_registry.h"
#include "evledger/registration/pages/detail_sum_pages.h"
#include "evledger/registration/pages/documentation_pages.h"
#include "evledger/registration/pages/energy_pages.h"
#include "evledger/registration/pages/livestock_page.h"
#include "evledger/registration/pages/pages_fixture_test_support.h"
#include "evledger/registration/pages/sales_pages.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/qv_mem.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/controls/kv_integer_max.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/test_application.h"

namespace kv {
namespace {

class RegistrationPages : public PagesFixture {
protected:
    // The base SetUp comes first, because the main form, the session and the databases used here
    // are made by it.
    void SetUp() override {
        PagesFixture::SetUp();
        // The main form has a session of its own. With the same dialogs in it, the questions and
        // errors raised through the main form also reach the handlers a test sets or reads.
        main->Session.Dialogs = session.Dialogs;
        // The source is static and so shared by all child detail forms. The list is indexed by
        // unit id: 1001 entries cover the ids 0 to 1000, and the ids other than 1 and 5 give an
        // empty name.
        TKvChildDetailForm::UnitNamesSource() = [] {
            std::vector<std::string> names(1001);
            names[1] = "kg";
            names[5] = "l";
            return names;
        };
        norms = std::make_unique<TEvNormModules>(dbEvNormer, session);
    }
    void TearDown() override {
        // The source would otherwise outlive this test and be used by pages of later tests in the
        // same process.
        TKvChildDetailForm::UnitNamesSource() = nullptr;
        PagesFixture::TearDown();
    }
    // The norm modules for tests that build an area module by hand. They are destroyed with the
    // fixture object, after TearDown, so modules and pages local to a test body are gone by then.
    std::unique_ptr<TEvNormModules> norms;
};

TEST_F(RegistrationPages, TheElectricityPageShowsTheLinesAndTheTotalsStoredWithThem) {
    // The module stands on the stack and the page works on its datasets, so the page is deleted
    // before the test body ends.
    TdmEnergiEl el(dbEvEjendom, session);
    auto* page = new TfrmRegistreringEnergiEl(*main, main, main, el, 34);
    EXPECT_EQ(page->objectName().toStdString(), "frmRegistreringEnergiEl");
    // Help contexts of line pages are 11200000 plus 100 times the node number given last to the
    // constructor: node 34 gives 11203400.
    EXPECT_EQ(page->HelpContext(), 11203400u);
    page->actAabnCDS();
    EXPECT_EQ(page->DetailCDS(), &el.cdsEnergiElDetail);
    EXPECT_EQ(page->KonsCDS(), &el.cdsEnergiElKons);
    // The two meters use 12000 and 4500 kWh, and 500 kWh of each is private, which leaves 11500 +
    // 4000 = 15500 kWh for the farm. The second name holds quotation marks, so the text has to
    // pass through storing and drawing unchanged.
    for (const auto& [meter, kwh] : {std::pair{"Stald", 12000}, {"Stuehus \"gl.\"", 4500}}) {
        el.cdsEnergiElDetail.Append();
        el.cdsEnergiElDetail.FieldByName("f_eed_elmaaler").SetAsString(meter);
        el.cdsEnergiElDetail.FieldByName("f_eed_elforbrug_registr_kwh").SetAsInteger(kwh);
        el.cdsEnergiElDetail.FieldByName("f_eed_forbrug_privat_kwh").SetAsInteger(500);
        el.cdsEnergiElDetail.Post();
    }
    // The follow-up of a deleted line stores the totals again.
    Exec(dbEvEjendom, "UPDATE tbl_forbrug_el_kons SET f_eek_forbrug_bedrift_kwh = 1");
    // The stored total was overwritten with 1 behind the page's back, so 15500 can only come from
    // a new calculation over the lines and not from the earlier posts.
    page->ExtraDeleteAction();
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT f_eek_forbrug_bedrift_kwh FROM tbl_forbrug_el_kons").AsInt(),
              15500);
    // The lines were posted on the dataset and not typed in the grid, so the grid is set up again
    // before the picture is drawn.
    page->grdChildDetail()->ReInit();
    Render(page, "evreg_el.png");
    page->actLukCDS();
    EXPECT_FALSE(el.cdsEnergiElDetail.Active());
    delete page;
}

TEST_F(RegistrationPages, TheMilkPageUnderNode21HasItsHelpContext) {
    // The milk line below points at this norm row by its id 100000001, so the norm has to exist
    // before the line is posted.
    AddNorm("tbl_norm_maelk", "mlk", 100000001,
            {{"f_mlk_art", Variant::Text("Komælk")}, {"f_mlk_p_pct", Variant::Float(0.095)}});
    TdmSalgMaelk milk(dbEvEjendom, session, norms->dmNormerHusdyr);
    auto* page = new TfrmRegistreringSalgMaelk(*main, main, main, milk, norms->dmNormerHusdyr, 21);
    // Node 21 gives 11200000 + 100 × 21 = 11202100.
    EXPECT_EQ(page->HelpContext(), 11202100u);
    page->actAabnCDS();
    milk.cdsSalgMaelkDetail.Append();
    milk.cdsSalgMaelkDetail.FieldByName("f_smd_mlk_id").SetAsInteger(100000001);
    milk.cdsSalgMaelkDetail.FieldByName("f_smd_solgt_mgd_kg").SetAsInteger(100000);
    milk.cdsSalgMaelkDetail.FieldByName("f_smd_protein_pct").SetAsFloat(3.4);
    milk.cdsSalgMaelkDetail.Post();
    // Both parts of the page are brought up to date by hand after the direct post: the grid with
    // the lines and the table with the totals.
    page->grdChildDetail()->ReInit();
    page->KvConsequenceTable1()->RefreshData();
    Render(page, "evreg_maelk.png");
    delete page;
}

TEST_F(RegistrationPages, AMilkRowWithoutKindIsRefusedAndTheCursorGoesToArt) {
    TdmSalgMaelk milk(dbEvEjendom, session, norms->dmNormerHusdyr);
    auto* page = new TfrmRegistreringSalgMaelk(*main, main, main, milk, norms->dmNormerHusdyr, 21);
    page->actAabnCDS();
    // Without a parent the page is a window of its own and can really be shown; as a child it
    // would stay hidden for as long as its parent is hidden.
    page->setParent(nullptr);
    page->resize(640, 300);
    page->show();
    page->grdChildDetail()->ReInit();
    QCoreApplication::processEvents();
    // Opens the empty last line as the grid does when the user enters it. The new row is then the
    // last record, which is why the record count taken next is also its number.
    page->grdChildDetailEnterEmptyLine();
    const int n = page->RowRecordCount();
    ASSERT_GE(n, 1);
    page->grdChildDetail()->GotoRecord(n);
    // The amount and the protein typed in their cells, no kind chosen.
    bool accept = true;
    const TFieldList& layout = page->RowLayout();
    // Plays the grid's part for two cell edits: copy the row's record, write the one cell at the
    // offset given by the row layout, and hand the whole record to the page with the column
    // number. Columns count from 1 and the layout's items from 0, so column 2 is Items[1].
    for (int col : {2, 3}) {
        TQVMem m(std::size_t(layout.RecordSize));
        std::memcpy(m.GetData(), page->RowRecord(n), std::size_t(layout.RecordSize));
        const std::size_t at = std::size_t(layout.Items[std::size_t(col - 1)].Offset);
        // The two setters take their arguments in opposite order, the value first in SetInt and
        // the offset first in SetReal. The casts to void give both branches of the conditional one
        // type.
        col == 2 ? (void)m.SetInt(100000, at) : (void)m.SetReal(at, 3.4);
        page->grdChildDetailNewValue(m.GetData(), n, col, accept);
    }
    // Cell edits are taken one by one; this call is the check of the whole row, made when the user
    // leaves it, and it is here that the missing kind is found.
    page->grdChildDetailEntityValue(n, accept);
    EXPECT_FALSE(accept);
    EXPECT_EQ(messages.back(), "fejl: Der er ikke valgt art");
    EXPECT_EQ(page->ErrorColumn(), 1) << "the cursor goes to the column Art";
    // A refused row is neither stored nor thrown away: the dataset stays in insert with the typed
    // values, so the user can add the kind and go on.
    EXPECT_EQ(milk.cdsSalgMaelkDetail.State(), TDataSetState::dsInsert);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_salg_maelk_detail").AsInt(), 0);
    // The refused row is still pending, so it is dropped before the datasets are closed.
    milk.cdsSalgMaelkDetail.Cancel();
    page->actLukCDS();
    delete page;
}

TEST_F(RegistrationPages, DeletingAnEggLineOnThePageRecomputesTheTotalsAtOnce) {
    AddNorm("tbl_norm_aeg", "aeg", 100000001,
            {{"f_aeg_art", Variant::Text("Hønseæg")}, {"f_aeg_n_pct", Variant::Float(1.84)}});
    // The totals follow from the norm's nitrogen percent: 1000 kg and 500 kg at 1.84 % give 18.4 +
    // 9.2 = 27.6 kg N, stored as 28.
    TdmSalgAeg eggs(dbEvEjendom, session, norms->dmNormerHusdyr);
    auto* page = new TfrmRegistreringSalgAeg(*main, main, main, eggs, norms->dmNormerHusdyr, 22);
    EXPECT_EQ(page->HelpContext(), 11202200u);
    page->actAabnCDS();
    for (int kg : {1000, 500}) {
        eggs.cdsSalgAegDetail.Append();
        eggs.cdsSalgAegDetail.FieldByName("f_sed_aeg_id").SetAsInteger(100000001);
        eggs.cdsSalgAegDetail.FieldByName("f_sed_solgt_mgd_kg").SetAsInteger(kg);
        eggs.cdsSalgAegDetail.Post();
    }
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT f_sek_kg_n FROM tbl_salg_aeg_kons").AsInt(), 28);
    page->setParent(nullptr);
    page->resize(640, 300);
    page->show();
    page->grdChildDetail()->ReInit();
    QCoreApplication::processEvents();
    // DeleteCurrentLine works on the grid's current record, so the position is set and confirmed
    // first. Record 1 is the line of 1000 kg.
    page->grdChildDetail()->GotoRecord(1);
    ASSERT_EQ(page->grdChildDetail()->CurrentDataNo(), 1);
    // The deletion and its follow-up are two calls: the first asks and removes the line, the
    // second stores the totals again.
    page->DeleteCurrentLine();
    page->ExtraDeleteAction();
    EXPECT_EQ(messages.back(), "spørgsmål: Slet linje ??");
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_salg_aeg_detail").AsInt(), 1);
    // The 500 kg left give 9.2 kg N, stored as 9. Had the wrong line gone, the 1000 kg left would
    // give 18.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT f_sek_kg_n FROM tbl_salg_aeg_kons").AsInt(), 9);
    // The open dataset is compared as well as the table, because the page shows its totals from
    // the dataset.
    EXPECT_EQ(eggs.cdsSalgAegKons.FieldByName("f_sek_kg_n").AsInteger(), 9);
    page->actLukCDS();
    delete page;
}

// Builds an area from three bare tables instead of a real module, so the generic pages are tested
// on nothing but what is registered for the area: three datasets and a function that stores the
// totals.
TEST_F(RegistrationPages, GenericPagesPickTheirAreaAndOpenOnSumWhenOnlySumsExist) {
    // A test area with group sums and no lines.
    TEvChain detail{"TestDetail"}, sum{"TestSum"}, kons{"TestKons"};
    Exec(dbEvEjendom, "CREATE TABLE t_detail (f_td_id INTEGER PRIMARY KEY AUTOINCREMENT, f_td_kg INTEGER)");
    Exec(dbEvEjendom, "CREATE TABLE t_sum (f_ts_id INTEGER PRIMARY KEY AUTOINCREMENT, f_ts_kg INTEGER)");
    Exec(dbEvEjendom, "CREATE TABLE t_kons (f_tk_id INTEGER PRIMARY KEY AUTOINCREMENT, f_tk_kg INTEGER)");
    Exec(dbEvEjendom, "INSERT INTO t_kons (f_tk_kg) VALUES (40)");
    TField& total = kons.cds.AddField<TIntegerField>("f_tk_kg");
    total.DisplayLabel = "Køb   |N|kg";
    total.Tag = 100;
    // The key is hidden from the page but flagged for the where clause and as key, so that an
    // update of a row can find it again.
    TField& key = kons.cds.AddField<TAutoIncField>("f_tk_id");
    key.Visible = false;
    key.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    TField& kg = sum.cds.AddField<TIntegerField>("f_ts_kg");
    kg.DisplayLabel = "Mængde|kg";
    kg.DisplayWidth = 70;
    kg.DisplayFormat = "#######";
    kg.Tag = 1;
    TField& sumKey = sum.cds.AddField<TAutoIncField>("f_ts_id");
    sumKey.Visible = false;
    sumKey.ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
    // The empty placeholder of an unknown area comes from the base information module.
    std::unique_ptr<TdmEvMain> dm = ProgramDatabases();
    // The pointer is used right below to build the base information module, so the test stops here
    // if the databases could not be made.
    ASSERT_NE(dm, nullptr);
    // The order matters: the module is built from *dm while the local pointer still owns the
    // object. The next Adopt moves that ownership to the program and leaves dm null, but the
    // object stays where it is, so a reference taken to it remains good.
    app->Adopt(EvSlot::dmGrundoplysninger,
               std::make_unique<TdmGrundoplysninger>(*dm, main->Session, app.get()));
    app->Adopt(EvSlot::dmEvMain, std::move(dm));
    // One sum row and no line: this is the state in which the pages should open on Sum.
    Exec(dbEvEjendom, "INSERT INTO t_sum (f_ts_kg) VALUES (40)");
    detail.Wire(dbEvEjendom, "SELECT * FROM t_detail");
    sum.Wire(dbEvEjendom, "SELECT * FROM t_sum");
    kons.Wire(dbEvEjendom, "SELECT * FROM t_kons");
    for (auto* c : {&detail, &sum, &kons}) {
        c->ApplyAfterPost();
    }
    // Counts the calls of the area's UpdateKons. The function captures the counter by reference,
    // so both belong to this test body.
    int updates = 0;
    TDetailSumAreas areas;
    TDetailSumArea area;
    area.Detail = &detail.cds;
    area.Sum = &sum.cds;
    area.Kons = &kons.cds;
    area.UpdateKons = [&] { ++updates; };
    // The area is registered as kind 7. The pages made below get the same table, and the number 7
    // is how they find their datasets in it.
    areas.Register(7, area);
    // Sub page 1 is Sum and 0 is Detail. Sum is chosen for an area that has sums and no lines;
    // once a line exists Detail wins although the sum row is still there, and a null area also
    // gives 0.
    EXPECT_EQ(TfrmRegistreringDetailSum::FirstSubPage(areas.Find(7)), 1);
    Exec(dbEvEjendom, "INSERT INTO t_detail (f_td_kg) VALUES (4)");
    EXPECT_EQ(TfrmRegistreringDetailSum::FirstSubPage(areas.Find(7)), 0);
    EXPECT_EQ(TfrmRegistreringDetailSum::FirstSubPage(nullptr), 0);
    // The line goes again, so the container made next meets an area with sums alone and has to
    // start on page 1.
    Exec(dbEvEjendom, "DELETE FROM t_detail");

    auto* container = new TfrmRegistreringDetailSum(*main, main, main, areas, 7, 9);
    EXPECT_EQ(container->nbpDetailSum->DefaultPageIndex(), 1);
    auto* sumPage = new TfrmSumKons(*main, main, main, areas, 7, 9);
    // Sum pages have their own series of help contexts, 11300000 plus 100 times the node: node 9
    // gives 11300900.
    EXPECT_EQ(sumPage->HelpContext(), 11300900u);
    sumPage->actAabnCDS();
    EXPECT_EQ(sumPage->DetailCDS(), &sum.cds);
    EXPECT_EQ(sumPage->KonsCDS(), &kons.cds);
    sumPage->ExtraDeleteAction();
    EXPECT_EQ(updates, 1);
    sumPage->actLukCDS();
    EXPECT_FALSE(sum.cds.Active());
    // An area without its module shows no dataset of another area.
    auto* unknown = new TfrmDetailKons(*main, main, main, areas, 12, 9);
    unknown->actAabnCDS();
    EXPECT_EQ(unknown->DetailCDS(), &main->dmGrundoplysninger()->cdsTomDataset);
    unknown->ExtraDeleteAction();
    // The count stays at 1: without an area there are no totals to store, and the function of kind
    // 7 is not called in its place.
    EXPECT_EQ(updates, 1);
    Render(container, "evreg_detailsum.png");
    delete unknown;
    delete sumPage;
    delete container;
}

TEST_F(RegistrationPages, EveryAreaNodeOpensItsModulesPageOnTheCurrentPeriod) {
    // The new period is linked to period1 as its predecessor, so two periods exist and the checks
    // below can tell whether a page reads the current one.
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    // The period is set before the modules are made and before any page is opened, so the datasets
    // get this id in their parameter.
    session.CurrentPeriodId = period2;
    UseFixtureFactories();
    // Fills the slots from the factories. It has to come before the pages are asked for, because
    // an area without its module gives no form.
    app->CreateRest();
    TRegistreringHost host;
    RegisterAreaPages(host, *main);
    TKvMenuItem* basis = main->Action("actMainRedBasisvaerdi");
    ASSERT_NE(basis, nullptr);
    using Sets = std::pair<TClientDataSet*, TClientDataSet*>;
    struct Case {
        // A node's position in the tree, which is not its page kind. Node 14, for example, has
        // page kind 11, and the node's PageKind leads from one to the other.
        int node;
        // The module's Detail and Sum datasets; no Sum: the area has a Detail page alone.
        std::function<Sets()> sets;
        // Whether the Detail page, or the page that stands alone, enables the basis value command.
        // Sum pages are checked with false throughout.
        bool basis;
    };
    // Each entry looks its module up when it is called. An empty slot or a module of another type
    // gives a pair of nulls, which the loop reports under the node's caption instead of reading
    // through a null pointer.
    const Case cases[] = {
        {6, [this] { auto* m = app->As<TdmBesaetning>(EvSlot::dmBesaetning); return m ? Sets{&m->cdsBesaetningDetail, nullptr} : Sets{}; }, true},
        {8, [this] { auto* m = app->As<TdmKoebAfDyr>(EvSlot::dmKoebAfDyr); return m ? Sets{&m->cdsKoebAfDyrDetail, &m->cdsKoebAfDyrSum} : Sets{}; }, false},
        {9, [this] { auto* m = app->As<TdmKoebBeholdningFoderHalm>(EvSlot::dmKoebBeholdningFoderHalm); return m ? Sets{&m->cdsKoebBeholdningFoderHalmDetail, &m->cdsKoebBeholdningFoderHalmSum} : Sets{}; }, true},
        {10, [this] { auto* m = app->As<TdmKoebAfGrovfoder>(EvSlot::dmKoebAfGrovfoder); return m ? Sets{&m->cdsKoebAfGrovfoderDetail, &m->cdsKoebAfGrovfoderSum} : Sets{}; }, true},
        {11, [this] { auto* m = app->As<TdmKoebBeholdningHandelsGoedning>(EvSlot::dmKoebBeholdningHandelsGoedning); return m ? Sets{&m->cdsKoebBeholdningHandelsGoedningDetail, &m->cdsKoebBeholdningHandelsGoedningSum} : Sets{}; }, true},
        {12, [this] { auto* m = app->As<TdmKoebOrganiskGoedning>(EvSlot::dmKoebOrganiskGoedning); return m ? Sets{&m->cdsKoebBeholdningOrganiskGoedningDetail, &m->cdsKoebBeholdningOrganiskGoedningSum} : Sets{}; }, true},
        {13, [this] { auto* m = app->As<TdmKoebBeholdningUdSaed>(EvSlot::dmKoebBeholdningUdSaed); return m ? Sets{&m->cdsKoebBeholdningUdsaedDetail, &m->cdsKoebBeholdningUdsaedSum} : Sets{}; }, true},
        {14, [this] { auto* m = app->As<TdmAmmoniakTilHalm>(EvSlot::dmAmmoniakTilHalm); return m ? Sets{&m->cdsTabAmmoniakHalm, nullptr} : Sets{}; }, true},
        {15, [this] { auto* m = app->As<TdmKoebKvaelstoffiksering>(EvSlot::dmKoebKvaelstoffiksering); return m ? Sets{&m->Detail.cds, nullptr} : Sets{}; }, true},
        {16, [this] { auto* m = app->As<TdmDepositionVanding>(EvSlot::dmDepositionVanding); return m ? Sets{&m->cdsVandingDetail, nullptr} : Sets{}; }, false},
        {18, [this] { auto* m = app->As<TdmSalgBeholdningAfgroeder>(EvSlot::dmSalgBeholdningAfgroeder); return m ? Sets{&m->cdsSalgBeholdningAfgroederDetail, &m->cdsSalgBeholdningAfgroederSum} : Sets{}; }, true},
        {19, [this] { auto* m = app->As<TdmSalgBeholdningGrovfoder>(EvSlot::dmSalgBeholdningGrovfoder); return m ? Sets{&m->cdsSalgBeholdningGrovfoderDetail, &m->cdsSalgBeholdningGrovfoderSum} : Sets{}; }, true},
        {20, [this] { auto* m = app->As<TdmSalgDyr>(EvSlot::dmSalgDyr); return m ? Sets{&m->cdsSalgDyrDetail, &m->cdsSalgDyrSum} : Sets{}; }, false},
        {23, [this] { auto* m = app->As<TdmSalgBeholdningOrganinskGoedning>(EvSlot::dmSalgBeholdningOrganinskGoedning); return m ? Sets{&m->cdsSalgBeholdningOrganiskGoedningDetail, &m->cdsSalgBeholdningOrganiskGoedningSum} : Sets{}; }, true},
        {26, [this] { auto* m = app->As<TdmFoderOpfodret>(EvSlot::dmFoderOpfodret); return m ? Sets{&m->cdsFoderOpfodretDetail, &m->cdsFoderOpfodretSum} : Sets{}; }, true},
        {27, [this] { auto* m = app->As<TdmGrovfoderOpfodret>(EvSlot::dmGrovfoderOpfodret); return m ? Sets{&m->cdsGrovfoderOpfodretDetail, &m->cdsGrovfoderOpfodretSum} : Sets{}; }, true},
        {28, [this] { auto* m = app->As<TdmStroeelse>(EvSlot::dmStroeelse); return m ? Sets{&m->cdsStroeelseDetail, nullptr} : Sets{}; }, false},
        {29, [this] { auto* m = app->As<TdmUdbragtHusdyrgoedning>(EvSlot::dmUdbragtHusdyrgoedning); return m ? Sets{&m->cdsUdbragtHusdyrgoedningDetail, &m->cdsUdbragtHusdyrgoedningSum} : Sets{}; }, true},
        {31, [this] { auto* m = app->As<TdmPesticiderBehandlingsindex>(EvSlot::dmPesticiderBehandlingsindex); return m ? Sets{&m->Detail.cds, nullptr} : Sets{}; }, true},
        {38, [this] { auto* m = app->As<TdmVandMarkvanding>(EvSlot::dmVandMarkvanding); return m ? Sets{&m->Detail.cds, nullptr} : Sets{}; }, false},
    };
    const std::map<int, std::string> renders = {{10, "evreg_koeb_grovfoder.png"},
                                                {14, "evreg_ammoniak.png"},
                                                {28, "evreg_stroelse.png"},
                                                {29, "evreg_udbragt_husdyrgoedning.png"}};
    // Opens the page, checks its dataset and the period it reads, and whether it offers the basis value.
    auto check = [&](TKvChildDetailForm* page, TClientDataSet* lines, bool offers, const std::string& what) {
        ASSERT_NE(page, nullptr) << what;
        page->actAabnCDS();
        ASSERT_NE(page->DetailCDS(), nullptr) << what;
        EXPECT_EQ(page->DetailCDS(), lines) << what;
        EXPECT_TRUE(page->DetailCDS()->Active()) << what;
        EXPECT_EQ(page->DetailCDS()->Params.ParamByName("par_per_id").Value.AsInt(), period2) << what;
        // The main form switches its commands to suit the active page, so the page is made active
        // before the command is read. It is taken away again before its datasets close, so the
        // main form keeps no page that is about to go.
        main->SetActiveDetailForm(page);
        EXPECT_EQ(basis->isEnabled(), offers) << what;
        main->SetActiveDetailForm(nullptr);
        page->actLukCDS();
        EXPECT_FALSE(page->DetailCDS()->Active()) << what;
    };
    // The whole table runs once for each scale, with new pages each time, so the forms have to be
    // deleted at the end of every turn.
    kvtest::AtEachScale([&](int percent) {
        for (const Case& c : cases) {
            const TAreaNode& node = AreaNodes()[static_cast<std::size_t>(c.node)];
            const std::string what = node.Caption;
            // The page kind is used as an unsigned index right after this, and a negative one
            // would turn into an enormous number.
            ASSERT_GE(node.PageKind, 0) << what;
            const TRegistrationPageFactory& factory = host.Pages[static_cast<std::size_t>(node.PageKind)];
            ASSERT_TRUE(factory) << what;
            const auto [detail, sum] = c.sets();
            ASSERT_NE(detail, nullptr) << what;
            TRegistrationPage page = factory(main);
            ASSERT_NE(page.Form, nullptr) << what;
            // A Sum dataset in the table means that the form has to be the container with two sub
            // pages. Otherwise the form is itself the page with the lines.
            if (sum) {
                auto* container = qobject_cast<TfrmRegistreringDetailSum*>(page.Form);
                ASSERT_NE(container, nullptr) << what;
                // The tree counts the same datasets as the pages show.
                EXPECT_EQ(page.DetailCds, detail) << what;
                EXPECT_EQ(page.SumCds, sum) << what;
                // Activation builds the page book and its first page.
                container->nbpDetailSum->InitPages();
                check(container->DetailPage(), detail, c.basis, what + " Detail");
                // The node and not the page kind enters the help context: for node 8 the Detail
                // page has 11200800 and the Sum page 11300800.
                EXPECT_EQ(container->DetailPage()->HelpContext(), 11200000u + 100u * static_cast<unsigned>(c.node))
                    << what;
                // The Sum page is reached by switching the page book to index 1. Pending events
                // are handled before the page is asked for, so that anything the switch has queued
                // is done.
                container->nbpDetailSum->SelectByKvIndex(1);
                QCoreApplication::processEvents();
                check(container->SumPage(), sum, false, what + " Sum");
                EXPECT_EQ(container->SumPage()->HelpContext(), 11300000u + 100u * static_cast<unsigned>(c.node))
                    << what;
            } else {
                check(qobject_cast<TKvChildDetailForm*>(page.Form), detail, c.basis, what);
            }
            // A picture is made for the nodes listed in renders. A container was left on Sum by
            // the checks, so it goes back to Detail first.
            if (const auto file = renders.find(c.node); file != renders.end()) {
                if (auto* container = qobject_cast<TfrmRegistreringDetailSum*>(page.Form)) {
                    container->nbpDetailSum->SelectByKvIndex(0);
                }
                // The checks closed the datasets, so the page is refreshed through the hook that
                // the tree holds before it is drawn.
                page.RefreshForPeriod();
                // The roughage purchases show every unit column.
                Render(page.Form, kvtest::PictureAtScale(file->second, percent), c.node == 10 ? 1280 : 720);
            }
            // BeforeDestruction is called by hand while the object is still complete; during the
            // delete itself virtual calls no longer reach the derived class.
            if (auto* form = qobject_cast<TKvBasisForm*>(page.Form)) {
                form->BeforeDestruction();
            }
            delete page.Form;
        }
    });
}

// The generic pages of every area, made as the program makes them.
class GenericAreaPages : public RegistrationPages {
protected:
    // Installs the factories but makes no modules yet. That waits for the first call of Page, so a
    // test can still add its norms before the modules exist.
    void SetUp() override {
        RegistrationPages::SetUp();
        UseFixtureFactories();
    }
    // The Detail (subPage 0) or Sum page of the area of a page kind, its datasets open.
    TfrmDetailSumKons* Page(int kind, int subPage) {
        // Runs on the first call in a test and is kept for later calls. A test therefore calls
        // Page before it asks the program for an area or norm module, as the slots are filled
        // here.
        if (!host) {
            app->CreateRest();
            host = std::make_unique<TRegistreringHost>();
            RegisterAreaPages(*host, *main);
        }
        TRegistrationPage page = host->Pages[std::size_t(kind)](main);
        // The list takes ownership, and TearDown deletes the form. A test may use the returned
        // page freely but must not delete it, unless it also takes its form off this list.
        forms.emplace_back(page.Form);
        if (auto* container = qobject_cast<TfrmRegistreringDetailSum*>(page.Form)) {
            container->nbpDetailSum->InitPages();
            container->nbpDetailSum->SelectByKvIndex(subPage);
            QCoreApplication::processEvents();
            // The two sub pages have different types, so one is cast to the common base to give
            // the conditional a single type.
            TfrmDetailSumKons* shown = subPage == 1 ? static_cast<TfrmDetailSumKons*>(container->SumPage())
                                                    : container->DetailPage();
            shown->actAabnCDS();
            return shown;
        }
        // An area without sums has one page, and subPage has no effect for it.
        auto* alone = qobject_cast<TfrmDetailSumKons*>(page.Form);
        alone->actAabnCDS();
        return alone;
    }
    // The texts of the drop-down of the page's column showing field.
    static std::vector<std::string> DropDown(TfrmDetailSumKons* page, const std::string& field) {
        // Columns count from 1, and a null field marks the end, so the loop needs no column count.
        for (int idx = 1; page->ColumnField(idx); ++idx) {
            if (page->ColumnField(idx)->FieldName() == field) {
                TKvDropDownList list;
                // Asks the grid's own callback for the list of record 1, as opening the drop-down
                // does, so whatever sorting and filtering the page does on the way is included.
                page->grdChildDetail()->OnGetDropDownData(nullptr, 1, idx, list);
                std::vector<std::string> texts;
                for (const auto& item : list) {
                    texts.push_back(item.first.toStdString());
                }
                return texts;
            }
        }
        // The function returns a value, so it cannot use ASSERT. A missing column is recorded as a
        // failure, and the empty list then also fails the caller's comparison.
        ADD_FAILURE() << "no column " << field;
        return {};
    }
    void ListsAlphabetical(bool on) {
        // The option is a pair of commands, one for names and one for levels. Reading the check
        // mark of the first covers both directions, as choosing levels has to clear it.
        main->Action(on ? "actMainVisListerSortAlfa" : "actMainVisListerSortNiv")->Click();
        ASSERT_EQ(main->Action("actMainVisListerSortAlfa")->isChecked(), on);
    }
    void TearDown() override {
        // The forms go in list order and before the base TearDown, while the main form and the
        // modules they use still exist.
        for (QWidget* f : forms) {
            if (auto* form = qobject_cast<TKvBasisForm*>(f)) {
                form->BeforeDestruction();
            }
            delete f;
        }
        RegistrationPages::TearDown();
    }
    // Kept for the whole test, so that all its pages come from one registration. Null means that
    // the modules have not been made either.
    std::unique_ptr<TRegistreringHost> host;
    // The top forms to delete, in the order of deletion; a page taken out of its container has to
    // be put ahead of it.
    std::vector<QWidget*> forms;
};

TEST_F(GenericAreaPages, DropDownsFollowTheListOptionByNameOrByNormLevel) {
    // Names, codes and levels in three different orders.
    for (const auto& [id, name, code, level] :
         {std::tuple{100000001, "Byg", 101, 2}, {100000002, "Hvede", 300, 1}, {100000003, "Majs", 200, 1}}) {
        // The code and the part number make the lot text: code 101 with part 1 is shown as 101-1.
        AddNorm("tbl_norm_fodermiddel", "fdm", id,
                {{"f_fdm_fodermiddel", Variant::Text(name)},
                 {"f_fdm_fodermiddelkode", Variant::Int(code)},
                 {"f_fdm_partinr", Variant::Int(1)},
                 {"f_fdm_toerstof_pct", Variant::Float(87)},
                 {"f_fdm_kg_ts_pr_fe", Variant::Float(1.1)}});
        // The level is written over the norm row afterwards: Byg gets 2, Hvede and Majs get 1. Byg
        // is thus first by name and by code but last by level, so the two orders cannot be
        // mistaken for each other.
        Exec(dbEvNormer, "UPDATE tbl_norm_fodermiddel SET f_fdm_niv_id = :p1 WHERE f_fdm_id = :p2",
             {Variant::Int(level), Variant::Int(id)});
    }
    using Texts = std::vector<std::string>;
    // The feed purchases (6), the roughage purchases (7) and the roughage sales (16).
    for (const auto& [kind, tag] : {std::pair{6, "kfd"}, {7, "kgd"}, {16, "sgd"}}) {
        // The tag is the part of the field names that differs between the areas: kind 6 has
        // lf_kfd_fodermiddel and lf_kfd_kode_parti.
        TfrmDetailSumKons* page = Page(kind, 0);
        const std::string feed = std::string("lf_") + tag + "_fodermiddel";
        const std::string lot = std::string("lf_") + tag + "_kode_parti";
        ListsAlphabetical(false);
        // By level, Hvede and Majs (1) come before Byg (2), and equal levels are ordered by the
        // text shown. The lots show this too: 200-1 comes before 300-1 although Hvede, with code
        // 300, comes before Majs.
        EXPECT_EQ(DropDown(page, feed), (Texts{"Hvede", "Majs", "Byg"})) << kind;
        EXPECT_EQ(DropDown(page, lot), (Texts{"200-1", "300-1", "101-1"})) << kind;
        ListsAlphabetical(true);
        EXPECT_EQ(DropDown(page, feed), (Texts{"Byg", "Hvede", "Majs"})) << kind;
        EXPECT_EQ(DropDown(page, lot), (Texts{"101-1", "200-1", "300-1"})) << kind;
        page->actLukCDS();
    }
    // The lists of every column: (page kind, Sum page) → the norm list that follows the option.
    auto* husdyr = app->As<TdmNormerHusdyr>(EvSlot::dmNormerHusdyr);
    auto* afgroeder = app->As<TdmNormerAfgroeder>(EvSlot::dmNormerAfgroeder);
    auto* andet = app->As<TdmNormerAndet>(EvSlot::dmNormerAndet);
    ASSERT_TRUE(husdyr && afgroeder && andet);
    // The same norm list serves several pages: the livestock list stands behind kinds 5 and 17,
    // and the type of goods behind the Sum pages of 8 and 15.
    const struct {
        int kind, subPage;
        TClientDataSet* norms;
    } cases[] = {{5, 0, &husdyr->NormHusdyr.cds},
                 {5, 1, &husdyr->NormHusdyr.cds},
                 {17, 0, &husdyr->NormHusdyr.cds},
                 {17, 1, &husdyr->NormHusdyr.cds},
                 {8, 0, &afgroeder->NormHandelsgoedning.cds},
                 {8, 1, &andet->cdsNormVaretype},
                 {9, 0, &husdyr->NormOrganiskGoedning.cds},
                 {20, 0, &husdyr->NormOrganiskGoedning.cds},
                 {10, 0, &afgroeder->NormUdsaed.cds},
                 {11, 0, &husdyr->NormFoderhalm.cds},
                 {15, 0, &afgroeder->NormAfgroedeprodukter.cds},
                 {15, 1, &andet->cdsNormVaretype}};
    for (const auto& c : cases) {
        TfrmDetailSumKons* page = Page(c.kind, c.subPage);
        // Names come first and levels second, so every case leaves its list on the level index.
        // The next page that shares the list must then switch it to names itself and cannot pass
        // on what an earlier page left.
        for (const bool on : {true, false}) {
            ListsAlphabetical(on);
            TKvDropDownList list;
            // The index is set while the drop-down of column 1 is being filled, so the list has to
            // be fetched before the index name is read. The texts themselves are not compared
            // here.
            page->grdChildDetail()->OnGetDropDownData(nullptr, 1, 1, list);
            EXPECT_EQ(c.norms->IndexName(), on ? "idx_alfa" : "idx_niveau") << c.kind << "/" << c.subPage;
        }
        page->actLukCDS();
    }
}

// Follows the take-over command of the two fed areas through its whole life: off without a page,
// on for its own area, refused by the user, run twice, and refused by the database.
TEST_F(GenericAreaPages, TheFedAreasTakeTheirPurchasesOverFromTheirPages) {
    AddNorm("tbl_norm_fodermiddel", "fdm", 100000001,
            {{"f_fdm_fodermiddel", Variant::Text("Byg")},
             {"f_fdm_fodermiddelkode", Variant::Int(101)},
             {"f_fdm_partinr", Variant::Int(1)},
             {"f_fdm_toerstof_pct", Variant::Float(87)},
             {"f_fdm_kg_ts_pr_fe", Variant::Float(1.2)}});
    // What was fed is bought plus opening stock minus closing stock: 5000 + 1000 − 2000 = 4000 kg.
    Exec(dbEvEjendom,
         "INSERT INTO tbl_koeb_beh_foder_halm_detail (f_kfd_per_id, f_kfd_fdm_id, f_kfd_indkoebt_maengde_kg, "
         "f_kfd_beholdning_start_kg, f_kfd_beholdning_slut_kg, f_kfd_toerstof_pct, f_kfd_protein_g_pr_kg_ts, "
         "f_kfd_niveau) VALUES (:p1, 100000001, 5000, 1000, 2000, 87, 200, 1)",
         {Variant::Int(period1)});
    // The roughage is counted in FE and not in kg: 2000 + 500 − 300 = 2200 FE, with 1.2 kg dry
    // matter in each.
    Exec(dbEvEjendom,
         "INSERT INTO tbl_koeb_beh_grovfoder_detail (f_kgd_per_id, f_kgd_fdm_id, f_kgd_indkoebt_maengde_fe, "
         "f_kgd_beholdning_start_fe, f_kgd_beholdning_slut_fe, f_kgd_kg_ts_pr_fe, f_kgd_protein_gr_pr_kg_ts, "
         "f_kgd_niveau) VALUES (:p1, 100000001, 2000, 500, 300, 1.2, 200, 1)",
         {Variant::Int(period1)});
    TKvMenuItem* feed = main->Action("actOvfFoderIndkTilOpfodret");
    TKvMenuItem* roughage = main->Action("actOvfGrovfoderIndkTilOpfodret");
    ASSERT_TRUE(feed && roughage);
    EXPECT_EQ(feed->text().toStdString(), "Hent data fra Køb og beholdninger af foder");
    EXPECT_EQ(roughage->text().toStdString(), "Hent data fra Køb og beholdninger af grovfoder");
    // No page is active yet, so both commands have to be off.
    EXPECT_FALSE(feed->isEnabled());
    EXPECT_FALSE(roughage->isEnabled());

    // Another area's page offers neither.
    TfrmDetailSumKons* bought = Page(6, 0);
    // Kind 6 is the page the feed is taken from. The command belongs to the page that receives the
    // data, so it stays off here.
    main->SetActiveDetailForm(bought);
    EXPECT_FALSE(feed->isEnabled());
    bought->actLukCDS();

    // On an empty table group_concat gives null, which shows that nothing was taken over; with a
    // single line it gives that line's own value.
    const auto fed = [this](const char* table, const char* column) {
        return Scalar(dbEvEjendom, std::string("SELECT group_concat(") + column + ") FROM " + table);
    };
    struct Case {
        int kind;
        TKvMenuItem* action;
        // The command of the other fed area, which has to stay off while this area's page is
        // active.
        TKvMenuItem* other;
        const char* table;
        const char* column;
        int amount;
        const char* nitrogen;
        int kgN;
    };
    // 4000 kg × 87 % DM × 200 g protein per kg DM = 696 kg protein → 111 kg N; 2200 FE × 1.2 kg DM
    // × 200 g = 528 kg protein → 84 kg N.
    for (const Case& c : {Case{21, feed, roughage, "tbl_foder_opfodret_detail", "f_fod_opfodret_maengde_kg",
                               4000, "f_fok_kg_n", 111},
                          Case{22, roughage, feed, "tbl_grovfoder_opfodret_detail",
                               "f_god_opfodret_maengde_fe", 2200, "f_gok_kg_n", 84}}) {
        // Lines left open on another period are read again on the current one.
        session.CurrentPeriodId = 0;
        // The dataset is opened while the current period is 0 and is left open, so its parameter
        // is out of date when the page arrives.
        if (c.kind == 21) {
            app->As<TdmFoderOpfodret>(EvSlot::dmFoderOpfodret)->cdsFoderOpfodretDetail.Open();
        } else {
            app->As<TdmGrovfoderOpfodret>(EvSlot::dmGrovfoderOpfodret)->cdsGrovfoderOpfodretDetail.Open();
        }
        UsePeriod(period1);
        TfrmDetailSumKons* page = Page(c.kind, 0);
        // An already open dataset must not be taken as it is: the parameter has to be period1 and
        // not the 0 it was opened with.
        EXPECT_EQ(page->DetailCDS()->Params.ParamByName("par_per_id").Value.AsInt(), period1) << c.kind;
        main->SetActiveDetailForm(page);
        EXPECT_TRUE(c.action->isEnabled()) << c.kind;
        EXPECT_FALSE(c.other->isEnabled()) << c.kind;
        // No changes nothing.
        session.Dialogs.Question = [](const std::string&) { return false; };
        // The command asks first, and the question is answered with no here.
        c.action->Click();
        EXPECT_TRUE(fed(c.table, c.column).IsNull()) << c.kind;
        session.Dialogs.Question = [](const std::string&) { return true; };
        // Taken over twice: the second replaces the first, and the grid and totals show it.
        for (int run = 0; run < 2; ++run) {
            // The row count would be 2 after the second run if the lines were added to the earlier
            // ones instead of replacing them.
            c.action->Click();
            EXPECT_EQ(fed(c.table, c.column).AsInt(), c.amount) << c.kind;
            EXPECT_EQ(page->RowRecordCount(), 1) << c.kind;
        }
        // The totals have to be open as well as right, because the page shows them beside the
        // lines without being opened again.
        ASSERT_TRUE(page->KonsCDS() && page->KonsCDS()->Active()) << c.kind;
        EXPECT_EQ(page->KonsCDS()->FieldByName(c.nitrogen).AsInteger(), c.kgN) << c.kind;
        // Leaving the area takes the command away; its Sum page offers it too.
        page->actLukCDS();
        // Closing the datasets is enough to switch the command off; the page is still the main
        // form's active one at this point.
        EXPECT_FALSE(c.action->isEnabled()) << c.kind;
        // This makes a new container with its own pages. The earlier one stays in the list of
        // forms until TearDown.
        TfrmDetailSumKons* sums = Page(c.kind, 1);
        main->SetActiveDetailForm(sums);
        EXPECT_TRUE(c.action->isEnabled()) << c.kind;
        sums->actLukCDS();
        main->SetActiveDetailForm(nullptr);
        EXPECT_FALSE(c.action->isEnabled()) << c.kind;
    }

    // A take-over the database refuses keeps the earlier lines and says so.
    TfrmDetailSumKons* page = Page(21, 0);
    // The table still holds the line of 4000 kg from the loop above, and that is the line which
    // must survive the failed take-over.
    main->SetActiveDetailForm(page);
    Exec(dbEvEjendom, "CREATE TRIGGER nej BEFORE INSERT ON tbl_foder_opfodret_detail BEGIN SELECT "
                      "RAISE(ABORT, 'nej'); END");
    // Emptied so that the last message can only come from the click below.
    messages.clear();
    feed->Click();
    EXPECT_EQ(messages.back(), "info: Der blev ikke overført data");
    // The new lines would replace the old ones, so a failing insert must not leave the table
    // empty: both the table and the grid still have the earlier line.
    EXPECT_EQ(fed("tbl_foder_opfodret_detail", "f_fod_opfodret_maengde_kg").AsInt(), 4000);
    EXPECT_EQ(page->RowRecordCount(), 1);
    page->actLukCDS();
    main->SetActiveDetailForm(nullptr);
}

TEST_F(GenericAreaPages, DeletingAnAnimalSaleSumLineRecomputesAtOnceAndARefusalKeepsTheTotals) {
    AddNorm("tbl_norm_husdyr", "hsd", 100000001,
            {{"f_hsd_husdyr", Variant::Text("Slagtesvin")}, {"f_hsd_n_pct", Variant::Float(2.6)}});
    // Asks for the Sum page of kind 17. The call also creates the modules, so the sales module can
    // be fetched only after it.
    TfrmDetailSumKons* page = Page(17, 1);
    auto* dm = app->As<TdmSalgDyr>(EvSlot::dmSalgDyr);
    ASSERT_NE(dm, nullptr);
    TClientDataSet& sums = dm->cdsSalgDyrSum;
    ASSERT_EQ(page->DetailCDS(), &sums);
    // At 2.6 % nitrogen the lines give 26 and 13 kg N, 39 together. The unequal amounts show later
    // which line was deleted.
    for (int kg : {1000, 500}) {
        sums.Append();
        sums.FieldByName("f_sds_hsd_id").SetAsInteger(100000001);
        sums.FieldByName("f_sds_solgt_ialt_kg").SetAsInteger(kg);
        sums.Post();
    }
    const auto nitrogen = [this] {
        return Scalar(dbEvEjendom, "SELECT f_sdk_solgt_kg_n FROM tbl_salg_dyr_kons").AsInt();
    };
    EXPECT_EQ(nitrogen(), 39);
    // The Sum page in a window of its own, as the egg page is shown; it goes before its container.
    page->setParent(nullptr);
    // The page no longer has a parent, so the list of forms has to delete it. It is put in front
    // because the container was added before it.
    forms.insert(forms.begin(), page);
    page->resize(640, 300);
    page->show();
    page->grdChildDetail()->ReInit();
    // The grid takes input once a period is chosen.
    page->grdChildDetail()->setEnabled(true);
    QCoreApplication::processEvents();
    // The delete command in the menu works on the active page, so the page is registered with the
    // main form before the click.
    main->SetActiveDetailForm(page);
    TKvMenuItem* del = main->Action("actMainRedSletLinie");
    page->grdChildDetail()->GotoRecord(1);
    ASSERT_EQ(page->grdChildDetail()->CurrentDataNo(), 1);
    del->Click();
    // Record 1 was the line of 1000 kg, so the 13 kg N of the other line are left. Unlike the egg
    // test, no ExtraDeleteAction is called here: the menu command does the follow-up itself.
    EXPECT_EQ(nitrogen(), 13);
    EXPECT_EQ(page->KonsCDS()->FieldByName("f_sdk_solgt_kg_n").AsInteger(), 13);
    EXPECT_EQ(page->RowRecordCount(), 1);
    // The database keeps the line: the error shows at once, the line and its totals stay.
    Exec(dbEvEjendom, "CREATE TRIGGER laast BEFORE DELETE ON tbl_salg_dyr_sum BEGIN SELECT RAISE(ABORT, "
                      "'laast'); END");
    messages.clear();
    page->grdChildDetail()->GotoRecord(1);
    del->Click();
    // Two messages: the question before the deletion and then the error.
    ASSERT_EQ(messages.size(), 2u);
    // rfind with position 0 tests whether the text starts with the phrase. What follows is the
    // database's own wording and is not compared.
    EXPECT_EQ(messages[1].rfind("fejl: Rækken blev ikke slettet: ", 0), 0u) << messages[1];
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_salg_dyr_sum").AsInt(), 1);
    EXPECT_EQ(nitrogen(), 13);
    EXPECT_EQ(page->KonsCDS()->FieldByName("f_sdk_solgt_kg_n").AsInteger(), 13);
    EXPECT_EQ(sums.RecordCount(), 1);
    // The line is back in the dataset, and no change is left waiting. A deletion still pending
    // would be tried again at the close and fail a second time, which the message count after
    // actLukCDS rules out.
    EXPECT_EQ(sums.ChangeCount(), 0);
    EXPECT_EQ(page->RowRecordCount(), 1);
    page->actLukCDS();
    EXPECT_EQ(messages.size(), 2u) << "nothing left to fail at the close";
    main->SetActiveDetailForm(nullptr);
}

TEST_F(GenericAreaPages, TheAmmoniaPanelStoresTheAmountWithItsNitrogenAndTheLoss) {
    // Straw at 85 % dry matter whose protein goes from 4 to 9 % of it; the difference of 5 points
    // is what the ammonia has added.
    AddNorm("tbl_norm_foderhalm", "fdh", 100000001,
            {{"f_fdh_art", Variant::Text("Byghalm")},
             {"f_fdh_toerstofprocent", Variant::Float(85)},
             {"f_fdh_protein1_pct_af_ts", Variant::Float(4)},
             {"f_fdh_protein2_pct_af_ts", Variant::Float(9)}});
    // Page returns the base type, and the panel's edit fields belong to the ammonia page, so the
    // cast also proves that kind 11 makes that page.
    auto* page = dynamic_cast<TfrmAmmoniakTilHalm*>(Page(11, 0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName().toStdString(), "frmAmmoniakTilHalm");
    EXPECT_EQ(page->HelpContext(), 11201400u);
    // The nitrogen is worked out from the amount and is not typed, so its field is closed for
    // input.
    EXPECT_FALSE(page->edtKgN->isEnabled());
    auto* dm = app->As<TdmAmmoniakTilHalm>(EvSlot::dmAmmoniakTilHalm);
    ASSERT_NE(dm, nullptr);
    const auto stored = [this](const char* column) {
        return Scalar(dbEvEjendom, std::string("SELECT ") + column + " FROM tbl_ammoniak_halm");
    };
    const auto loss = [page] { return page->KonsCDS()->FieldByName("f_ahk_tab_ammoniak_kg_n").AsInteger(); };
    // Typed and left: the amount, its 82 % N and the loss are stored and shown.
    const auto leave = [page](const char* text) {
        // Setting the text stores nothing by itself. The amount is checked and stored by
        // OnCanExit, which the field calls when the user leaves it, and accept tells whether the
        // user may leave.
        page->edtMaengde->SetText(QString::fromUtf8(text));
        bool accept = true;
        page->edtMaengde->OnCanExit(accept, nullptr);
        return accept;
    };
    // 1001 kg gives 820.82 kg N and has to be rounded up to 821, where cutting off would give 820.
    // The round 1000 kg comes last because the steps below build on it.
    for (const auto& [kg, n] : {std::pair{"1001", 821}, {"1000", 820}}) {
        EXPECT_TRUE(leave(kg));
        EXPECT_EQ(page->edtKgN->text().toStdString(), std::to_string(n));
        EXPECT_EQ(stored("f_amh_kg_n").AsInt(), n);
        // With no straw line yet nothing is taken up, so all the nitrogen counts as lost.
        EXPECT_EQ(loss(), n);
    }
    // 10000 kg straw at 85 % DM from 4 to 9 % protein: 425 kg protein, 68 kg N taken up.
    TClientDataSet& straw = dm->cdsTabAmmoniakHalm;
    straw.Append();
    straw.FieldByName("f_tah_fdh_id").SetAsInteger(100000001);
    straw.FieldByName("f_tah_mgd_kg").SetAsInteger(10000);
    straw.Post();
    // 10000 kg × 85 % × 5 % = 425 kg protein, which at 6.25 kg protein per kg N is 68 kg N; of the
    // 820 kg applied 752 are lost.
    EXPECT_EQ(loss(), 752);
    // Too little ammonia for the straw: refused, the stored amount and loss stay, the typed waits.
    messages.clear();
    // 50 kg ammonia holds 41 kg N, less than the 68 kg that the straw has taken up, and the loss
    // would be negative.
    EXPECT_FALSE(leave("50"));
    EXPECT_EQ(messages, std::vector<std::string>{
                            "fejl: Opfanget mængde ammoniak overstiger anvendt mængde kvælstof i ammoniak"});
    EXPECT_EQ(stored("f_amh_maengde_kg").AsInt(), 1000);
    EXPECT_EQ(loss(), 752);
    // After a refusal the two fields differ on purpose: the amount keeps the typed 50 for the user
    // to correct, and the nitrogen still belongs to the stored 1000 kg.
    EXPECT_EQ(page->edtMaengde->text().toStdString(), "50");
    EXPECT_EQ(page->edtKgN->text().toStdString(), "820");
    // The straw line goes: clearing the amount then stores no nitrogen and no loss.
    straw.First();
    straw.Delete();
    // An empty amount is allowed once no straw takes up nitrogen. It is stored as null and not as
    // 0, and the nitrogen field is emptied with it.
    EXPECT_TRUE(leave(""));
    EXPECT_TRUE(page->edtKgN->text().isEmpty());
    EXPECT_TRUE(stored("f_amh_kg_n").IsNull());
    EXPECT_EQ(loss(), 0);
    // Another period shows its own ammonia.
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    Exec(dbEvEjendom,
         "INSERT INTO tbl_ammoniak_halm (f_amh_per_id, f_amh_maengde_kg, f_amh_kg_n) VALUES (:p1, "
         "200, 164)",
         {Variant::Int(period2)});
    // The ammonia record is read when the datasets open, so the page is closed and opened again
    // after the change of period. The 164 kg N are 82 % of 200 kg.
    UsePeriod(period2);
    page->actLukCDS();
    page->actAabnCDS();
    EXPECT_EQ(page->edtMaengde->text().toStdString(), "200");
    EXPECT_EQ(page->edtKgN->text().toStdString(), "164");
    page->actLukCDS();
}

TEST_F(RegistrationPages, TheDataBasisPageShowsOneSubjectWithItsTextGroup) {
    for (const auto& [id, group, text] :
         {std::tuple{100000001, 31, "Husdyrgødning"}, {100000002, 28, "Måleraflæsninger"}}) {
        // One text in each of two groups: 31 belongs to the first subject and 28 to the second, so
        // a wrong filter shows up as a missing text.
        AddNorm("tbl_norm_tekster", "tek", id,
                {{"f_tek_teg_id", Variant::Int(group)}, {"f_tek_tekst", Variant::Text(text)}});
    }
    Exec(dbEvEjendom,
         "INSERT INTO tbl_beholdningsopgoerelser (f_bop_per_id, f_bop_tek_id) VALUES (:p1, 100000001)",
         {Variant::Int(period1)});
    // The norm module is used here without the program around it, so the test itself gives the
    // text list the period whose texts it should hold.
    norms->dmNormerAndet.NormTekster.SetPeriod(session.CurrentPeriodStart, session.CurrentPeriodEnd);
    TdmDatagrundlagRegnskabspraksis dm(dbEvEjendom, session, norms->dmNormerAndet);
    auto* page = new TfrmDatagrundlag(*main, main, main, dm, norms->dmNormerAndet);
    page->actAabnCDS();
    EXPECT_EQ(page->DetailCDS(), &dm.cdsBeholdningsopgoerelse);
    // Opening the page shows subject 0 and narrows the shared text list to that subject's group.
    EXPECT_EQ(norms->dmNormerAndet.cdsNormTekster.Filter(), "f_tek_teg_id = 31");
    EXPECT_EQ(dm.cdsBeholdningsopgoerelse.FieldByName("lf_bop_beholdning").AsString(), "Husdyrgødning");
    // Changing the subject changes three things together: the dataset behind the grid, the choice
    // in the box and the group in the text filter.
    page->ChooseSubject(1);
    EXPECT_EQ(page->DetailCDS(), &dm.cdsDatagrundlagEnergi);
    EXPECT_EQ(page->Combo()->ItemIndex(), 1);
    EXPECT_EQ(norms->dmNormerAndet.cdsNormTekster.Filter(), "f_tek_teg_id = 28");
    // The table beside the grid lists every subject's texts, and the drop-down keeps its group.
    EXPECT_EQ(page->SubjectTexts(0), (std::vector<std::string>{"Husdyrgødning"}));
    EXPECT_TRUE(page->SubjectTexts(1).empty());
    EXPECT_EQ(norms->dmNormerAndet.cdsNormTekster.Filter(), "f_tek_teg_id = 28");
    EXPECT_TRUE(norms->dmNormerAndet.cdsNormTekster.Filtered());
    page->ChooseSubject(0);
    Render(page, "evreg_datagrundlag.png");
    // Without a previous period the copy only says so.
    page->CopyFromPreviousPeriod();
    EXPECT_EQ(messages.back(), std::string("info: ") + NoPreviousPeriodMessage);
    page->actLukCDS();
    delete page;
}

TEST_F(RegistrationPages, TheInstallationsPageFiltersEachColumnByItsKind) {
    TdmTekniskeAnlaeg dm(dbEvEjendom, session, norms->dmNormerAndet);
    norms->dmNormerAndet.NormTekster.SetPeriod(session.CurrentPeriodStart, session.CurrentPeriodEnd);
    auto* page = new TfrmTekniskeAnlaeg(*main, main, main, dm, norms->dmNormerAndet);
    EXPECT_EQ(page->HelpContext(), 11200300u);
    page->actAabnCDS();
    EXPECT_EQ(page->DetailCDS(), dm.Kind(0));
    // Filters belong to single columns here and not to the whole page: column 1 of kind 0 takes
    // its texts from group 36.
    EXPECT_EQ(page->ColumnFilter(1), "f_tek_teg_id = 36");
    // A pending row without its type keeps the kind shown; with it, the row is stored on the switch.
    page->setParent(nullptr);
    page->resize(640, 300);
    page->show();
    QCoreApplication::processEvents();
    page->grdChildDetailEnterEmptyLine();
    const int n = page->RowRecordCount();
    page->grdChildDetail()->GotoRecord(n);
    {
        const TFieldList& layout = page->RowLayout();
        // Writes the capacity 900 in column 2 the way the grid would: a copy of the row's record,
        // changed at the offset of Items[1], is handed to the page. The type in column 1 stays
        // empty.
        TQVMem m(std::size_t(layout.RecordSize));
        std::memcpy(m.GetData(), page->RowRecord(n), std::size_t(layout.RecordSize));
        m.SetInt(900, std::size_t(layout.Items[1].Offset));
        bool accept = true;
        page->grdChildDetailNewValue(m.GetData(), n, 2, accept);
    }
    // A change of kind has to store the pending row first. Without a type that fails, so the page
    // stays on kind 0 and the box goes back to it instead of showing a kind that is not open.
    page->ChooseSubject(5);
    EXPECT_EQ(page->Subject(), 0);
    EXPECT_EQ(page->Combo()->ItemIndex(), 0);
    // The type is put straight into the dataset, which still holds the pending row with its 900.
    dm.Kind(0)->FieldByName("f_oah_tek_type_id").SetAsInteger(100000001);
    page->ChooseSubject(5);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT f_oah_opbevaringskapacitet_m3 FROM tbl_opbev_anlaeg_husdg").AsInt(),
              900);
    EXPECT_EQ(page->DetailCDS(), dm.Kind(5));
    // Within one kind, column 6 has a text group of its own while column 3 has none and gives an
    // empty filter.
    EXPECT_EQ(page->ColumnFilter(6), "f_tek_teg_id = 80");
    EXPECT_EQ(page->ColumnFilter(3), "");
    // One kind is open at a time: the switch opens the new dataset and closes the one it leaves.
    EXPECT_TRUE(dm.Kind(5)->Active());
    EXPECT_FALSE(dm.Kind(0)->Active());
    Render(page, "evreg_tekniske_anlaeg.png");
    page->actLukCDS();
    delete page;
}

TEST_F(RegistrationPages, TheFossilPageTakesBackItsFuelGroupWhenItIsActivated) {
    TdmEnergiFossil fossil(dbEvEjendom, session, norms->dmNormerAndet);
    TdmEnergiHalmTrae straw(dbEvEjendom, session, norms->dmNormerAndet);
    // Both pages filter the same fuel type list, which can hold one filter at a time. Both are
    // made before either is activated, so the filter has to be set on activation and not when the
    // page is built.
    auto* fossilPage = new TfrmRegistreringEnergiFossil(*main, main, main, fossil, 35);
    auto* strawPage = new TfrmRegistreringEnergiHalmTrae(*main, main, main, straw, 36);
    strawPage->Activated(true, true);
    EXPECT_EQ(norms->dmNormerAndet.cdsNormBraendstoftype.Filter(), "f_bra_brt_id = 2");
    strawPage->Activated(false, false);
    fossilPage->Activated(true, true);
    // The straw page has left the list on group 2. The fossil page must set its own group 1 again,
    // or its drop-down would offer the other page's fuels.
    EXPECT_EQ(norms->dmNormerAndet.cdsNormBraendstoftype.Filter(), "f_bra_brt_id = 1");
    EXPECT_TRUE(norms->dmNormerAndet.cdsNormBraendstoftype.Filtered());
    EXPECT_TRUE(fossil.cdsEnergiFossilKons.Active());
    fossilPage->Activated(false, false);
    EXPECT_FALSE(fossil.cdsEnergiFossilDetail.Active());
    delete fossilPage;
    delete strawPage;
}

TEST_F(RegistrationPages, TheTreeGetsThePagesOfTheAreasThatWereMade) {
    TRegistreringHost host;
    RegisterAreaPages(host, *main);
    // Registration gives these kinds a factory even though no module has been made yet. Whether
    // the area is there is decided when the page is asked for.
    for (int kind : {0, 1, 2, 3, 4, 18, 19, 27, 28, 29, 30, 33}) {
        EXPECT_TRUE(bool(host.Pages[std::size_t(kind)])) << kind;
    }
    for (int kind : {34}) {
        EXPECT_FALSE(bool(host.Pages[std::size_t(kind)])) << kind;
    }
    // Without its module an area keeps the not-in-this-version page.
    EXPECT_EQ(host.Pages[27](main).Form, nullptr);
    EXPECT_EQ(host.Pages[5](main).Form, nullptr);
    EXPECT_EQ(host.Pages[11](main).Form, nullptr);
    // The module arrives after the registration, and the same factory now gives a form, so the
    // slot is looked up at each call and not remembered.
    app->Adopt(EvSlot::dmEnergiEl, std::make_unique<TdmEnergiEl>(dbEvEjendom, session));
    TRegistrationPage page = host.Pages[27](main);
    ASSERT_NE(page.Form, nullptr);
    EXPECT_EQ(page.Form->objectName().toStdString(), "frmRegistreringEnergiEl");
    // The page has not been opened and has no pending line, so saving has nothing to do and must
    // report success.
    EXPECT_TRUE(page.SaveDetail());
    delete page.Form;
}

TEST_F(RegistrationPages, TheFieldAreasShowTheirLinesAndTotalsUnderTheirNodes) {
    TRegistreringHost host;
    RegisterAreaPages(host, *main);
    // The program becomes the owner one line further down. The plain pointer is kept because the
    // active substance module is built on this one, so the index module has to be made first.
    auto* index = new TdmPesticiderBehandlingsindex(dbEvEjendom, session, norms->dmNormerAfgroeder);
    app->Adopt(EvSlot::dmPesticiderBehandlingsindex, std::unique_ptr<TEvInstance>(index));
    app->Adopt(EvSlot::dmPesticiderAktivstof,
               std::make_unique<TdmPesticiderAktivstof>(dbEvEjendom, session, norms->dmNormerAfgroeder, *index));
    // The same pattern: the program owns the module, and the pointer is kept to post a line and
    // read the totals below.
    auto* irrigation = new TdmVandMarkvanding(dbEvEjendom, session);
    app->Adopt(EvSlot::dmVandMarkvanding, std::unique_ptr<TEvInstance>(irrigation));
    // The help contexts show the nodes behind these kinds: kind 25 stands at node 31 and kind 26
    // at node 32.
    for (const auto& [kind, name, help] : {std::tuple{25, "frmRegistreringPesticiderBehandlingsindex", 11203100u},
                                           {26, "frmRegistreringPesticiderAktivstof", 11203200u}}) {
        TRegistrationPage page = host.Pages[std::size_t(kind)](main);
        ASSERT_NE(page.Form, nullptr) << kind;
        EXPECT_EQ(page.Form->objectName().toStdString(), name);
        EXPECT_EQ(static_cast<TAreaKonsPage*>(page.Form)->HelpContext(), help);
        delete page.Form;
    }
    TRegistrationPage page = host.Pages[31](main);
    ASSERT_NE(page.Form, nullptr);
    auto* form = static_cast<TAreaKonsPage*>(page.Form);
    form->actAabnCDS();
    TClientDataSet& d = irrigation->cdsMarkvandingDetail;
    d.Append();
    d.FieldByName("f_vmd_anlaeg").SetAsString("Boring ved Å");
    d.FieldByName("f_vmd_vand_til_markvanding_m3").SetAsInteger(12000);
    d.FieldByName("f_vmd_vandet_areal_akt_aar_ha").SetAsFloat(20);
    d.Post();
    // 12000 m3 on 20 ha is 600 m3 per ha, and as 1 mm of water on 1 ha is 10 m3, that makes 60 mm.
    EXPECT_EQ(irrigation->cdsMarkvandingKons.FieldByName("f_vnk_markvand_mm_pr_ha").AsInteger(), 60);
    form->grdChildDetail()->ReInit();
    form->KvConsequenceTable1()->RefreshData();
    Render(form, "evreg_markvanding.png");
    form->actLukCDS();
    delete page.Form;
}

TEST_F(RegistrationPages, TheAppliedManureSumPageOffersLivestockManureOnlyAndKeepsTheFilter) {
    // Three groups, of which the Sum page may offer the first, so an unfiltered drop-down would
    // show 3 entries instead of 1.
    Exec(dbEvNormer, "INSERT INTO tbl_norm_goedningsgruppe (f_gdg_id, f_gdg_goedningsgruppe) VALUES "
                     "(1, 'Husdyrgødning'), (2, 'Anden organisk gødning'), (3, 'Handelsgødning')");
    SetNormFactories(*app, FixtureNormDb(), FixtureSession());
    SetAreaFactories(*app, FixturePropertyDb(), FixtureSession());
    app->CreateRest();
    auto* husdyr = app->As<TdmNormerHusdyr>(EvSlot::dmNormerHusdyr);
    ASSERT_NE(husdyr, nullptr);
    // This is the list that the page's drop-down reads, taken by reference, so the test can
    // disturb its filter and look at it afterwards.
    TClientDataSet& groups = husdyr->NormGoedningsgruppe.cds;
    TRegistreringHost host;
    RegisterAreaPages(host, *main);
    TRegistrationPage page = host.Pages[24](main);
    auto* container = qobject_cast<TfrmRegistreringDetailSum*>(page.Form);
    ASSERT_NE(container, nullptr);
    container->nbpDetailSum->InitPages();
    container->nbpDetailSum->SelectByKvIndex(1);
    QCoreApplication::processEvents();
    TKvChildDetailForm* sum = container->SumPage();
    ASSERT_NE(sum, nullptr);
    sum->actAabnCDS();
    // The drop-down is asked for by column number below. This makes sure that column 1, the
    // dataset's field 0, is the manure type.
    ASSERT_EQ(sum->DetailCDS()->Fields(0).FieldName(), "lf_uhs_goedningstype");
    // Another page may have left the list unfiltered; the Sum lines' drop-down filters it, and the
    // filter stays for the next one.
    groups.SetFilter("");
    groups.SetFiltered(false);
    // The first round starts without a filter, the second with the one that the first has left.
    // Both must give the same single entry, so setting the filter again does no harm.
    for (int round = 0; round < 2; ++round) {
        TKvDropDownList list;
        sum->grdChildDetail()->OnGetDropDownData(nullptr, 1, 1, list);
        ASSERT_EQ(list.size(), 1u) << round;
        EXPECT_EQ(list[0].first.toStdString(), "Husdyrgødning");
        // The second part of an entry is the key that is stored when the text is chosen, here the
        // group's id.
        EXPECT_EQ(list[0].second, 1);
        EXPECT_EQ(groups.Filter(), "f_gdg_id = 1") << round;
    }
    sum->actLukCDS();
    // This form was made outside the GenericAreaPages list, so the test itself does what that
    // TearDown does: BeforeDestruction first, then the delete.
    container->BeforeDestruction();
    delete container;
}

} // namespace
} // namespace kv
