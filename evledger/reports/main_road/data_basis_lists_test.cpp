// The data-basis page's lists in Evledger's main form on the demo farm's 2004: a stored choice is
// never written or deleted by a user who only looks at it, also when its text is not among those
// its list offers, and a list offers only the texts valid in the period.
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "evledger/registration/pages/documentation_pages.h"
#include "evledger/reports/main_road/evledger_on_demo_base_test_support.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_combo_box.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/testing/grid_user.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/client_data_set.h"

namespace kv {
namespace {

constexpr int DataBasisNode = 1;
constexpr int Nutrients = 3; // "Næringsstoffer" in the subject box
// The demo norms' texts: one of the nutrients' group 26, one of the energy's group 28.
constexpr int OwnMeasurements = 40;
constexpr int ElectricityMeter = 42;
constexpr int OldSource = 50;
// A nutrient line may be stored without a text.
constexpr int NoText = 0;

// Texts of the nutrients' group, valid from … to: around the period 2004.
struct Validity {
    int id;
    const char* text;
    const char* start;
    const char* end; // nullptr: still valid
    bool offered;
};
const Validity Validities[] = {
    {OldSource, "Gammel kilde", "1990-01-01", "1999-12-31", false},
    {51, "Sluttede før perioden", "2000-01-01", "2003-12-31", false},
    {52, "Sluttede periodens første dag", "2000-01-01", "2004-01-01", true},
    {53, "Begyndte periodens sidste dag", "2004-12-31", nullptr, true},
    {54, "Begyndte efter perioden", "2005-01-01", nullptr, false},
};

class DataBasisLists : public EvledgerOnDemoBase {
protected:
    // The texts above in the norms, and 2004's nutrient list: a text of the energy's group, one
    // of its own, the old one and a line without a text.
    void PrepareBase() override {
        TDAODatabase norms("dbNormer");
        norms.DatabaseName = NormFile();
        norms.Open();
        for (const Validity& v : Validities) {
            norms.Execute("INSERT INTO tbl_norm_tekster (f_tek_id, f_tek_startdato, f_tek_slutdato, f_tek_niv_id, "
                          "f_tek_teg_id, f_tek_tekst) VALUES (" +
                          std::to_string(v.id) + ", '" + v.start + " 00:00:00', " +
                          (v.end ? "'" + std::string(v.end) + " 00:00:00'" : std::string("NULL")) + ", 1, 26, '" +
                          v.text + "')");
        }
        TDAODatabase property("dbEjendom");
        property.DatabaseName = PropertyFile();
        property.Open();
        const Variant period =
            Query(property, "SELECT f_per_id FROM tbl_periode ORDER BY f_per_periode_start DESC LIMIT 1");
        for (int text : {ElectricityMeter, OwnMeasurements, OldSource, NoText}) {
            property.Execute("INSERT INTO tbl_datagrundlag_ns (f_dns_per_id, f_dns_tek_id) VALUES (" +
                             period.AsString() + ", " + (text == NoText ? "NULL" : std::to_string(text)) + ")");
        }
    }
    // The data-basis page with the nutrients' list, chosen with the keys.
    TfrmDatagrundlag* OpenNutrients() {
        auto* page = dynamic_cast<TfrmDatagrundlag*>(Open(DataBasisNode));
        if (!page) {
            ADD_FAILURE() << "no data-basis page";
            return nullptr;
        }
        ChooseSubject(*page, Nutrients);
        return page;
    }
    static void ChooseSubject(TfrmDatagrundlag& page, int subject) {
        QComboBox* combo = page.Combo();
        combo->setFocus();
        for (int guard = 0; combo->currentIndex() != subject && guard < combo->count(); ++guard) {
            QTest::keyClick(combo, combo->currentIndex() < subject ? Qt::Key_Down : Qt::Key_Up);
            kvtest::GridUser::Settle();
        }
        EXPECT_EQ(page.Subject(), subject);
    }
    // The line (1-based) of the shown list that holds the text id.
    static int LineOf(TfrmDatagrundlag& page, int text) {
        TClientDataSet& lines = *page.DetailCDS();
        int dataNo = 1;
        for (lines.First(); !lines.Eof(); lines.Next(), ++dataNo) {
            if (lines.FieldByName("f_dns_tek_id").AsInteger() == text) {
                return dataNo;
            }
        }
        return 0;
    }
    // The nutrient choices, as text ids in their order (NoText for none).
    static std::vector<int> Choices(TDAODatabase& db) {
        TDAOQuery q;
        q.SetDatabase(&db);
        q.SetSQL("SELECT f_dns_tek_id FROM tbl_datagrundlag_ns ORDER BY f_dns_id");
        std::vector<int> ids;
        for (q.Open(); !q.Eof(); q.Next()) {
            ids.push_back(q.Fields(0).IsNull() ? NoText : int(q.Fields(0).AsInteger()));
        }
        return ids;
    }
};

// How the user moves on after he only opened a line's list and closed it again.
enum class MovingOn { NodeChange, SubjectChange, OtherLine, Closing };

class AStoredChoiceOutsideTheList : public DataBasisLists, public ::testing::WithParamInterface<MovingOn> {};

// The energy meter's text is no nutrient text: its line shows no text, and opening its list and
// moving on leaves it stored as it was, with the other lines.
TEST_P(AStoredChoiceOutsideTheList, StaysAsStoredWhenTheUserOnlyLooksAtIt) {
    TfrmDatagrundlag* page = OpenNutrients();
    ASSERT_NE(page, nullptr);
    const std::vector<int> stored = {ElectricityMeter, OwnMeasurements, OldSource, NoText};
    ASSERT_EQ(Choices(Property()), stored);
    TKvTableGrid& grid = *page->grdChildDetail();
    kvtest::GridUser user(grid);
    const int line = LineOf(*page, ElectricityMeter);
    ASSERT_GT(line, 0);
    ASSERT_TRUE(user.Click(line, 1));
    auto* list = qobject_cast<QComboBox*>(user.Editor());
    ASSERT_NE(list, nullptr);
    // The click into a cell that was already the grid's drops no list; one into its box does.
    if (!list->view()->isVisible()) {
        QTest::mouseClick(list, Qt::LeftButton);
        kvtest::GridUser::Settle();
    }
    ASSERT_TRUE(list->view()->isVisible());
    EXPECT_EQ(list->currentText(), QString()) << "the text is none of the list's";
    QTest::keyClick(list->view(), Qt::Key_Escape);
    kvtest::GridUser::Settle();
    bool symbolFont = false;
    EXPECT_EQ(grid.CellText(grid.DataToRow(line - 1), grid.ColOfIdx(0), symbolFont), "");
    switch (GetParam()) {
    case MovingOn::NodeChange:
        ASSERT_NO_FATAL_FAILURE(ClickNode(DataBasisNode + 1));
        break;
    case MovingOn::SubjectChange:
        ChooseSubject(*page, Nutrients + 1);
        break;
    case MovingOn::OtherLine:
        ASSERT_TRUE(user.Click(LineOf(*page, OwnMeasurements), 1));
        break;
    case MovingOn::Closing: {
        ASSERT_NO_FATAL_FAILURE(CloseProgram());
        EXPECT_EQ(Choices(PropertyLeft()), stored);
        return;
    }
    }
    EXPECT_EQ(Choices(Property()), stored);
    EXPECT_EQ(Errors(), "");
}

std::string NameOf(const ::testing::TestParamInfo<MovingOn>& info) {
    static const char* const names[] = {"NodeChange", "SubjectChange", "OtherLine", "Closing"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(MovingOn, AStoredChoiceOutsideTheList,
                         ::testing::Values(MovingOn::NodeChange, MovingOn::SubjectChange, MovingOn::OtherLine,
                                           MovingOn::Closing),
                         NameOf);

// A stored line without a text that the user only passes through stays, unchanged.
TEST_F(DataBasisLists, ALineWithoutATextStaysWhenTheUserPassesThroughIt) {
    TfrmDatagrundlag* page = OpenNutrients();
    ASSERT_NE(page, nullptr);
    kvtest::GridUser user(*page->grdChildDetail());
    ASSERT_TRUE(user.Click(LineOf(*page, NoText), 1));
    if (auto* list = qobject_cast<QComboBox*>(user.Editor()); list && list->view()->isVisible()) {
        QTest::keyClick(list->view(), Qt::Key_Escape);
        kvtest::GridUser::Settle();
    }
    ASSERT_TRUE(user.Click(LineOf(*page, OwnMeasurements), 1));
    ASSERT_NO_FATAL_FAILURE(ClickNode(DataBasisNode + 1));
    EXPECT_EQ(Choices(Property()), (std::vector<int>{ElectricityMeter, OwnMeasurements, OldSource, NoText}));
}

// A new line's list offers the nutrient texts valid on some day of 2004, both ends counted, and
// a stored line whose text is not valid then shows no text: when the registration page opens, as
// after the "Tabeller" page, which reads the norms of every period.
class TheTextsOfThePeriod : public DataBasisLists, public ::testing::WithParamInterface<bool> {};

TEST_P(TheTextsOfThePeriod, AreAllAListOffers) {
    if (GetParam()) {
        form->BannerPages()->setCurrentIndex(1);
        kvtest::GridUser::Settle();
    }
    TfrmDatagrundlag* page = OpenNutrients();
    ASSERT_NE(page, nullptr);
    TKvTableGrid& grid = *page->grdChildDetail();
    kvtest::GridUser user(grid);
    bool symbolFont = false;
    const int old = LineOf(*page, OldSource);
    ASSERT_GT(old, 0);
    EXPECT_EQ(grid.CellText(grid.DataToRow(old - 1), grid.ColOfIdx(0), symbolFont), "");
    ASSERT_TRUE(user.Click(0, 1));
    auto* list = qobject_cast<QComboBox*>(user.Editor());
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->findText("Egne målinger"), 0);
    for (const Validity& v : Validities) {
        EXPECT_EQ(list->findText(QString::fromUtf8(v.text)) >= 0, v.offered) << v.text;
    }
    EXPECT_EQ(list->findText("Elmåler"), -1) << "another group's text";
}

INSTANTIATE_TEST_SUITE_P(OnTheRegistrationPage, TheTextsOfThePeriod, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& afterTables) {
                             return std::string(afterTables.param ? "AfterTheTablesPage" : "AsItOpens");
                         });

} // namespace
} // namespace kv
