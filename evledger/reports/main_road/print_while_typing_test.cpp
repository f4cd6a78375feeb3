// The print command given while the user is still in a grid cell he typed into: the line is stored
// first, as leaving it stores it, so the print shows the figure and the file keeps it; a line the
// page refuses keeps the print from starting, says why and stays as typed.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "evledger/registration/dm_energi_el.h"
#include "evledger/reports/dialog/frm_udskrift_bestil_basis.h"
#include "evledger/reports/main_road/evledger_main_road_fixture.h"
#include "evledger/reports/main_road/evledger_on_demo_base_test_support.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/controls/kv_button.h"
#include "framework/controls/kv_speed_button.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/testing/grid_user.h"
#include "platform/dataset/client_data_set.h"
#include "platform/report/golden/golden_pages.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The electricity page and the section that prints its total: the introduction.
constexpr int ElectricityNode = 34;
constexpr int IntroductionNode = 1;
const std::string TotalLabel = "Elforbrug i alt, kWh";

class PrintWhileTyping : public EvledgerOnDemoBase {
protected:
    void SetUp() override {
        EvledgerOnDemoBase::SetUp();
        period = std::to_string(form->Session.CurrentPeriodId);
        page = Open(ElectricityNode);
        ASSERT_NE(page, nullptr);
        ASSERT_GT(page->RowRecordCount(), 0) << "the demo farm's meters of 2004";
        firstLine = Query(Property(), "SELECT min(f_eed_id) FROM tbl_forbrug_el_detail WHERE f_eed_per_id = " + period)
                        .AsInt();
    }
    // The grid column (1-based) of the line field.
    int ColumnOf(const std::string& field) const {
        for (int column = 1; const TField* f = page->ColumnField(column); ++column) {
            if (f->FieldName() == field) {
                return column;
            }
        }
        ADD_FAILURE() << field << " is no column of the page";
        return 0;
    }
    // The first line's stored value of field.
    int64_t Stored(TDAODatabase& db, const std::string& field) {
        const Variant v = Query(db, "SELECT " + field + " FROM tbl_forbrug_el_detail WHERE f_eed_id = :p1",
                                {Variant::Int(firstLine)});
        return v.IsNull() ? 0 : v.AsInt();
    }
    int64_t StoredTotal() {
        const Variant v = Query(Property(), "SELECT f_eek_forbrug_bedrift_kwh FROM tbl_forbrug_el_kons WHERE "
                                            "f_eek_per_id = " + period);
        return v.IsNull() ? 0 : v.AsInt();
    }
    // A click into the first line's cell of field, the figure typed over what it holds; the cell
    // stays open.
    void TypeIntoFirstLine(const std::string& field, int64_t figure) {
        kvtest::GridUser user(*page->grdChildDetail());
        ASSERT_TRUE(user.Click(1, ColumnOf(field))) << field;
        user.TypeOver(QString::number(figure));
    }
    QWidget* CellEditor() const { return page->grdChildDetail()->CurrentEditor(); }

    std::string period;
    TKvChildDetailForm* page = nullptr;
    int64_t firstLine = 0;
};

struct PrintOrder {
    const char* name;
    std::function<void(TfrmEvMain& form, QWidget* cell)> give;
};

const PrintOrder Orders[] = {
    {"Ctrl+P in the cell",
     [](TfrmEvMain&, QWidget* cell) { QTest::keyClick(cell, Qt::Key_P, Qt::ControlModifier); }},
    {"Hovedmenu → Udskriv", [](TfrmEvMain& form, QWidget*) { form.Action("actMainHovedmenuUdskriv")->trigger(); }},
    {"the tool bar's print button",
     [](TfrmEvMain& form, QWidget*) { QTest::mouseClick(form.PrintButton(), Qt::LeftButton); }},
};

// Each way of giving the print command types one more kWh registered on the first meter: its farm
// use, the period's total and the printed total grow by one.
TEST_F(PrintWhileTyping, TheTypedFigureIsStoredAndPrinted) {
    if (!report::PopplerAvailable()) {
        GTEST_SKIP() << "pdftotext (poppler-utils, tools/setup.sh) is not installed";
    }
    const std::string registered = "f_eed_elforbrug_registr_kwh";
    int64_t typed = 0;
    for (const PrintOrder& order : Orders) {
        SCOPED_TRACE(order.name);
        page = Open(ElectricityNode);
        ASSERT_NE(page, nullptr);
        typed = Stored(Property(), registered) + 1;
        const int64_t total = StoredTotal() + 1;
        ASSERT_NO_FATAL_FAILURE(TypeIntoFirstLine(registered, typed));
        QWidget* cell = CellEditor();
        ASSERT_NE(cell, nullptr);
        const std::string text = PrintToPdf(*form, JobOf(IntroductionNode), root / "udskrift.pdf",
                                            [&] { order.give(*form, cell); });
        EXPECT_EQ(Stored(Property(), registered), typed);
        EXPECT_EQ(StoredTotal(), total);
        const std::vector<std::string> printed = FiguresOf(text, "", TotalLabel);
        ASSERT_FALSE(printed.empty()) << text;
        // The current period's column is the last; thousands separated by points.
        std::string current = printed.back();
        std::erase(current, '.');
        EXPECT_EQ(current, std::to_string(total)) << ::testing::PrintToString(printed);
    }
    EXPECT_EQ(Errors(), "");
    ASSERT_NO_FATAL_FAILURE(CloseProgram());
    EXPECT_EQ(Stored(PropertyLeft(), registered), typed) << "in the property file the program handed back";
}

// A private use above the registered is refused as the cell is written back: no ordering dialog
// opens, the box says why, nothing is stored and the line keeps what was typed.
TEST_F(PrintWhileTyping, ARefusedLineKeepsThePrintFromStarting) {
    const std::string privat = "f_eed_forbrug_privat_kwh";
    const int64_t before = Stored(Property(), privat);
    const int64_t total = StoredTotal();
    const int64_t tooMuch = Stored(Property(), "f_eed_elforbrug_registr_kwh") + 1;
    ASSERT_NO_FATAL_FAILURE(TypeIntoFirstLine(privat, tooMuch));
    QWidget* cell = CellEditor();
    ASSERT_NE(cell, nullptr);
    // A dialog that opens all the same runs its modal loop: it is noted and closed from there.
    bool dialogShown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<TfrmUdskriftBestilBasis*>(w); dialog && dialog->isVisible()) {
                dialogShown = true;
                dialog->btnAnnuller->Click();
            }
        }
    });
    closer.start(100);
    QTest::keyClick(cell, Qt::Key_P, Qt::ControlModifier);
    kvtest::GridUser::Settle();
    closer.stop();
    EXPECT_FALSE(dialogShown);
    EXPECT_NE(Errors().find(TdmEnergiEl::PrivateUseMessage), std::string::npos) << Errors();
    EXPECT_EQ(Stored(Property(), privat), before);
    EXPECT_EQ(StoredTotal(), total);
    TClientDataSet* lines = page->DetailCDS();
    ASSERT_NE(lines, nullptr);
    ASSERT_TRUE(lines->Active());
    EXPECT_EQ(lines->FieldByName(privat).AsInteger(), tooMuch) << "the line as typed, to correct or undo";
}

} // namespace
} // namespace kv
