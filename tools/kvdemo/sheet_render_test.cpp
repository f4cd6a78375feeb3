// Renders the property sheet with a value open and the key-figure table to PNG files for a
// person to look at, and checks that the pictures show what they should.
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

#include "framework/controls/kv_perform.h"
#include "framework/controls/test_application.h"
#include "framework/grids/consequence_table.h"
#include "framework/grids/prop_sheet_grid.h"
#include "framework/grids/property_sheet_dialog.h"
#include "tools/kvdemo/sheet_demo.h"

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
void SavePicture(const QImage& image, const char* name, int leastColours) {
    ASSERT_FALSE(image.isNull());
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(static_cast<int>(colours.size()), leastColours) << name << " looks blank";
    const std::filesystem::path folder = KV_DEMO_OUTPUT_DIR;
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / name;
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
    std::cout << "rendered " << file.string() << '\n';
}

TEST(KvDemoRender, ThePropertySheetShowsAFieldsRowWithTheAreaOpen) {
    ASSERT_TRUE(fontDpiPinned);
    TKvBasisForm fieldForm;
    fieldForm.setObjectName("FieldForm");
    auto* row = new kvdemo::TDemoFieldRow(&fieldForm);
    row->setGeometry(10, 10, 100, 20);
    fieldForm.AfterConstruction();
    fieldForm.show();
    ProcessPosted();

    TPropertySheet dialog;
    dialog.AfterConstruction();
    dialog.resize(280, 320);
    dialog.show();
    ProcessPosted();
    CPerform(&dialog, KV_PROPSHEET, 10, ToParam(static_cast<QWidget*>(row)));
    ASSERT_EQ(dialog.PropertyCount(), 8);
    TKvPropertySheet* sheet = dialog.PropSheet();
    EXPECT_EQ(sheet->TitleText(0), "Afgrøde") << "sorted by super caption";
    EXPECT_EQ(sheet->TitleText(2), "Gødning, Husdyrgødning") << "\"-\" joins the group before it";

    CPerform(&dialog, KV_PROPSHEET, 5, 2);
    ASSERT_NE(sheet->Editor(), nullptr);
    EXPECT_TRUE(sheet->Editor()->isVisible());
    EXPECT_EQ(sheet->CellValue(sheet->CurrentRow()).Units, "ha");
    ProcessPosted();
    const QImage picture = dialog.grab().toImage();
    // The open value's cell is white; the other values lie on the grid's cell colour.
    const QRect open = sheet->CellRect(1, sheet->CurrentRow() + 1);
    const QPoint inOpenCell = sheet->mapTo(&dialog, QPoint(open.right() - 4, open.top() + 3));
    EXPECT_EQ(picture.pixelColor(inOpenCell), QColor(Qt::white));
    SavePicture(picture, "kvdemo_property_sheet.png", 8);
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
    SavePicture(table->grab().toImage(), "kvdemo_consequence_table.png", 4);
}

} // namespace
