/*
 * Types into the reference figures' page with key and focus events and checks what reaches the
 * database, the edits, the hints and the message list. The fixture makes the norm modules and, on
 * top of them, the herd and reference figures' modules that the page works on. A test opens the
 * page's datasets with actAabnCDS, acts as the user would, and closes them with actLukCDS before
 * it deletes the page. Stored figures are read with SQL and not from the page's dataset, so a
 * figure counts only when it was really written.
 */
#include "evledger/registration/pages/reference_page.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "evledger/norms/ev_norm_modules.h"
#include "evledger/registration/dm_besaetning.h"
#include "evledger/registration/dm_referencetal.h"
#include "evledger/registration/pages/area_page_registry.h"
#include "evledger/registration/pages/pages_fixture_test_support.h"
#include "evledger/shell/forms/control_hints.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/forms/ev_test_base_test_support.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "framework/controls/kv_edit.h"
#include "framework/controls/kv_group_panel.h"
#include "framework/controls/kv_main_menu.h"
#include "framework/controls/kv_menu_item.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/scaling.h"
#include "framework/testing/layout_check.h"

namespace kv {
namespace {

constexpr int Barley = ReferenceBarley;
constexpr int Group = ReferenceNormGroup;

class ReferencePage : public PagesFixture {
protected:
    // The session is set on the main form before the modules are made, since they are given
    // main->Session, and the norm modules come first because the other two take parts of them.
    void SetUp() override {
        PagesFixture::SetUp();
        AddReferenceNorms();
        main->Session = session;
        norms = std::make_unique<TEvNormModules>(dbEvNormer, main->Session);
        herd = std::make_unique<TdmBesaetning>(dbEvEjendom, main->Session, norms->dmNormerHusdyr);
        ref = std::make_unique<TdmReferencetal>(dbEvEjendom, main->Session, norms->dmNormerAfgroeder,
                                                norms->dmNormerAndet);
    }
    void TearDown() override {
        // Released in the reverse order of their making, and before the base class frees the
        // application with its main form. In a test that has handed ref to the application this
        // reset does nothing.
        ref.reset();
        herd.reset();
        norms.reset();
        PagesFixture::TearDown();
    }
    // A crop line of 10 ha spring barley, and 10 ha cultivated.
    void TenHectaresOfBarley() {
        TClientDataSet& d = ref->cdsReferencetalNOverskudDetail;
        d.Append();
        d.FieldByName("f_rnd_gna_id").SetAsInteger(Barley);
        d.FieldByName("f_rnd_gdn_id").SetAsInteger(Group);
        d.FieldByName("f_rnd_areal_ha").SetAsFloat(10);
        d.Post();
        ref->SaetDyrketAreal(10);
    }
    // The bought manure module is left out, so these tests also cover a page that has to do
    // without it. The main form is the parent until a test takes the page out, and the test
    // deletes the page itself.
    TfrmRegistreringReferencetal* MakePage() {
        return new TfrmRegistreringReferencetal(*main, main, main, *ref, herd.get(), nullptr, 24);
    }
    // Reads the row of period1 only, whatever period the session is on.
    Variant Typed(const std::string& column) {
        return Scalar(dbEvEjendom, "SELECT " + column + " FROM tbl_reftal_oevrige_ns_detail WHERE f_rod_per_id = :p1",
                      {Variant::Int(period1)});
    }
    // The event is sent straight to the widget, so the page's event filter sees it without the
    // window having to be active. The application's real focus does not move.
    static void Focus(QWidget* w, QEvent::Type type) {
        QFocusEvent e(type, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &e);
    }
    // The picture with the hint where the user sees it, all of it, also where it reaches past
    // the page.
    void SaveWithHint(QWidget* page, QWidget* hint, const std::string& file) {
        // The hint is a window of its own, placed in screen coordinates and absent from the page's
        // own picture, so its place is translated into the page's coordinates.
        const QRect hintRect(page->mapFromGlobal(hint->pos()), hint->size());
        // The union covers both. With a page 900 wide and a hint 200 wide starting at 850, the
        // picture is 1050 wide.
        const QRect shown = page->rect() | hintRect;
        QImage image(shown.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is saved. Both pictures are
            // shifted by the union's corner, so a hint that starts 5 above the page moves the page
            // down by 5.
            QPainter painter(&image);
            painter.drawPixmap(-shown.topLeft(), page->grab());
            painter.drawPixmap(hintRect.topLeft() - shown.topLeft(), hint->grab());
        }
        SaveRender(page, image, file);
    }
    // A hint window is a direct child of its edit, so an empty list means that no hint is shown.
    static QList<TControlHintWindow*> Hints(QWidget* edit) {
        return edit->findChildren<TControlHintWindow*>(Qt::FindDirectChildrenOnly);
    }
    // The expected text is built from the session's period, with the prefix that the fixture's
    // message list gives an information box.
    std::string MissingArea() const {
        return "info: " + TdmReferencetal::MissingAreaMessage(session.CurrentPeriodStart, session.CurrentPeriodEnd);
    }

    std::unique_ptr<TEvNormModules> norms;
    std::unique_ptr<TdmBesaetning> herd;
    std::unique_ptr<TdmReferencetal> ref;
};

TEST_F(ReferencePage, ATypedFigureIsStoredAtOnceAndAClearedOneReopensEmpty) {
    auto* page = MakePage();
    page->actAabnCDS();
    // The edits take their rule once shown.
    page->setParent(nullptr);
    page->show();
    QCoreApplication::processEvents();
    TKvEdit* p = page->EditByName("edtPKgPrHa");
    TKvEdit* cu = page->EditByName("edtCuKgPrHa");
    TKvEdit* n = page->EditByName("edtNKgPrHaBedrift");
    ASSERT_TRUE(p && cu && n);
    EXPECT_TRUE(p->Text().isEmpty());
    QTest::keyClicks(p, "12");
    // No focus change or save comes between the keys and this check: each keystroke stores by
    // itself.
    EXPECT_EQ(Typed("f_rod_p_overskud_kg_pr_ha").AsInt(), 12);
    // Beyond the edit's digits the text stays for correction, and the figure from before the typing
    // stands: none, not the 12 typed on the way to 123.
    QTest::keyClicks(p, "3");
    EXPECT_EQ(p->Text().toStdString(), "123");
    EXPECT_TRUE(Typed("f_rod_p_overskud_kg_pr_ha").IsNull());
    QTest::keyClick(p, Qt::Key_Backspace);
    // Back within two digits, the text is stored again as it stands.
    EXPECT_EQ(Typed("f_rod_p_overskud_kg_pr_ha").AsInt(), 12);
    QTest::keyClicks(n, "140");
    QTest::keyClicks(cu, "5");
    EXPECT_EQ(Typed("f_rod_n_overskud_bedr_kg_pr_ha").AsInt(), 140);
    EXPECT_DOUBLE_EQ(Typed("f_rod_cu_overskud_kg_pr_ha").AsFloat(), 5);
    p->clear();
    cu->clear();
    // Clearing stores the missing value of the edit's kind, one for whole numbers and one for
    // reals, and not null.
    EXPECT_EQ(Typed("f_rod_p_overskud_kg_pr_ha").AsInt(), -2147483647);
    EXPECT_DOUBLE_EQ(Typed("f_rod_cu_overskud_kg_pr_ha").AsFloat(), -1e125);
    // Three figures were typed, changed and cleared, yet all the writes went into the one row of
    // the period.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_reftal_oevrige_ns_detail").AsInt(), 1);
    // Opened again: the missing figures are empty, the typed one is there.
    page->actLukCDS();
    EXPECT_FALSE(ref->cdsReferencetalOevrigeNaeringsstoffer.Active());
    EXPECT_FALSE(ref->cdsReferencetalNOverskudDetail.Active());
    EXPECT_FALSE(ref->cdsReferencetalKons.Active());
    // The herd's totals are closed along with the page's own datasets, because the page was given
    // the herd module.
    EXPECT_FALSE(herd->cdsBesaetningKons.Active());
    // The edit still shows after the datasets are closed, so typing has to reopen the typed
    // figures and update the row already there.
    QTest::keyClicks(p, "7");
    EXPECT_EQ(Typed("f_rod_p_overskud_kg_pr_ha").AsInt(), 7) << "a figure typed while the page is closed";
    page->actAabnCDS();
    EXPECT_EQ(p->Text().toStdString(), "7");
    // Empty because of the stored missing value, while the zinc figure below is empty because it
    // is null.
    EXPECT_TRUE(cu->Text().isEmpty());
    EXPECT_EQ(n->Text().toStdString(), "140");
    // Never typed, so its column in the row is still null.
    EXPECT_TRUE(page->EditByName("edtZnKgPrHa")->Text().isEmpty());
    page->actLukCDS();
    delete page;
}

TEST_F(ReferencePage, CopperAndZincAreTypedWithOneDecimalUpTo9Point9) {
    auto* page = MakePage();
    page->actAabnCDS();
    page->setParent(nullptr);
    page->show();
    QCoreApplication::processEvents();
    for (const auto& [name, column] : {std::pair{"edtCuKgPrHa", "f_rod_cu_overskud_kg_pr_ha"},
                                       {"edtZnKgPrHa", "f_rod_zn_overskud_kg_pr_ha"}}) {
        SCOPED_TRACE(name);
        TKvEdit* edit = page->EditByName(name);
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // The decimal sign typed is a comma. The text passes through 0 and 0, on its way to 0,4,
        // and the last keystroke decides what is stored.
        QTest::keyClicks(edit, "0,4");
        EXPECT_DOUBLE_EQ(Typed(column).AsFloat(), 0.4);
        edit->clear();
        // The upper limit itself is accepted.
        QTest::keyClicks(edit, "9,9");
        EXPECT_DOUBLE_EQ(Typed(column).AsFloat(), 9.9);
    }
    page->actLukCDS();
    delete page;
}

// A figure left with its edit is the one a later refused text leaves stored: 9,95 in the zinc edit
// (one decimal) gives its box on leaving and keeps 0,4, not the 9,9 typed on the way.
TEST_F(ReferencePage, ATextBeyondTheEditsLimitsLeavesTheFigureLeftBeforeIt) {
    auto* page = MakePage();
    page->actAabnCDS();
    page->setParent(nullptr);
    page->show();
    QCoreApplication::processEvents();
    TKvEdit* zn = page->EditByName("edtZnKgPrHa");
    ASSERT_NE(zn, nullptr);
    zn->setFocus();
    QTest::keyClicks(zn, "0,4");
    // Asks the edit whether it may be left, where 0 means yes. This also runs the page's exit
    // handler, which makes 0,4 the figure to fall back on.
    EXPECT_EQ(CPerform(zn, KV_CANEXIT, ToParam<QWidget>(page)), 0) << "left with 0,4";
    // With all the text selected, the first key replaces 0,4 instead of adding to it.
    zn->selectAll();
    QTest::keyClicks(zn, "9,95");
    EXPECT_EQ(zn->Text().toStdString(), "9,95") << "kept for correction";
    // On the way 9 and 9,9 were within the limits and were stored; the second decimal breaks them,
    // and the page puts 0,4 back.
    EXPECT_DOUBLE_EQ(Typed("f_rod_zn_overskud_kg_pr_ha").AsFloat(), 0.4);
    EXPECT_NE(CPerform(zn, KV_CANEXIT, 0), 0) << "refused on leaving";
    // The refused leaving has not changed the stored figure either.
    EXPECT_DOUBLE_EQ(Typed("f_rod_zn_overskud_kg_pr_ha").AsFloat(), 0.4);
    page->actLukCDS();
    delete page;
}

TEST_F(ReferencePage, OpeningComputesTheTotalsAndNoticesAMissingAreaOnceUntilTheDatasetsClose) {
    auto* page = MakePage();
    EXPECT_EQ(page->objectName().toStdString(), "frmRegistreringReferencetal");
    EXPECT_EQ(page->HelpContext(), 11202400u);
    page->actAabnCDS();
    EXPECT_EQ(page->DetailCDS(), &ref->cdsReferencetalNOverskudDetail);
    EXPECT_EQ(page->KonsCDS(), &ref->cdsReferencetalKons);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], MissingArea());
    // Opened again without closing in between, so the notice is not repeated.
    page->actAabnCDS();
    EXPECT_EQ(messages.size(), 1u);
    // Closing resets the notice, and the next opening gives it once more.
    page->actLukCDS();
    page->actAabnCDS();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], MissingArea());
    // With a cultivated area the figures are computed when the page opens, and nothing is said.
    TenHectaresOfBarley();
    page->actLukCDS();
    // The stored total is wiped while the page is closed, so the 76 found below can only come from
    // the computation that opening runs.
    Exec(dbEvEjendom, "UPDATE tbl_reftal_kons SET f_rek_n_oversk_bedr_kg_pr_ha = NULL");
    page->actAabnCDS();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT f_rek_n_oversk_bedr_kg_pr_ha FROM tbl_reftal_kons").AsInt(), 76);
    page->actLukCDS();
    delete page;
}

TEST_F(ReferencePage, AnEditShowsItsHintBesideItWhileItHasTheFocus) {
    ASSERT_TRUE(FontDpiPinned());
    auto* page = MakePage();
    page->actAabnCDS();
    TenHectaresOfBarley();
    page->setParent(nullptr);
    page->resize(900, 520);
    page->show();
    page->grdChildDetail()->ReInit();
    page->KvConsequenceTable1()->RefreshData();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->pnlReferencetal()->objectName().toStdString(), "pnlReferencetal");

    TKvEdit* n = page->EditByName("edtNKgPrHaBedrift");
    TKvEdit* mark = page->EditByName("edtNKgPrHaMark");
    TKvEdit* zn = page->EditByName("edtZnKgPrHa");
    Focus(n, QEvent::FocusIn);
    ASSERT_EQ(Hints(n).size(), 1u);
    TControlHintWindow* hint = Hints(n)[0];
    EXPECT_TRUE(hint->isVisible());
    // The hint's upper left corner meets the edit's upper right one, in screen coordinates.
    EXPECT_EQ(hint->pos(), n->mapToGlobal(QPoint(n->width(), 0)));
    EXPECT_LE(hint->width(), 200);
    EXPECT_EQ(hint->text().toStdString(),
              "Hvis du indtaster et referencetal i \"Kvælstofoverskud\", så bliver det vist på udskriften. "
              "Hvis du ikke indtaster noget i \"Kvælstofoverskud\", så bliver det beregnede referencetal vist "
              "på udskriften.");
    SaveWithHint(page, hint, "evreg_referencetal.png");

    Focus(n, QEvent::FocusOut);
    // The hint window is gone and not merely hidden, since no child is found.
    EXPECT_TRUE(Hints(n).empty());
    Focus(mark, QEvent::FocusIn);
    ASSERT_EQ(Hints(mark).size(), 1u);
    EXPECT_NE(Hints(mark)[0]->text().indexOf("\"Kvælstofoverskud - mark\""), -1);
    // Typing hides it.
    QTest::keyClicks(mark, "9");
    // A keystroke that gives a valid figure both stores it and removes the hint; the next line
    // checks the storing.
    EXPECT_TRUE(Hints(mark).empty());
    EXPECT_EQ(Typed("f_rod_n_overskud_mark_kg_pr_ha").AsInt(), 9);
    Focus(zn, QEvent::FocusIn);
    ASSERT_EQ(Hints(zn).size(), 1u);
    EXPECT_EQ(Hints(zn)[0]->text().toStdString(),
              "Evledger beregner ikke et referencetal for zinkoverskud. Du kan indtaste et referencetal i "
              "\"Zinkoverskud\".");
    // Opening a main menu or running one of the main form's commands closes it.
    main->SetActiveDetailForm(page);
    auto* item = main->MainMenu()->findChild<TKvMenuItem*>("mnuMainHjaelp");
    ASSERT_TRUE(item && item->menu());
    // The signal is sent by hand, which runs what is tied to the menu's opening without a popup on
    // the screen.
    emit item->menu()->aboutToShow();
    EXPECT_TRUE(Hints(zn).empty());
    Focus(zn, QEvent::FocusIn);
    ASSERT_EQ(Hints(zn).size(), 1u);
    main->StartCalculator();
    EXPECT_TRUE(Hints(zn).empty());
    // Leaving the page takes every hint away.
    Focus(zn, QEvent::FocusIn);
    // Called as when another page takes over; the page hides the hints of all its edits, whichever
    // has the focus.
    page->Activated(false, false);
    EXPECT_TRUE(Hints(zn).empty());
    // The main form must let go of the page before it is deleted.
    main->SetActiveDetailForm(nullptr);
    page->actLukCDS();
    delete page;
    // The page a user at 125 % opens, with what was typed and the hint of the focused edit.
    kvtest::AtScale(125, [&] {
        // A new page is made inside the scaled block, so that its controls are built at 125 % and
        // not carried over from the page above.
        auto* scaled = MakePage();
        scaled->actAabnCDS();
        scaled->setParent(nullptr);
        scaled->resize(ScaleSize(900), ScaleSize(520));
        scaled->show();
        scaled->grdChildDetail()->ReInit();
        scaled->KvConsequenceTable1()->RefreshData();
        QCoreApplication::processEvents();
        // The 9 was typed into the earlier page, so here it must have been read from the database.
        EXPECT_EQ(scaled->EditByName("edtNKgPrHaMark")->Text().toStdString(), "9");
        TKvEdit* focused = scaled->EditByName("edtNKgPrHaBedrift");
        Focus(focused, QEvent::FocusIn);
        ASSERT_EQ(Hints(focused).size(), 1u);
        SaveWithHint(scaled, Hints(focused)[0], "evreg_referencetal_125.png");
        scaled->Activated(false, false);
        scaled->actLukCDS();
        delete scaled;
    });
}

TEST_F(ReferencePage, EachPeriodKeepsItsOwnTypedFigures) {
    // The second period is added before the page opens, but the session stays on the first until
    // the switch below.
    const int period2 = AddPeriod(EncodeDate(2005, 1, 1), EncodeDate(2005, 12, 31), period1);
    auto* page = MakePage();
    page->setParent(nullptr);
    page->show();
    QCoreApplication::processEvents();
    page->actAabnCDS();
    TKvEdit* p = page->EditByName("edtPKgPrHa");
    QTest::keyClicks(p, "12");
    // The period changes as the main form changes it: the page's datasets closed and opened again.
    page->actLukCDS();
    // The identity and both dates are changed together, while the page's datasets are closed, so
    // nothing is read with a mixed period.
    main->Session.CurrentPeriodId = period2;
    main->Session.CurrentPeriodStart = EncodeDate(2005, 1, 1);
    main->Session.CurrentPeriodEnd = EncodeDate(2005, 12, 31);
    page->actAabnCDS();
    // The new period has no row yet, so the 12 of the first one must not linger in the edit.
    EXPECT_TRUE(p->Text().isEmpty());
    QTest::keyClicks(p, "5");
    page->actLukCDS();
    // Gathers both periods in one text, ordered by period, such as 1=12,2=5 for the identities 1
    // and 2. An overwritten or misplaced figure would show as a different text.
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT group_concat(f_rod_per_id || '=' || f_rod_p_overskud_kg_pr_ha) FROM "
                                  "(SELECT * FROM tbl_reftal_oevrige_ns_detail ORDER BY f_rod_per_id)")
                  .AsString(),
              std::to_string(period1) + "=12," + std::to_string(period2) + "=5");
    delete page;
}

TEST_F(ReferencePage, AFigureTheDatabaseRefusesIsShownAndNotKept) {
    auto* page = MakePage();
    page->setParent(nullptr);
    page->show();
    QCoreApplication::processEvents();
    page->actAabnCDS();
    // Only inserting is refused. The period has no row yet, so the first figure typed has to
    // insert one and meets the trigger.
    Exec(dbEvEjendom, "CREATE TRIGGER refuse BEFORE INSERT ON tbl_reftal_oevrige_ns_detail "
                      "BEGIN SELECT RAISE(ABORT, 'disken er fuld'); END");
    TKvEdit* k = page->EditByName("edtKKgPrHa");
    // The row is appended, its storing fails, and the page cancels it and shows the error; the 8
    // stays in the edit.
    QTest::keyClicks(k, "8");
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("disken er fuld"), std::string::npos) << messages.back();
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_reftal_oevrige_ns_detail").AsInt(), 0);
    // Back to browsing: the refused row is not left pending in the dataset.
    EXPECT_EQ(ref->cdsReferencetalOevrigeNaeringsstoffer.State(), TDataSetState::dsBrowse);
    // Once the database takes it again, the next keystroke stores the edit as it stands.
    Exec(dbEvEjendom, "DROP TRIGGER refuse");
    QTest::keyClicks(k, "1");
    // The 1 is added to the 8 still standing in the edit, so the whole text is stored, including
    // the digit refused before.
    EXPECT_EQ(Typed("f_rod_k_overskud_kg_pr_ha").AsInt(), 81);
    EXPECT_EQ(Scalar(dbEvEjendom, "SELECT COUNT(*) FROM tbl_reftal_oevrige_ns_detail").AsInt(), 1);
    page->actLukCDS();
    delete page;
}

TEST_F(ReferencePage, TheTreeOpensThePageWhenTheModuleIsThere) {
    TRegistreringHost host;
    RegisterAreaPages(host, *main);
    ASSERT_TRUE(bool(host.Pages[30]));
    // The application has no reference figures' module yet, so the maker answers with an empty
    // form and not with a failure.
    EXPECT_EQ(host.Pages[30](main).Form, nullptr);
    // Ownership passes to the application and ref is empty afterwards, so this test must not use
    // it again.
    app->Adopt(EvSlot::dmReferencetal, std::move(ref));
    TRegistrationPage page = host.Pages[30](main);
    ASSERT_NE(page.Form, nullptr);
    EXPECT_EQ(page.Form->objectName().toStdString(), "frmRegistreringReferencetal");
    auto* form = static_cast<TfrmRegistreringReferencetal*>(page.Form);
    form->actAabnCDS();
    QTest::keyClicks(form->EditByName("edtSKgPrHa"), "4");
    // The figure was already stored as it was typed; the save the tree runs when leaving the node
    // has to agree.
    EXPECT_TRUE(page.SaveDetail());
    EXPECT_EQ(Typed("f_rod_s_overskud_kg_pr_ha").AsInt(), 4);
    form->actLukCDS();
    delete page.Form;
}

} // namespace
} // namespace kv
