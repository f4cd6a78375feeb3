// A period chosen, its pages opened, and the period left again: nothing of it reaches the rows of
// the period chosen next. The demo farm's 2003 and 2004 in Evledger's main form, as the menu starts
// it.
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "evledger/registration/pages/areal_page.h"
#include "evledger/reports/main_road/evledger_main_road_fixture.h"
#include "evledger/reports/main_road/evledger_on_demo_base_test_support.h"
#include "evledger/shell/dm_ev_main.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/registration/frm_registrering.h"
#include "evledger/shell/registration/registration_tree.h"
#include "framework/controls/kv_edit.h"
#include "framework/controls/kv_page_book.h"
#include "framework/controls/kv_rtf_edit.h"
#include "framework/controls/kv_tree_view.h"
#include "framework/testing/edit_user.h"
#include "framework/testing/grid_user.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

using kvtest::GridUser;

// The text topic "Navn og adresse" and its column.
constexpr int TopicNode = 1;
constexpr const char* TopicColumn = "f_per_bem_gropl_navn_adr";
constexpr int AreaNode = 2, HerdNode = 6, BoughtManureNode = 12, SoldManureNode = 23, ReferenceNode = 24;

class AnotherPeriod : public EvledgerOnDemoBase {
protected:
    void SetUp() override {
        EvledgerOnDemoBase::SetUp();
        fs::copy_file(PropertyFile(), fresh);
        latest = form->Session.CurrentPeriodId;
    }
    // The program started again on the demo property as it was made.
    void StartOnTheFreshProperty() {
        const fs::path work = form->dmEvMain()->WorkPropertyDbName;
        EndEvledger();
        fs::remove(work);
        fs::copy_file(fresh, PropertyFile(), fs::copy_options::overwrite_existing);
        ASSERT_NO_FATAL_FAILURE(StartProgram());
    }
    // Alt+F7 / Alt+F8 on the registration page: the period before or after.
    void OtherPeriod(bool next) {
        DataPage();
        const int before = form->Session.CurrentPeriodId;
        QTest::keyClick(form, next ? Qt::Key_F8 : Qt::Key_F7, Qt::AltModifier);
        GridUser::Settle();
        ASSERT_NE(form->Session.CurrentPeriodId, before);
    }
    // The registration page's text sub-page, as its tab shows it.
    TfrmRegistreringTekst* TextPage() {
        DataPage();
        auto* registration = qobject_cast<TfrmRegistrering*>(form->PageForm(0));
        if (!registration) {
            return nullptr;
        }
        registration->nbRegistrering->SelectByKvIndex(2);
        GridUser::Settle();
        return registration->TextPage();
    }
    static void ClickItem(QTreeWidget& tree, QTreeWidgetItem* item) {
        tree.scrollToItem(item);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
        GridUser::Settle();
    }
    // "Dyrket areal" of the area page typed; then the reference figures' page, as the page is left
    // for it.
    void TypeCultivatedAreaAndOpenTheReferenceFigures(const QString& hectares) {
        ASSERT_NO_FATAL_FAILURE(ClickNode(AreaNode));
        auto* area = qobject_cast<TfrmArealOgProduktion*>(DataPage()->Page().Form);
        ASSERT_NE(area, nullptr);
        kvtest::TypeIntoEdit(area->Edit(TArealBalance::DyrketAreal), hectares);
        ASSERT_NO_FATAL_FAILURE(ClickNode(ReferenceNode));
    }
    // The period's row of reference figures, every column.
    std::string ReferenceRow(int period) {
        const std::vector<std::string> rows = RowTexts(
            Property(), "SELECT * FROM tbl_reftal_kons WHERE f_rek_per_id = " + std::to_string(period));
        return rows.empty() ? std::string() : rows.front();
    }

    fs::path fresh = root / "Ev.MDB.frisk";
    int latest = 0;
};

// 2003 shown, its pages of the herd and of the manure bought and sold opened or its accounts
// printed, then 2004's cultivated area typed: 2004's reference row takes 2004's stable loss, animal
// units and field losses, as when 2003 was never shown, and the farm and field figures 56 and 25.
TEST_F(AnotherPeriod, TheReferenceFiguresComeFromTheLinesOfThePeriodTheyAreStoredIn) {
    ASSERT_NO_FATAL_FAILURE(TypeCultivatedAreaAndOpenTheReferenceFigures("85"));
    const std::string own = ReferenceRow(latest);
    auto figure = [&](const std::string& column) {
        return Query(Property(), "SELECT " + column + " FROM tbl_reftal_kons WHERE f_rek_per_id = :p1",
                     {Variant::Int(latest)})
            .AsInt();
    };
    EXPECT_EQ(figure("f_rek_n_oversk_bedr_kg_pr_ha"), 56);
    EXPECT_EQ(figure("f_rek_n_oversk_mark_kg_pr_ha"), 25);

    const struct {
        const char* what;
        std::function<void()> in2003;
    } ways[] = {
        {"its pages opened",
         [&] {
             for (int node : {HerdNode, BoughtManureNode, SoldManureNode}) {
                 ASSERT_NO_FATAL_FAILURE(ClickNode(node));
             }
         }},
        {"its accounts printed", [&] { PrintToPdf(*form, WholeAccounts(), root / "2003.pdf"); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        ASSERT_NO_FATAL_FAILURE(StartOnTheFreshProperty());
        ASSERT_NO_FATAL_FAILURE(OtherPeriod(false));
        ASSERT_NO_FATAL_FAILURE(way.in2003());
        ASSERT_NO_FATAL_FAILURE(OtherPeriod(true));
        ASSERT_EQ(form->Session.CurrentPeriodId, latest);
        ASSERT_NO_FATAL_FAILURE(TypeCultivatedAreaAndOpenTheReferenceFigures("85"));
        EXPECT_EQ(ReferenceRow(latest), own);
        EXPECT_EQ(Errors(), "");
    }
}

// The same topic of the text page shown before and after a change from 2004 to 2003, the period
// changed on the text page or on the data page between: the page shows 2003's text, and what is
// typed there is stored in 2003's row, 2004's kept as typed.
TEST_F(AnotherPeriod, TheTextPageShowsAndStoresTheTextsOfThePeriodChosen) {
    for (const bool onTheDataPage : {false, true}) {
        SCOPED_TRACE(onTheDataPage ? "changed on the data page" : "changed on the text page");
        if (onTheDataPage) {
            ASSERT_NO_FATAL_FAILURE(StartOnTheFreshProperty());
        }
        TfrmRegistreringTekst* page = TextPage();
        ASSERT_NE(page, nullptr);
        QTreeWidget& topics = *page->trvTekstredigering;
        QTreeWidgetItem* topic = NodeItem(topics, TopicNode);
        ASSERT_NE(topic, nullptr);
        ClickItem(topics, topic);
        ASSERT_EQ(page->TextNodeIndex(), TopicNode);
        TKvRTFEdit& edit = *page->edtTekstredigering;
        auto type = [&](const QString& text) {
            QTest::mouseClick(edit.viewport(), Qt::LeftButton);
            GridUser::Settle();
            edit.selectAll();
            QTest::keyClicks(&edit, text);
            GridUser::Settle();
        };
        type("Tekst 2004");
        // Alt+F7 where the user is: the period before.
        QWidget* keys = &edit;
        if (onTheDataPage) {
            qobject_cast<TfrmRegistrering*>(form->PageForm(0))->nbRegistrering->SelectByKvIndex(1);
            GridUser::Settle();
            keys = DataPage()->trvData;
        }
        QTest::keyClick(keys, Qt::Key_F7, Qt::AltModifier);
        GridUser::Settle();
        ASSERT_NE(form->Session.CurrentPeriodId, latest);
        const int earlier = form->Session.CurrentPeriodId;
        ASSERT_EQ(TextPage(), page);
        EXPECT_EQ(page->TextNodeIndex(), TopicNode);
        EXPECT_EQ(edit.toPlainText().toStdString(), "") << "2003 has no text of the topic";
        type("Tekst 2003");
        // The tree's next topic: the text is stored as the topic is left.
        ClickItem(topics, topics.itemBelow(topic));
        auto stored = [&](int period) {
            return Query(Property(),
                         std::string("SELECT ") + TopicColumn + " FROM tbl_periode WHERE f_per_id = :p1",
                         {Variant::Int(period)})
                .AsString();
        };
        EXPECT_EQ(stored(earlier), "Tekst 2003");
        EXPECT_EQ(stored(latest), "Tekst 2004");
        EXPECT_EQ(Errors(), "");
    }
}

} // namespace
} // namespace kv
