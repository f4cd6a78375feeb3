// The property-sheet grid on a form: defaults without the program's events, the column split,
// the editor each edit letter opens with its preset limits, the moves of keys and editor
// messages, and writing, refusing and undoing the open value.
#include "framework/grids/prop_sheet_grid.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/framework_messages.h"
#include "framework/controls/kv_perform.h"
#include "framework/grids/grid_custom_editors.h"
#include "framework/grids/grid_drop_down.h"
#include "framework/grids/grid_test_support.h"
#include "framework/testing/show_active.h"

namespace kv {
namespace {

// One row's answer to OnGetEditInfo: the letter that picks the editor and the two numbers whose
// meaning depends on that letter.
struct EditInfo {
    char dtp;
    int tp1, tp2;
};

// The program's side of the sheet is played by three vectors: infos decides which editor a row
// gets, values holds what is stored, and writes logs what the sheet asked to store. The handlers
// read them when they are called, so a test can change them after SetUp, as long as values has an
// entry for each row that is opened.
class PropSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        sheet = on.grid;
        sheet->OnGetEditInfo = [this](int row, char& dtp, int& tp1, int& tp2) {
            // The entries are reused in turn, so the single default serves a sheet of any length:
            // row 59 with one entry gives 59 % 1 = 0. An empty infos would divide by zero, so a
            // test that clears it must refill it before a field opens.
            const EditInfo& info = infos[static_cast<size_t>(row) % infos.size()];
            dtp = info.dtp;
            tp1 = info.tp1;
            tp2 = info.tp2;
        };
        sheet->OnInitField = [this](QWidget* editor, int row) {
            // Only text editors are loaded here; the others keep whatever they were made with.
            if (auto* edit = qobject_cast<TKvEdit*>(editor))
                edit->SetText(QString::fromStdString(values[static_cast<size_t>(row)]));
        };
        sheet->OnWriteField = [this](QWidget* editor, int row, bool& accept) {
            const auto* edit = qobject_cast<TKvEdit*>(editor);
            // An editor that is no TKvEdit counts as empty text, which is accepted and stored like
            // any other.
            const std::string text = edit != nullptr ? edit->text().toStdString() : std::string();
            // Logged before the answer is decided, so a refused attempt is found in writes too
            // while values stays as it was.
            writes.push_back({row, text});
            accept = text != refused;
            if (accept)
                values[static_cast<size_t>(row)] = text;
        };
    }
    // Fills values before the sheet gets its rows, because the handlers index it by row without a
    // check. Row 3 starts as "v3".
    void Show(int rows) {
        values.assign(static_cast<size_t>(rows), "");
        for (int r = 0; r < rows; ++r)
            values[static_cast<size_t>(r)] = "v" + std::to_string(r);
        on.Show([this, rows] { sheet->SetRowCount(rows); });
    }
    // The open field as (row, column).
    std::pair<int, int> Current() const { return {sheet->CurrentRow(), sheet->CurrentCol()}; }
    TKvEdit* Edit() const { return qobject_cast<TKvEdit*>(sheet->Editor()); }

    struct Write {
        int row;
        std::string text;
        // Lets the tests compare the whole log at once, which also proves that no extra write was
        // made.
        bool operator==(const Write&) const = default;
    };

    // The width of 400 is what the expected column widths are worked out from, and the height of
    // 300 sets how many rows a page has.
    kvtest::GridOnForm<TKvPropertySheet> on{QRect(0, 0, 400, 300)};
    TKvPropertySheet* sheet = nullptr;
    std::vector<EditInfo> infos{{'C', 20, 0}};
    std::vector<std::string> values;
    std::vector<Write> writes;
    std::string refused = "nej";
};

TEST_F(PropSheetTest, WithoutTheProgramsEventsTheSheetShowsItsDefaults) {
    Show(6);
    EXPECT_EQ(sheet->TitleText(4), "Titel 4");
    const TKvPropSheetCellValue shown = sheet->CellValue(2);
    EXPECT_EQ(shown.NormSymbol, "V");
    EXPECT_EQ(shown.Value, "Unknown");
    EXPECT_EQ(shown.Units, "??");
    EXPECT_FALSE(shown.UseKvFont);

    sheet->OnGetTitle = [](int row, std::string& s) { s = "Række " + std::to_string(row); };
    sheet->OnGetValue = [](int, std::string& symbol, std::string& value, std::string& units, bool&,
                           TKvGRID_TextAttr& attr) {
        EXPECT_TRUE(symbol.empty() && value.empty() && units.empty()) << "cleared before the event";
        value = "12,5";
        attr.Colour = 1;
    };
    EXPECT_EQ(sheet->TitleText(4), "Række 4");
    EXPECT_EQ(sheet->CellValue(0).Value, "12,5");
    EXPECT_EQ(sheet->CellValue(0).Units, "");
    EXPECT_EQ(sheet->CellValue(0).TxtAttr.Colour, 1);
}

// At the preset 500 thousandths the title gets 400 * 500 / 1000 = 200 pixels and the value 400 -
// 200 - 2 = 198; two pixels of the width go to neither column. A column past the value has width
// 0.
TEST_F(PropSheetTest, TheTitleColumnTakesItsPermilleOfTheWidthWithoutTheScrollBar) {
    Show(4);
    ASSERT_FALSE(sheet->VertBarShown());
    EXPECT_EQ(sheet->ColWidth(0), 200);
    EXPECT_EQ(sheet->ColWidth(1), 198);
    EXPECT_EQ(sheet->ColWidth(2), 0);
    // A width in pixels is turned back into a share: 100 * 1000 / 400 = 250. The value column
    // takes the rest, 400 - 100 - 2 = 298.
    sheet->StoreColWidth(0, 100);
    EXPECT_EQ(sheet->TitleWidthPermille, 250);
    EXPECT_EQ(sheet->ColWidth(1), 298);

    // Sixty rows bring the scroll bar. The stored share of 250 stays and is now taken of the
    // narrower width, so both columns shrink.
    sheet->SetRowCount(60);
    ASSERT_TRUE(sheet->VertBarShown());
    const int w = 400 - sheet->VertBar()->width();
    EXPECT_EQ(sheet->ColWidth(0), w * 250 / 1000);
    EXPECT_EQ(sheet->ColWidth(1), w - w * 250 / 1000 - 2);
}

TEST_F(PropSheetTest, EachEditLetterOpensItsEditorWithThePresetLimits) {
    struct Case {
        EditInfo info;
        const char* editorClass; // nullptr: no editor
    };
    // A case's index is its data row, and the checks after the loop open rows by number:
    // EditField(8, 1) is index 7, the 'I' case. Adding a case anywhere but at the end shifts those
    // numbers.
    const std::vector<Case> cases = {
        {{' ', 0, 0}, nullptr},
        {{'X', 0, 0}, nullptr},
        {{'B', 0, 0}, "kv::TKvGridCheckBox"},
        {{'B', 1, 0}, "kv::TKvGridRadioButton"},
        {{'B', 2, 0}, nullptr},
        {{'C', 10, 0}, "kv::TKvGridFreeText"},
        {{'D', 1, 0}, "kv::TKvGridDate"},
        {{'I', 3, 1}, "kv::TKvGridIntegerMax"},
        {{'N', 12, 2}, "kv::TKvGridIntegerFix"},
        {{'R', 4, 2}, "kv::TKvGridReal"},
        {{'U', 0, 2}, "kv::TKvGridSpinInteger"},
        {{'L', 0, 0}, "kv::TKvGridDropDownListBox"},
        {{'P', 0, 0}, "kv::TKvGridModalPopup"},
        {{'S', 0, 0}, "kv::TKvGridTimeStamp"},
        {{'T', 0, 0}, "kv::TKvGridTime"},
    };
    infos.clear();
    for (const Case& c : cases)
        infos.push_back(c.info);
    std::vector<char> limitTypes;
    sheet->OnGetMaxMin = [&](char type, QWidget*, int, std::int32_t& absMax, std::int32_t&, std::int32_t&,
                             std::int32_t&) {
        limitTypes.push_back(type);
        // Only the 'I' case presets 999, so it alone is narrowed; the 'N' case passes through here
        // with its clamped limit untouched.
        if (absMax == 999)
            absMax = 500;
    };
    sheet->OnRealGetMaxMin = [&](char type, QWidget*, int, double&, double&, double& normMax, double&) {
        limitTypes.push_back(type);
        normMax = 100;
    };
    sheet->OnSpinGetMaxMin = [&](char type, QWidget*, int, std::int32_t&, std::int32_t&, std::int32_t&) {
        limitTypes.push_back(type);
    };
    // As many rows as cases, so each row has its own entry in infos.
    Show(static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        // Opening a row first writes and closes the one before it. The fixture accepts all of
        // these, as none holds the refused text.
        ASSERT_TRUE(sheet->EditField(static_cast<int>(i) + 1, 1)) << i;
        EXPECT_EQ(Current(), std::make_pair(static_cast<int>(i), 1))
            << "the row is current without an editor too";
        QWidget* editor = sheet->Editor();
        if (cases[i].editorClass == nullptr) {
            EXPECT_EQ(editor, nullptr) << cases[i].info.dtp << cases[i].info.tp1;
            continue;
        }
        ASSERT_NE(editor, nullptr) << cases[i].info.dtp;
        EXPECT_STREQ(editor->metaObject()->className(), cases[i].editorClass);
        EXPECT_EQ(editor->parentWidget(), on.form.get()) << "made on the sheet's form";
        // Only the left edge is compared, since the editor's top does not lie exactly on the
        // cell's. The grid row is i + 1 because CellRect counts the title row.
        EXPECT_EQ(editor->geometry().left(),
                  sheet->mapTo(on.form.get(), sheet->CellRect(1, static_cast<int>(i) + 1).topLeft()).x())
            << "placed over the value cell";
    }
    // Both integer letters, 'I' and 'N', ask for their limits as 'N', and the editors without
    // limits ask nothing. This must stand before the openings below, which ask again and would
    // lengthen the list.
    EXPECT_EQ(limitTypes, (std::vector<char>{'N', 'N', 'R', 'U'}));

    // The limits the sheet presets: 10^tp1 - 1 (clamped to a field's range), the program's
    // narrowing, and the spin range of 10^tp2.
    sheet->EditField(8, 1);
    auto* integer = qobject_cast<TKvIntegerMax*>(sheet->Editor());
    ASSERT_NE(integer, nullptr);
    // Three digits preset 10^3 - 1 = 999 both ways. The program changed the absolute maximum
    // alone, so the absolute minimum and the normal maximum keep their presets.
    EXPECT_EQ(integer->KvAbsMax(), 500);
    EXPECT_EQ(integer->KvAbsMin(), -999);
    EXPECT_EQ(integer->KvNormMax(), 999);
    sheet->EditField(9, 1);
    integer = qobject_cast<TKvIntegerMax*>(sheet->Editor());
    ASSERT_NE(integer, nullptr);
    // 10^12 - 1 does not fit in 32 bits, so the limit stops one below the largest value of the
    // type, and the minimum is the same number negated.
    EXPECT_EQ(integer->KvAbsMax(), 2147483646);
    EXPECT_EQ(integer->KvNormMin(), -2147483646);
    sheet->EditField(10, 1);
    auto* real = qobject_cast<TKvReal*>(sheet->Editor());
    ASSERT_NE(real, nullptr);
    // Four digits give 10^4 - 1 = 9999 as the absolute maximum, while the normal maximum is the
    // 100 set by the handler.
    EXPECT_DOUBLE_EQ(real->KvAbsMax(), 9999);
    EXPECT_DOUBLE_EQ(real->KvNormMax(), 100);
    sheet->EditField(11, 1);
    auto* spin = qobject_cast<TKvGridSpinInteger*>(sheet->Editor());
    ASSERT_NE(spin, nullptr);
    // The spin handler changes nothing, so these are the presets. The range is 10^2 = 100 itself,
    // not one less as for the other numbers.
    EXPECT_EQ(spin->Max, 100);
    EXPECT_EQ(spin->Min, -100);
    EXPECT_EQ(spin->Step, 2);
    sheet->EditField(6, 1);
    ASSERT_NE(Edit(), nullptr);
    ASSERT_NE(qobject_cast<TKvGridFreeText*>(sheet->Editor()), nullptr);
    // For free text the first number is the greatest count of characters.
    EXPECT_EQ(qobject_cast<TKvGridFreeText*>(sheet->Editor())->MaxNumberChar(), 10);
}

TEST_F(PropSheetTest, KeysOnTheSheetMoveWithinItsRowsAndStopAtTheEdges) {
    // The blank letter opens no editor, so the sheet itself receives the keys and no write can
    // hold a move back.
    infos = {{' ', 0, 0}};
    Show(40);
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::pair<int, int> from, to;
    };
    // Left from a title goes to the value of the row above, (3, 0) to (2, 1), but Right from a
    // value goes to the next value, (3, 1) to (4, 1), passing over the title. Keypad Enter on a
    // title first enters its value; on a value it moves down, or up with Shift. Home and End stay
    // in the row unless Ctrl is held. Page moves keep the column and stop at the first or last
    // row.
    const std::vector<Step> steps = {
        {Qt::Key_Left, Qt::NoModifier, {0, 1}, {0, 1}},
        {Qt::Key_Up, Qt::NoModifier, {0, 0}, {0, 0}},
        {Qt::Key_Left, Qt::NoModifier, {3, 0}, {2, 1}},
        {Qt::Key_Right, Qt::NoModifier, {3, 0}, {3, 1}},
        {Qt::Key_Right, Qt::NoModifier, {3, 1}, {4, 1}},
        {Qt::Key_Down, Qt::NoModifier, {3, 0}, {4, 0}},
        {Qt::Key_Right, Qt::NoModifier, {39, 1}, {39, 1}},
        {Qt::Key_Down, Qt::NoModifier, {39, 1}, {39, 1}},
        {Qt::Key_Down, Qt::NoModifier, {39, 0}, {39, 0}},
        {Qt::Key_PageDown, Qt::NoModifier, {37, 1}, {39, 1}},
        {Qt::Key_PageUp, Qt::NoModifier, {2, 0}, {0, 0}},
        {Qt::Key_Home, Qt::NoModifier, {5, 1}, {5, 0}},
        {Qt::Key_End, Qt::NoModifier, {5, 0}, {5, 1}},
        {Qt::Key_Home, Qt::ControlModifier, {5, 1}, {0, 0}},
        {Qt::Key_End, Qt::ControlModifier, {5, 0}, {39, 1}},
        {Qt::Key_Enter, Qt::KeypadModifier, {5, 1}, {6, 1}},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, {5, 1}, {4, 1}},
        {Qt::Key_Enter, Qt::KeypadModifier, {5, 0}, {5, 1}},
    };
    for (const Step& s : steps) {
        sheet->SetEditField(s.from.first, s.from.second, true);
        QTest::keyClick(sheet, static_cast<Qt::Key>(s.key), s.modifiers);
        kvtest::Flush();
        EXPECT_EQ(Current(), s.to) << "key " << s.key << " from (" << s.from.first << ", " << s.from.second
                                   << ")";
    }
    // A page moves by the rows the sheet shows less one, and the row becomes visible.
    const int page = sheet->height() / sheet->RowHeight() - 1;
    sheet->SetEditField(0, 1, true);
    QTest::keyClick(sheet, Qt::Key_PageDown);
    EXPECT_EQ(sheet->CurrentRow(), page);
    QTest::keyClick(sheet, Qt::Key_PageDown);
    EXPECT_EQ(sheet->CurrentRow(), 2 * page);
    // CurrentRow counts data rows, TopRow counts the titles too, so the title rows are added
    // before the two are compared.
    const int gridRow = sheet->CurrentRow() + sheet->TitleRows();
    EXPECT_TRUE(gridRow >= sheet->TopRow() && gridRow < sheet->TopRow() + sheet->VisibleRowCount());
}

TEST_F(PropSheetTest, TheEditorsMessagesMoveTheFieldAndTheValueIsWrittenFirst) {
    Show(5);
    // EditField counts rows from 1, so this opens data row 1, which holds "v1".
    ASSERT_TRUE(sheet->EditField(2, 1));
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(Edit()->text(), "v1");
    Edit()->SetText("ny");
    // The key goes to the editor, which hands the move on to the sheet. The sheet writes row 1,
    // closes it and opens row 2 with that row's own value.
    QTest::keyClick(Edit(), Qt::Key_Down);
    kvtest::Flush();
    EXPECT_EQ(Current(), std::make_pair(2, 1));
    EXPECT_EQ(writes, (std::vector<Write>{{1, "ny"}}));
    EXPECT_EQ(Edit()->text(), "v2");

    // A refused value keeps its editor open and the field where it is.
    Edit()->SetText("nej");
    // Moving, opening another field and closing with a write all have to pass the program's
    // refusal. CloseEditField returns nothing, so IsEditing is how a caller learns that the field
    // stayed open.
    CPerform(sheet, KV_GRIDUP);
    EXPECT_EQ(Current(), std::make_pair(2, 1));
    EXPECT_FALSE(sheet->EditField(1, 1));
    sheet->CloseEditField(true);
    EXPECT_TRUE(sheet->IsEditing());
    ASSERT_NE(Edit(), nullptr);

    // Escape takes the editor back to its loaded value; closing without writing undoes a change
    // and still tells the program the value it had.
    CPerform(sheet, KV_GRIDESCAPE);
    EXPECT_EQ(Edit()->text(), "v2");
    Edit()->SetText("glemt");
    writes.clear();
    // The change is undone before the program is told, so it receives the loaded "v2" and never
    // sees "glemt".
    sheet->CloseEditField(false);
    EXPECT_FALSE(sheet->IsEditing());
    EXPECT_EQ(sheet->Editor(), nullptr);
    EXPECT_EQ(writes, (std::vector<Write>{{2, "v2"}}));
    EXPECT_EQ(values[2], "v2");

    // An unchanged editor closes without the program hearing of it.
    sheet->EditField(1, 1);
    writes.clear();
    sheet->CloseEditField(false);
    EXPECT_TRUE(writes.empty());
}

TEST_F(PropSheetTest, AClickOpensTheFieldUnderTheMouseAndOneOnTheTitlesClosesIt) {
    Show(5);
    // Grid row 3 is data row 2, as the title row is grid row 0. The last click below, on grid row
    // 0, therefore hits no field and closes the open one.
    QTest::mouseClick(sheet, Qt::LeftButton, Qt::NoModifier, sheet->CellRect(1, 3).center());
    EXPECT_EQ(Current(), std::make_pair(2, 1));
    ASSERT_NE(Edit(), nullptr);
    QTest::mouseClick(sheet, Qt::LeftButton, Qt::NoModifier, sheet->CellRect(0, 4).center());
    EXPECT_EQ(Current(), std::make_pair(3, 0));
    EXPECT_EQ(sheet->Editor(), nullptr) << "the title column takes no editor";
    QTest::mouseClick(sheet, Qt::LeftButton, Qt::NoModifier, sheet->CellRect(1, 0).center());
    EXPECT_FALSE(sheet->IsEditing());
}

TEST_F(PropSheetTest, TheFocusGoesIntoTheOpenValueOrOpensTheFirstRowShown) {
    // A second widget below the sheet holds the focus first, so that the sheet really gains it
    // later. The form must be the active window too, or hasFocus would be false for both.
    auto* elsewhere = new QLineEdit(on.form.get());
    elsewhere->setGeometry(0, 320, 50, 20);
    Show(30);
    kvtest::ShowAndWaitActive(on.form.get());
    elsewhere->show();
    elsewhere->setFocus();
    kvtest::Flush();
    ASSERT_TRUE(elsewhere->hasFocus());
    // Top row 5 is a grid row; less the one title row it is data row 4, the one expected to open.
    sheet->SetTopRow(5);
    CSetFocus(sheet, true);
    kvtest::Flush();
    EXPECT_EQ(Current(), std::make_pair(4, 1)) << "the first row shown";
    ASSERT_NE(Edit(), nullptr);
    EXPECT_TRUE(Edit()->hasFocus());

    // Closing the value leaves the focus on the sheet, and no value opens by itself.
    sheet->CloseEditField(true);
    kvtest::Flush();
    EXPECT_TRUE(sheet->hasFocus());
    EXPECT_FALSE(sheet->IsEditing());
}

TEST_F(PropSheetTest, ScrollingKeepsTheEditorOverItsCell) {
    Show(60);
    // Opening a row out of sight scrolls just far enough for it to become the last one shown.
    ASSERT_TRUE(sheet->EditField(60, 1));
    ASSERT_NE(Edit(), nullptr);
    const int gridRow = 59 + sheet->TitleRows();
    EXPECT_EQ(gridRow, sheet->TopRow() + sheet->VisibleRowCount() - 1) << "the last row shown";
    const QRect cell = sheet->CellRect(1, gridRow);
    // The editor starts two pixels above its cell.
    EXPECT_EQ(Edit()->geometry().top(), sheet->mapTo(on.form.get(), cell.topLeft()).y() - 2);
    sheet->SetTopRow(1);
    // The editor is not freed when its row scrolls away but moved to a negative x, so the same one
    // can be put back over the cell afterwards.
    EXPECT_LT(Edit()->x(), 0) << "out of sight while its row is";
    sheet->SetTopRow(sheet->MaxTopRow());
    EXPECT_EQ(Edit()->geometry().top(),
              sheet->mapTo(on.form.get(), sheet->CellRect(1, gridRow).topLeft()).y() - 2);
    EXPECT_TRUE(Edit()->isVisible());
}

} // namespace
} // namespace kv
