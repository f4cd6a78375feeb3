// The property sheet over a real table grid: the current row's fields loaded into the sheet's
// editors and written back through the program's field acceptance, a refused value leaving the
// record as it was, a column's own limits in the sheet's editor, and an editor open while the
// grid's current record changes under it.
#include "framework/grids/kv_custom_table_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/controls/host_link.h"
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

// The grid's current record changes while the sheet has an editor open on another column than the
// grid's current one; then the focus path asks the sheet to write its open value. The editor was
// loaded from the old record: it must not land in the new one, nor may the old one change.
struct UnderOpenEditor {
    const char* name;
    std::function<void(kvtest::TableGridOnForm&)> change;
    // The grid's posted follow command reaches the sheet before the write.
    bool heard;
    // What the user typed into the open editor; nullptr: left as it was loaded.
    const char* typed;
};

void PrintTo(const UnderOpenEditor& c, std::ostream* os) {
    *os << c.name << (c.heard ? ", heard" : ", not heard yet") << (c.typed != nullptr ? ", typed" : "");
}

class TableGridSheetChangeTest : public TableGridSheetTest, public ::testing::WithParamInterface<UnderOpenEditor> {};

void MoveToRecord2(kvtest::TableGridOnForm& on) {
    on.grid->GotoRecord(2);
}
void DeleteCurrent(kvtest::TableGridOnForm& on) {
    on.rows.erase(on.rows.begin() + 2);
    on.grid->DeleteRecord(on.rows.data(), 3);
}
void InsertBefore(kvtest::TableGridOnForm& on) {
    on.rows.insert(on.rows.begin() + 1, kvtest::NumberedRecord(9));
    on.grid->InsertRecord(on.rows.data(), 2, true, 2);
}
void InsertUnshown(kvtest::TableGridOnForm& on) {
    on.rows.insert(on.rows.begin(), kvtest::NumberedRecord(9));
    on.grid->InsertRecord(on.rows.data(), 1, false, 1);
}
void TakeOutOfDisplay(kvtest::TableGridOnForm& on) {
    ASSERT_TRUE(on.grid->DeleteCurrentRow());
}
void NewBlock(kvtest::TableGridOnForm& on) {
    on.rows.clear();
    for (int i = 5; i < 9; ++i)
        on.rows.push_back(kvtest::NumberedRecord(i));
    on.HandOver();
    on.grid->repaint();
}

TEST_P(TableGridSheetChangeTest, TheOpenValueNeverLandsInAnotherRecord) {
    const UnderOpenEditor& c = GetParam();
    ASSERT_EQ(on.grid->CurrentIdxNo(), 1) << "the grid stands in another column than the open value";
    auto* integer = qobject_cast<TKvIntegerMax*>(Open(2));
    ASSERT_NE(integer, nullptr);
    ASSERT_EQ(integer->text(), "2");
    if (c.typed != nullptr)
        integer->SetText(c.typed);
    const kvtest::TestRecord oldRecord = Current();

    c.change(on);
    const std::vector<kvtest::TestRecord> expected = on.rows;
    const int dataNo = on.grid->CurrentDataNo();
    ASSERT_GE(dataNo, 1);
    if (c.heard) {
        kvtest::Flush();
        if (auto* open = qobject_cast<TKvIntegerMax*>(sheet->Editor())) {
            EXPECT_EQ(open->text().toStdString(), std::to_string(on.rows[static_cast<size_t>(dataNo - 1)].I / 100))
                << "the open value is the current record's";
        }
    }
    SendPropSheetCommand(13, 1);
    kvtest::Flush();

    ASSERT_EQ(on.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::memcmp(&on.rows[i], &expected[i], sizeof(kvtest::TestRecord)), 0)
            << "record " << i + 1 << " changed: I = " << on.rows[i].I;
    // The old record, where it is still in the block, keeps its own value.
    for (const kvtest::TestRecord& r : on.rows) {
        if (std::strcmp(r.C, oldRecord.C) == 0) {
            EXPECT_EQ(r.I, oldRecord.I);
        }
    }
}

const UnderOpenEditor underOpenEditor[] = {
    {"moves to another record", MoveToRecord2, true, nullptr},
    {"moves to another record", MoveToRecord2, false, nullptr},
    {"moves to another record", MoveToRecord2, true, "77"},
    {"moves to another record", MoveToRecord2, false, "77"},
    {"deletes the current record", DeleteCurrent, true, nullptr},
    {"deletes the current record", DeleteCurrent, false, "77"},
    {"inserts a record and goes to it", InsertBefore, true, nullptr},
    {"inserts a record and goes to it", InsertBefore, false, nullptr},
    {"inserts an unshown record before", InsertUnshown, true, nullptr},
    {"takes the current row out of the display", TakeOutOfDisplay, false, nullptr},
    {"takes a new block", NewBlock, true, nullptr},
    {"takes a new block", NewBlock, false, "77"},
};

INSTANTIATE_TEST_SUITE_P(GridChanges, TableGridSheetChangeTest, ::testing::ValuesIn(underOpenEditor));

} // namespace
} // namespace kv
