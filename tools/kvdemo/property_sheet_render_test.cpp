// Renders the property sheet over the registration page's grid with a value open, and the
// key-figure table, to PNG files for a person to look at, and checks that the pictures show what
// they should.
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <set>

#include "framework/controls/kv_perform.h"
#include "framework/controls/test_application.h"
#include "framework/grids/consequence_table.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/grids/prop_sheet_grid.h"
#include "framework/grids/property_sheet_dialog.h"
#include "framework/testing/layout_check.h"
#include "tools/kvdemo/key_figure_demo.h"
#include "tools/kvdemo/registration_form.h"

namespace {

using namespace kv;

// The suite's texts measure alike everywhere only at 96 dpi.
const bool fontDpiPinned = [] { return setenv("QT_FONT_DPI", "96", 1) == 0; }();

void ProcessPosted() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Writes the picture beside the other demonstration pictures; a picture of one or two flat
// colours shows nothing.
QImage SavePicture(const QWidget* window, const std::string& name, int leastColours) {
    return kvtest::SaveCheckedPicture(window, KV_DEMO_OUTPUT_DIR, name, {}, leastColours);
}

TEST(KvDemoRender, ThePropertySheetShowsTheRegistrationPagesRowWithTheAmountOpen) {
    ASSERT_TRUE(fontDpiPinned);
    kvdemo::TRegistrationForm page;
    page.show();
    ProcessPosted();
    TKvTableGrid& grid = *page.grid;
    grid.repaint();
    ProcessPosted();
    grid.GotoRecord(3);
    ASSERT_EQ(grid.CurrentDataNo(), 3);

    kvtest::AtEachScale([&](int percent) {
        TPropertySheet dialog;
        dialog.AfterConstruction();
        dialog.resize(280, 320);
        dialog.show();
        ProcessPosted();
        CPerform(&dialog, KV_PROPSHEET, 10, ToParam(static_cast<QWidget*>(&grid)));
        ASSERT_EQ(dialog.PropertyCount(), 7);
        TKvPropertySheet* sheet = dialog.PropSheet();
        EXPECT_EQ(sheet->TitleText(0), "Afgrøde") << "sorted by super caption";
        EXPECT_EQ(sheet->TitleText(2), "Gødning, Mængde") << "\"-\" joins the group before it";
        EXPECT_EQ(sheet->CellValue(0).Value, "Vinterhvede");

        CPerform(&dialog, KV_PROPSHEET, 5, 5);
        ASSERT_NE(sheet->Editor(), nullptr);
        EXPECT_TRUE(sheet->Editor()->isVisible());
        EXPECT_EQ(sheet->CellValue(sheet->CurrentRow()).NormSymbol, "L");
        ProcessPosted();
        const QImage picture = SavePicture(&dialog, kvtest::PictureAtScale("kvdemo_property_sheet.png", percent), 8);
        // The open value's cell is white; the other values lie on the grid's cell colour.
        const QRect open = sheet->CellRect(1, sheet->CurrentRow() + 1);
        const QPoint inOpenCell = sheet->mapTo(&dialog, QPoint(open.right() - 4, open.top() + 3));
        EXPECT_EQ(picture.pixelColor(inOpenCell), QColor(Qt::white));
        EXPECT_FALSE(sheet->VertBarShown()) << "seven rows fit: no empty scroll bar";
    });
}

TEST(KvDemoRender, TheKeyFigureTableFlowsItsGroupsOverColumns) {
    ASSERT_TRUE(fontDpiPinned);
    TKvBasisForm form;
    form.setObjectName("KeyFigureForm");
    form.resize(640, 170);
    auto* table = new TKvConsequenceTable(&form);
    table->setObjectName("Consequences");
    table->setGeometry(10, 10, 620, 150);
    kvdemo::DefineDemoKeyFigures(*table);
    form.AfterConstruction();
    form.show();
    ProcessPosted();
    table->setGeometry(10, 10, 620, 150);
    ProcessPosted();
    ASSERT_TRUE(table->LayoutDone());
    EXPECT_GE(table->ColCount(), 2);
    EXPECT_EQ(table->CellContent(0, 0).Title, "Kvælstof");
    SavePicture(table, "kvdemo_consequence_table.png", 4);
}

} // namespace
