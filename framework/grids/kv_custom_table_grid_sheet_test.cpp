// The property sheet over a real table grid: the current row's fields loaded into the sheet's
// editors and written back through the program's field acceptance, a refused value leaving the
// record as it was, and a column's own limits in the sheet's editor.
#include "framework/grids/kv_custom_table_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/controls/kv_perform.h"
#include "framework/grids/grid_text_editors.h"
#include "framework/grids/prop_sheet_grid.h"
#include "framework/grids/property_sheet_dialog.h"
#include "framework/grids/property_sheet_test_support.h"
#include "framework/grids/table_grid_test_support.h"

namespace kv {
namespace {

class TableGridSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        on.Numbered(4);
        on.Show();
        on.grid->GotoRecord(3);
        ASSERT_EQ(on.grid->CurrentDataNo(), 3);
        dialog = std::make_unique<TPropertySheet>();
        main.sheet = dialog.get();
        dialog->AfterConstruction();
        dialog->show();
        kvtest::Flush();
        CPerform(dialog.get(), KV_PROPSHEET, 10, ToParam(static_cast<QWidget*>(on.grid)));
        ASSERT_EQ(dialog->PropertyCount(), on.grid->Columns().Count());
        sheet = dialog->PropSheet();
    }
    void TearDown() override { dialog.reset(); }
    // Opens the sheet's value of definition colNo (from 1).
    QWidget* Open(int colNo) {
        CPerform(dialog.get(), KV_PROPSHEET, 5, colNo);
        return sheet->Editor();
    }
    kvtest::TestRecord& Current() { return on.rows[2]; }

    kvtest::StandInMainForm main;
    kvtest::TableGridOnForm on;
    std::unique_ptr<TPropertySheet> dialog;
    TKvPropertySheet* sheet = nullptr;
};

TEST_F(TableGridSheetTest, TheSheetEditsTheCurrentRecordThroughTheProgramsAcceptance) {
    int asked = 0;
    on.grid->OnNewValue = [&](void* newData, const void*, int rowNo, int idxNo, bool& accept) {
        ++asked;
        EXPECT_EQ(rowNo, 3);
        EXPECT_EQ(idxNo, 1);
        accept = std::strcmp(static_cast<const kvtest::TestRecord*>(newData)->C, "nej") != 0;
    };
    auto* text = qobject_cast<TKvGridFreeText*>(Open(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Mark 2");
    EXPECT_EQ(sheet->CellValue(sheet->CurrentRow()).Value, "Mark 2");

    text->SetText("Nørremark");
    EXPECT_EQ(CPerform(dialog.get(), KV_PROPSHEET, 13, 1), 0);
    EXPECT_STREQ(Current().C, "N\xF8rremark") << "Windows-1252 in the record";
    EXPECT_EQ(asked, 1);

    // A refused value: the sheet keeps it open, the record keeps the accepted one.
    text = qobject_cast<TKvGridFreeText*>(Open(1));
    ASSERT_NE(text, nullptr);
    text->SetText("nej");
    EXPECT_EQ(CPerform(dialog.get(), KV_PROPSHEET, 13, 1), 1);
    EXPECT_STREQ(Current().C, "N\xF8rremark");
    EXPECT_EQ(text->text(), "nej");
    EXPECT_STREQ(on.rows[1].C, "Mark 1") << "no other record touched";
}

TEST_F(TableGridSheetTest, TheSheetFollowsTheUserFromRowToRowAndForgetsAClosedGrid) {
    ASSERT_NE(qobject_cast<TKvGridFreeText*>(Open(1)), nullptr);
    on.grid->GotoRecord(2);
    kvtest::Flush();
    EXPECT_EQ(dialog->LastRow(), 2) << "the grid told the sheet of its new row";
    ASSERT_NE(qobject_cast<TKvGridFreeText*>(sheet->Editor()), nullptr);
    EXPECT_EQ(qobject_cast<TKvGridFreeText*>(sheet->Editor())->text(), "Mark 1");
    EXPECT_EQ(sheet->CellValue(sheet->CurrentRow()).Value, "Mark 1");

    delete on.grid;
    on.grid = nullptr;
    kvtest::Flush();
    EXPECT_EQ(dialog->PropertyCount(), -1);
    EXPECT_EQ(sheet->DataRows(), 0);
}

TEST_F(TableGridSheetTest, AnIntegerEditorTakesTheColumnsOwnLimitsAndAnInvalidValueIsNotWritten) {
    TKvGridColumnApp& app = on.grid->Column(1).App; // I, 6 digits, 2 decimals
    app.OwnLimits = true;
    app.AbsMax = 50;
    app.AbsMin = 0;
    auto* integer = qobject_cast<TKvIntegerMax*>(Open(2));
    ASSERT_NE(integer, nullptr);
    EXPECT_EQ(integer->KvAbsMax(), 5000) << "scaled by the decimals";
    EXPECT_EQ(integer->KvAbsMin(), 0);
    EXPECT_EQ(integer->text(), "2") << "trailing decimal zeros not shown";

    integer->SetText("70");
    EXPECT_EQ(CPerform(dialog.get(), KV_PROPSHEET, 13, 1), 1) << "above the absolute maximum";
    EXPECT_EQ(Current().I, 200);
    integer->SetText("12,5");
    EXPECT_EQ(CPerform(dialog.get(), KV_PROPSHEET, 13, 1), 0);
    EXPECT_EQ(Current().I, 1250);
}

} // namespace
} // namespace kv
