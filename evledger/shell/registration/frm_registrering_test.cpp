// The registration page on real databases: the area tree and its page forms, leaving a node,
// the comment texts of the period and their copy from the previous period.
#include "evledger/shell/registration/frm_registrering.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "datalayer/general/user_message_hooks.h"
#include "evledger/norms/ev_norm_modules.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/ev_chain.h"
#include "evledger/shell/ev_template_databases_test_support.h"
#include "evledger/shell/grundoplysninger.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/kv_header.h"
#include "framework/controls/kv_label.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_rtf_edit.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/controls/test_application.h"
#include "framework/testing/layout_check.h"
#include "platform/dao/dao_query.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// A namespace-scope initialiser runs before any test body, so Qt finds the fixed 96 dpi when fonts
// are first measured. The last argument 1 overwrites a value already in the environment, and
// setenv gives 0 on success, which makes the flag true.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

// Each test gets its own databases in a temporary folder, a property database with two adjoining
// periods, and a page built on them. Messages and progress texts that would reach the user are
// collected in log, where a test can look them up.
class RegistreringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Hooked up before the databases are opened, so that an error message during opening lands
        // in log too. The lambda holds this, which is why TearDown has to reset the hooks.
        MessageHooks().error = [this](const std::string& text) { log.push_back("fejl: " + text); };
        // A fatal failure inside a helper only leaves the helper. The macro ends SetUp here as
        // well, before dm is dereferenced.
        ASSERT_NO_FATAL_FAILURE(OpenOnTemplateDatabases(base, dm));
        // Period 1 ends the day before period 2 starts, so they adjoin. Period 2 has no waste text
        // but an energy text of its own, so a copy from period 1 must both fill an empty column
        // and replace a filled one.
        dm->dbEvEjendom.Execute(
            "INSERT INTO tbl_periode (f_per_id, f_per_med_id, f_per_periode_start, f_per_periode_slut, "
            "f_per_bem_affald_afslutning, f_per_bem_energi_indledning) VALUES "
            "(1, 1, '2003-01-01 00:00:00', '2003-12-31 00:00:00', 'Sidste års affald', 'Sidste års energi'),"
            "(2, 1, '2004-01-01 00:00:00', '2004-12-31 00:00:00', NULL, 'Årets energi')");
        // The session describes the current period by id and by dates, and these must agree with
        // row 2 above. A test that changes period sets the fields itself.
        session.CurrentPeriodId = 2;
        session.CurrentMemberId = 1;
        session.CurrentPeriodStart = EncodeDate(2004, 1, 1);
        session.CurrentPeriodEnd = EncodeDate(2004, 12, 31);
        session.Dialogs.Error = [this](const std::string& t) { log.push_back("fejl: " + t); };
        session.Dialogs.Information = [this](const std::string& t) { log.push_back("info: " + t); };
        session.Dialogs.ProgressStart = [this](const std::string& c, int max) {
            log.push_back("status: '" + c + "' " + std::to_string(max));
        };
        norms = std::make_unique<TEvNormModules>(dm->dbEvNormer, session);
        grund = std::make_unique<TdmGrundoplysninger>(*dm, session);
        // The callbacks not set here and all 35 page entries stay empty. The page keeps a
        // reference to host, so a test can still fill in entries of host.Pages after SetUp, as
        // long as it does so before the area is chosen.
        host.SetActiveTreeView = [this](QTreeWidget* tree) { activeTree = tree; };
        host.SetCopyFromPreviousEnabled = [this](bool on) { copyEnabled = on; };
        page = std::make_unique<TfrmRegistrering>(nullptr, nullptr, session, host, *dm, *grund,
                                                  norms->dmNormerAndet);
        page->resize(700, 420);
    }
    void TearDown() override {
        // Torn down in the reverse order of building: the page refers to grund, norms and dm, and
        // the latter two were built on dm. The message hooks go last, so an error reported while
        // closing still has log to go to.
        page.reset();
        grund.reset();
        norms.reset();
        dm.reset();
        ResetMessageHooks();
    }
    // Takes the notebook's own page number: 1 for the data page, 2 for the text page.
    void Show(int kvIndex) {
        page->show();
        // Handling one event may post new ones, such as layout and activation after the show, so
        // the queue is run more than once before the sub-page is chosen, and again after it.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
        page->nbRegistrering->SelectByKvIndex(kvIndex);
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }
    std::string Scalar(const std::string& sql) {
        TDAOQuery q;
        q.SetDatabase(&dm->dbEvEjendom);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? "<none>" : q.Fields(0).AsString();
    }
    QString Header() const { return page->hdrRegistrering->LowerLeftText(); }

    // Members are destroyed in reverse order of declaration, so the folder, declared first,
    // outlives the databases that lie in it.
    kvtest::TempFolder base{"kv_registrering_"};
    std::unique_ptr<TdmEvMain> dm;
    TEvSession session;
    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmGrundoplysninger> grund;
    TRegistreringHost host;
    std::unique_ptr<TfrmRegistrering> page;
    std::vector<std::string> log;
    QTreeWidget* activeTree = nullptr;
    bool copyEnabled = false;
};

TEST(RegistrationTreeTest, TheTreesHoldTheirNodesUnderTheirParents) {
    QTreeWidget tree;
    BuildAreaTree(tree);
    EXPECT_EQ(tree.topLevelItemCount(), 10);
    // Walks the whole chain upwards: node 8 lies under 7, 7 under 5 and 5 under 4. The fold checks
    // further down rely on node 7 being a grandchild of node 4.
    QTreeWidgetItem* dyr = NodeItem(tree, 8);
    ASSERT_NE(dyr, nullptr);
    EXPECT_EQ(dyr->text(0), QStringLiteral("Dyr"));
    EXPECT_EQ(NodeIndex(dyr->parent()), 7);
    EXPECT_EQ(NodeIndex(dyr->parent()->parent()), 5);
    EXPECT_EQ(NodeIndex(dyr->parent()->parent()->parent()), 4);
    EXPECT_EQ(NodeIndex(NodeItem(tree, 26)->parent()), 25);
    EXPECT_EQ(NodeIndex(NodeItem(tree, 25)->parent()), 4);
    // The same widget is filled again, and from here the indices mean text topics instead of
    // areas.
    BuildTextTree(tree);
    EXPECT_EQ(NodeIndex(NodeItem(tree, 46)->parent()), 45);
    EXPECT_EQ(NodeIndex(NodeItem(tree, 45)->parent()), 43);
    EXPECT_EQ(NodeIndex(NodeItem(tree, 43)->parent()), 32);
    EXPECT_STREQ(TextNodes()[74].Caption, "Pesticider - afslutning");
    EXPECT_STREQ(TextNodes()[89].Column, "f_per_bem_affald_afslutning");
    for (int i = 90; i < TextNodeCount; ++i) {
        EXPECT_FALSE(TextNodeShowsEdit(i)) << i;
    }
    // Headings inside the range of real topics: they only gather other nodes and so have no edit
    // box.
    for (int group : {0, 8, 15, 23, 32, 34, 43, 45, 48, 51, 54, 57, 60, 63, 67, 70, 75, 77, 82, 87}) {
        EXPECT_FALSE(TextNodeShowsEdit(group)) << group;
    }
    EXPECT_TRUE(TextNodeShowsEdit(1));

    BuildAreaTree(tree);
    // Unfolding and folding work from the current item, so it has to be set first.
    tree.setCurrentItem(NodeItem(tree, 4));
    UnfoldLine(tree);
    // Node 7 is two levels below node 4, so this shows that the unfolding goes deeper than the
    // direct children.
    EXPECT_TRUE(NodeItem(tree, 7)->isExpanded());
    EXPECT_FALSE(NodeItem(tree, 30)->isExpanded());
    FoldLine(tree);
    EXPECT_FALSE(NodeItem(tree, 4)->isExpanded());
    // isExpanded tells the item's own state, not whether it can be seen. Node 7 must therefore
    // have been folded itself, not just hidden by the folding of node 4.
    EXPECT_FALSE(NodeItem(tree, 7)->isExpanded());
    EXPECT_TRUE(HandleFoldKey(tree, QKeyEvent(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier)));
    EXPECT_TRUE(NodeItem(tree, 7)->isExpanded());
    // The return value tells whether the key was used. A plain slash is left alone, and only the
    // one on the numeric keypad folds.
    EXPECT_FALSE(HandleFoldKey(tree, QKeyEvent(QEvent::KeyPress, Qt::Key_Slash, Qt::NoModifier)));
    EXPECT_TRUE(HandleFoldKey(tree, QKeyEvent(QEvent::KeyPress, Qt::Key_Slash, Qt::KeypadModifier)));
    EXPECT_FALSE(NodeItem(tree, 7)->isExpanded());
}

TEST_F(RegistreringTest, NodesOpenTheirPagesAndAGroupHidesThePanel) {
    Show(1);
    TfrmRegistreringData* data = page->DataPage();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Header(), QStringLiteral("Grundoplysninger"));
    // Kept to compare pointers: choosing the shown node again must not replace its form.
    QWidget* first = data->Page().Form;
    // The shown node again: nothing happens.
    data->trvDataChange(0);
    EXPECT_EQ(data->Page().Form, first);

    ASSERT_TRUE(data->SelectNode(4));
    // isVisibleTo asks whether the panel would show if data did, so the answer does not depend on
    // the state of the window itself.
    EXPECT_FALSE(data->rfpRegistreringData->isVisibleTo(data));
    EXPECT_EQ(Header(), QString());

    ASSERT_TRUE(data->SelectNode(41));
    EXPECT_TRUE(data->rfpRegistreringData->isVisibleTo(data));
    auto* tom = qobject_cast<TfrmRegistreringTom*>(data->Page().Form);
    ASSERT_NE(tom, nullptr);
    EXPECT_EQ(tom->lblTom->Caption(),
              QStringLiteral("Dette emne indgår ikke i denne version af Evledger programmet."));
    ASSERT_TRUE(data->SelectNode(40));
    EXPECT_TRUE(copyEnabled);
    EXPECT_EQ(Header(), QStringLiteral("Affald"));
    // A kind whose area has no page yet shows the same page.
    EXPECT_NE(qobject_cast<TfrmRegistreringTom*>(data->Page().Form), nullptr);
}

TEST_F(RegistreringTest, LeavingAPageStoresItFirstAndARefusalKeepsTheNode) {
    // The detail query matches no row, as no period has id -1, while the sum query finds the two
    // periods from SetUp. That difference decides which sub-page is expected first.
    TEvChain detail("KoebAfDyrDetail"), sum("KoebAfDyrSum");
    detail.Wire(dm->dbEvEjendom, "SELECT * FROM tbl_periode WHERE f_per_id = -1");
    sum.Wire(dm->dbEvEjendom, "SELECT * FROM tbl_periode");
    TEvChain areal("Areal");
    areal.Wire(dm->dbEvEjendom, "SELECT * FROM tbl_periode");
    std::vector<std::string> steps;
    bool saves = true;
    int subPage = 0;
    // Pages is indexed by page kind, not by node: node 8 "Køb af dyr" has kind 5, and node 2 has
    // kind 1.
    host.Pages[5] = [&](QWidget* parent) {
        TRegistrationPage p;
        p.Form = new QWidget(parent);
        p.DetailCds = &detail.cds;
        p.SumCds = &sum.cds;
        p.SetDefaultSubPage = [&](int i) { subPage = i; };
        // Stands for a page whose save can refuse: the test switches the answer through saves.
        p.SaveDetail = [&] {
            steps.push_back("save dyr");
            return saves;
        };
        return p;
    };
    host.Pages[1] = [&](QWidget* parent) {
        TRegistrationPage p;
        p.Form = new QWidget(parent);
        p.ApplyFirst = {&areal.cds};
        p.SaveDetail = [&] {
            // The number of pending changes is read at the moment of the save. It is 0 only if the
            // ApplyFirst datasets were applied before; in the other order the edit below would
            // still be counted.
            steps.push_back(std::string("save areal, pending ") + std::to_string(areal.cds.ChangeCount()));
            return true;
        };
        return p;
    };
    Show(1);
    TfrmRegistreringData* data = page->DataPage();
    ASSERT_TRUE(data->SelectNode(8));
    // With an empty detail and a filled sum, sub-page 1 is chosen. The variable started at 0, so
    // the value also proves that the function was called.
    EXPECT_EQ(subPage, 1);
    // The choice of sub-page must not leave either dataset open.
    EXPECT_FALSE(detail.cds.Active());
    EXPECT_FALSE(sum.cds.Active());
    EXPECT_EQ(Header(), QStringLiteral("Køb af dyr"));
    const fs::path backup = base / "Interval" / "Ev_EJD.BAK";
    // Moving between nodes may already have made a copy. Without it, the file's existence below
    // tells only about the moves that follow.
    fs::remove(backup);

    // A refused save keeps the node and takes no interval copy.
    saves = false;
    EXPECT_FALSE(data->SelectNode(2));
    // Both the page's own index and the tree's selection are checked, as the tree may already have
    // moved when the save refuses and must then be set back.
    EXPECT_EQ(data->CurrentAreaIndex(), 8);
    EXPECT_EQ(NodeIndex(data->SelectedNode()), 8);
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_TRUE(dm->dbEvEjendom.Connected());

    saves = true;
    ASSERT_TRUE(data->SelectNode(2));
    EXPECT_TRUE(fs::exists(backup));
    // "Areal og produktion" applies its datasets before its own save.
    areal.cds.Open();
    // Edit and Post leave the change pending in the client dataset. It reaches the database only
    // when the dataset is applied, here on leaving node 2.
    areal.cds.Edit();
    areal.cds.FieldByName("f_per_bem_vand_vanding").SetAsString("vandet");
    areal.cds.Post();
    ASSERT_TRUE(data->SelectNode(3));
    EXPECT_EQ(steps.back(), "save areal, pending 0");
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_periode WHERE f_per_bem_vand_vanding = 'vandet'"), "1");
    // Null is accepted, since the callback may not have run or may have reported no tree. What is
    // ruled out is another tree than this page's.
    EXPECT_EQ(activeTree == nullptr || activeTree == data->trvData, true);
}

TEST_F(RegistreringTest, TheCommentTextsAreStoredByTopicAndTheBoxHidesWhereNothingIsKept) {
    Show(2);
    TfrmRegistreringTekst* text = page->TextPage();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(activeTree == nullptr || activeTree == text->trvTekstredigering, true);
    ASSERT_TRUE(text->SelectNode(89));
    EXPECT_EQ(Header(), QStringLiteral("Affald - opbevaring og bortskaffelse"));
    EXPECT_TRUE(text->edtTekstredigering->isVisibleTo(text));
    EXPECT_EQ(text->TopicHelpContext(), 90);
    // The single quotes show that the text survives storing even with characters that delimit
    // strings in SQL.
    text->edtTekstredigering->setPlainText(QStringLiteral("Spildolie afhentes 'altid' af kommunen"));
    // Another topic stores the text first.
    ASSERT_TRUE(text->SelectNode(92));
    EXPECT_EQ(Scalar("SELECT f_per_bem_affald_afslutning FROM tbl_periode WHERE f_per_id = 2"),
              "Spildolie afhentes 'altid' af kommunen");
    EXPECT_FALSE(text->edtTekstredigering->isVisibleTo(text));
    // The hidden box can still be given text by code, so the explicit store must itself see that
    // topic 92 has no column. The count below would reveal the text if it went to the column of
    // topic 89, shown before.
    text->edtTekstredigering->setPlainText(QStringLiteral("gemmes ikke"));
    text->actOpdaterClientDataSetExecute();
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_periode WHERE f_per_bem_affald_afslutning = 'gemmes ikke'"),
              "0");
    // The interval copy of the property database was taken on each change of topic.
    EXPECT_TRUE(fs::exists(base / "Interval" / "Ev_EJD.BAK"));
}

TEST_F(RegistreringTest, TheTextPageOpensOnItsGroupWithoutTheBoxAndATypedTopicIsStored) {
    Show(2);
    TfrmRegistreringTekst* text = page->TextPage();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->TextNodeIndex(), 0);
    EXPECT_FALSE(text->edtTekstredigering->isVisibleTo(text)) << "group node 0 keeps no text";
    // The user picks a topic in the tree, types, and goes to the next topic with the keys.
    text->trvTekstredigering->setFocus();
    // Right unfolds group node 0, and Down then goes to its first topic, node 1. Real key events
    // take the same way through the tree as a user's.
    QTest::keyClick(text->trvTekstredigering, Qt::Key_Right);
    QTest::keyClick(text->trvTekstredigering, Qt::Key_Down);
    ASSERT_EQ(text->TextNodeIndex(), 1);
    ASSERT_TRUE(text->edtTekstredigering->isVisibleTo(text));
    text->edtTekstredigering->setFocus();
    QTest::keyClicks(text->edtTekstredigering, QStringLiteral("Søndergård, \"Æblehaven\" 3"));
    text->trvTekstredigering->setFocus();
    // Moving on to node 2 is what stores the text typed for node 1; the test never calls the store
    // itself.
    QTest::keyClick(text->trvTekstredigering, Qt::Key_Down);
    EXPECT_EQ(text->TextNodeIndex(), 2);
    EXPECT_EQ(Scalar("SELECT f_per_bem_gropl_navn_adr FROM tbl_periode WHERE f_per_id = 2"),
              "Søndergård, \"Æblehaven\" 3");
}

TEST_F(RegistreringTest, ThePreviousPeriodsTextsAreCopiedAndNothingElseOfItsRow) {
    // SetUp leaves the link to the previous period empty, so it is set here for the copy to find
    // period 1.
    dm->dbEvEjendom.Execute("UPDATE tbl_periode SET f_per_forrige_sammenh_periode = 1 WHERE f_per_id = 2");
    Show(2);
    TfrmRegistreringTekst* text = page->TextPage();
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->SelectNode(89));
    text->CopyTextsFromPreviousPeriod();
    EXPECT_EQ(text->edtTekstredigering->toPlainText(), QStringLiteral("Sidste års affald"));
    // Checks three columns at once: the energy text is replaced by period 1's, while the start
    // date and the link remain period 2's own. In SQL a null in any of them would make the whole
    // joined text null.
    EXPECT_EQ(Scalar("SELECT f_per_bem_energi_indledning || '|' || f_per_periode_start || '|' || "
                     "f_per_forrige_sammenh_periode FROM tbl_periode WHERE f_per_id = 2"),
              "Sidste års energi|2004-01-01 00:00:00|1");
    EXPECT_EQ(Scalar("SELECT count(*) FROM tbl_periode"), "2");
    EXPECT_NE(std::find(log.begin(), log.end(), "status: '       Kopier fra forrige periode' 1"), log.end());

    // Without a connected previous period only the information is shown.
    session.CurrentPeriodStart = EncodeDate(2004, 1, 2);
    // Period 1 ends on 31 December 2003, so a start on 2 January leaves a day between them, and
    // the link still stored in the row is not enough. The log is emptied so that its size counts
    // only this second copy.
    log.clear();
    text->CopyTextsFromPreviousPeriod();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "info: Der er ingen data at overføre, da der ikke findes en tidligere periode, som er "
                      "sammenhængende med aktuelle periode.");
}

TEST_F(RegistreringTest, APeriodChangeShowsTheNewPeriodsTexts) {
    Show(2);
    TfrmRegistreringTekst* text = page->TextPage();
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->SelectNode(76));
    EXPECT_EQ(text->edtTekstredigering->toPlainText(), QStringLiteral("Årets energi"));
    // Changing the session does not touch the page; the new texts appear only after the refresh
    // call. Node 76 stays chosen, so its text changes while the header keeps the same topic.
    session.CurrentPeriodId = 1;
    session.CurrentPeriodStart = EncodeDate(2003, 1, 1);
    session.CurrentPeriodEnd = EncodeDate(2003, 12, 31);
    page->RefreshRegistreringForPeriode();
    EXPECT_EQ(text->edtTekstredigering->toPlainText(), QStringLiteral("Sidste års energi"));
    EXPECT_EQ(Header(), QStringLiteral("Energi - indledning"));
}

TEST_F(RegistreringTest, AFailedRefreshAfterAPeriodChangeSaysSoInTheHeader) {
    host.Pages[27] = [](QWidget* parent) {
        TRegistrationPage p;
        p.Form = new QWidget(parent);
        // The exception must be caught inside the refresh, since the test calls it without a
        // handler and expects only the header to tell of the error.
        p.RefreshForPeriod = [] { throw EDatabaseError("tabellen mangler"); };
        return p;
    };
    Show(1);
    ASSERT_TRUE(page->DataPage()->SelectNode(34));
    EXPECT_EQ(Header(), QStringLiteral("Forbrug af el"));
    session.CurrentPeriodStart = EncodeDate(2003, 1, 1);
    session.CurrentPeriodEnd = EncodeDate(2003, 12, 31);
    page->RefreshRegistreringForPeriode();
    EXPECT_EQ(Header(), QStringLiteral("# FEJL! #"));
    // The period's dates are updated even though the area's own refresh failed.
    EXPECT_EQ(page->hdrRegistrering->UpperRightText(), QStringLiteral("01.01.2003 - 31.12.2003"));
}

TEST_F(RegistreringTest, ThePageAsAUserSeesIt) {
    // A different font resolution would change text sizes and so the picture, hence the test stops
    // if the setting at the top did not succeed.
    ASSERT_TRUE(fontDpiPinned);
    Show(1);
    // Unfolds all nodes so that the captions at the deeper levels are part of the layout too.
    page->DataPage()->trvData->expandAll();
    kvtest::SaveCheckedPicture(page.get(), KV_EV_RENDER_DIR, "evledger_registrering.png", {}, 4);
}

} // namespace
} // namespace kv
