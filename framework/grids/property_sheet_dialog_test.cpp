// The property-sheet dialog over a small stand-in edit grid, its commands passed on by a stand-in
// main form as the real one passes them: the rows and their order, following a grid, the current
// row's values and their editing, refusal, turning to another grid under an open value, and a grid
// wider than 200 columns.
#include "framework/grids/property_sheet_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/controls/host_link.h"
#include "framework/controls/kv_perform.h"
#include "framework/forms/property_sheet_grid.h"
#include "framework/grids/grid_custom_editors.h"
#include "framework/grids/grid_test_support.h"
#include "framework/grids/prop_sheet_grid.h"
#include "framework/grids/property_sheet_test_support.h"

namespace kv {
namespace {

// An edit grid as the sheet sees it: columns with titles, one current row of texts.
class StandInGrid : public QWidget, public TKvControl, public IPropertySheetGrid {
public:
    struct Column {
        std::string superCaption, caption, value;
        char editType = 'C';
        int precision = 20;
    };

    explicit StandInGrid(QWidget* parent) : QWidget(parent), TKvControl(this) {
        setObjectName("Grid");
        setFocusPolicy(Qt::StrongFocus);
    }
    KvParam Perform(int msg, KvParam wParam, KvParam lParam) override {
        if (msg == KV_ISSUITECONTROL)
            return 1;
        return TKvControl::Perform(msg, wParam, lParam);
    }
    bool GetColumnTitles(int colNo, std::string& superCaption, std::string& caption) override {
        if (colNo < 1 || colNo > static_cast<int>(columns.size()))
            return false;
        superCaption = At(colNo).superCaption;
        caption = At(colNo).caption;
        return true;
    }
    int CurrentDataNo() override { return dataNo; }
    int CurrentIdxNo() override { return idxNo; }
    int CurrentRowNo() override { return rowNo; }
    void FieldValue(int colNo, std::string& normSymbol, TKvGRID_TextAttr& attr, bool&, std::string& units,
                    std::string& value) override {
        value = At(colNo).value;
        units = "kg";
        normSymbol = "A";
        attr.Style1 = 1;
    }
    void FieldEditInfo(int colNo, char& editType, int& precision, int& decimals) override {
        editType = At(colNo).editType;
        precision = At(colNo).precision;
        decimals = 0;
    }
    void FieldInit(QWidget* control, int colNo) override {
        if (auto* edit = qobject_cast<TKvEdit*>(control))
            edit->SetText(QString::fromStdString(At(colNo).value));
    }
    bool FieldWrite(QWidget* control, int colNo) override {
        const auto* edit = qobject_cast<TKvEdit*>(control);
        const std::string text = edit != nullptr ? edit->text().toStdString() : std::string();
        if (text == "nej")
            return false;
        At(colNo).value = text;
        return true;
    }
    void FieldModalPopup(QWidget* sheet, int colNo, const QRect&) override {
        popups.push_back({sheet, colNo});
    }
    void FieldGetMaxMin(int row, int col, std::int32_t& absMax, std::int32_t&, std::int32_t&,
                        std::int32_t&) override {
        limits.push_back({row, col});
        absMax = 50;
    }
    void FieldRealGetMaxMin(int, int, double&, double&, double&, double&) override {}
    void FieldSpinGetMaxMin(int, int, std::int32_t&, std::int32_t&, std::int32_t&) override {}

    Column& At(int colNo) { return columns[static_cast<size_t>(colNo - 1)]; }

    std::vector<Column> columns;
    int dataNo = 1;
    int idxNo = 1;
    int rowNo = 3;
    std::vector<std::pair<QWidget*, int>> popups;
    std::vector<std::pair<int, int>> limits;
};

class PropertySheetDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<TPropertySheet>();
        main.sheet = dialog.get();
        dialog->AfterConstruction();
        dialog->show();
        kvtest::Flush();
        grid = new StandInGrid(on.form.get());
        grid->setGeometry(10, 300, 100, 20);
        on.Show([] {});
        sheet = dialog->PropSheet();
    }
    void TearDown() override { dialog.reset(); }
    KvParam Command(int command, KvParam lParam = 0) { return main.Perform(KV_PROPSHEET, command, lParam); }
    KvParam Follow(QWidget* target) { return Command(10, ToParam(target)); }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int r = 0; r < sheet->DataRows(); ++r)
            rows.push_back(std::to_string(dialog->Properties()[static_cast<size_t>(r)].colNo) + " " +
                           sheet->TitleText(r));
        return rows;
    }
    TKvEdit* Edit() const { return qobject_cast<TKvEdit*>(sheet->Editor()); }

    kvtest::StandInMainForm main;
    kvtest::GridOnForm<TKvPropertySheet> on; // the grid's form (its own sheet unused)
    std::unique_ptr<TPropertySheet> dialog;
    StandInGrid* grid = nullptr;
    TKvPropertySheet* sheet = nullptr;
};

TEST_F(PropertySheetDialogTest, ColumnsUnderARepeatedSuperCaptionSortAsOneGroupInColumnOrder) {
    grid->columns = {{"Udbytte", "hkg", ""}, {"Areal", "ha", ""}, {"-", "ha", ""},      {"-", "", ""},
                     {"afgrøde", "", ""},    {"Areal", "ha", ""}, {"gødning", "N", ""}, {"-", "N", ""}};
    EXPECT_EQ(dialog->windowTitle(), "Egenskabsblok");
    ASSERT_NE(sheet, nullptr);
    Follow(grid);
    ASSERT_EQ(dialog->PropertyCount(), 8);
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"5 afgrøde", "4 Areal", "2 Areal, ha", "3 Areal, ha", "6 Areal, ha",
                                        "7 gødning, N", "8 gødning, N", "1 Udbytte, hkg"}));
    EXPECT_EQ(sheet->TitleText(8), "") << "outside the rows";

    // The same grid again changes nothing, not even an open value.
    ASSERT_TRUE(sheet->EditField(3, 1));
    ASSERT_NE(Edit(), nullptr);
    Edit()->SetText("12");
    grid->columns.resize(2);
    Follow(grid);
    EXPECT_EQ(dialog->PropertyCount(), 8);
    EXPECT_EQ(sheet->DataRows(), 8);
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(Edit()->text(), "12");

    // No edit grid empties the sheet; its open value goes unwritten.
    Follow(nullptr);
    EXPECT_EQ(dialog->PropertyCount(), -1);
    EXPECT_EQ(sheet->DataRows(), 0);
    EXPECT_EQ(sheet->Editor(), nullptr);
    EXPECT_EQ(grid->columns[1].value, "");
    // Command 11 lists the grid's columns anew.
    Follow(grid);
    EXPECT_EQ(sheet->DataRows(), 2);
    grid->columns.push_back({"Pris", "kr", ""});
    Command(11);
    EXPECT_EQ(sheet->DataRows(), 3);
}

TEST_F(PropertySheetDialogTest, TheCurrentRowsValuesAreShownAndEditedThroughTheGrid) {
    grid->columns = {{"Areal", "ha", "12,5"}, {"Afgrøde", "", "Byg"}, {"Kvælstof", "", "110", 'I', 3}};
    Follow(grid);
    ASSERT_EQ(Rows(), (std::vector<std::string>{"2 Afgrøde", "1 Areal, ha", "3 Kvælstof"}));
    const TKvPropSheetCellValue shown = sheet->CellValue(1);
    EXPECT_EQ(shown.Value, "12,5");
    EXPECT_EQ(shown.Units, "kg");
    EXPECT_EQ(shown.NormSymbol, "A");
    EXPECT_EQ(shown.TxtAttr.Style1, 1);

    // Command 5 opens the value of a column; moving on writes it into the grid's row.
    Command(5, 2);
    EXPECT_EQ(sheet->CurrentRow(), 0);
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(Edit()->text(), "Byg");
    Edit()->SetText("Hvede");
    ASSERT_TRUE(sheet->EditField(2, 1));
    EXPECT_EQ(grid->columns[1].value, "Hvede");

    // A refused value: command 13 answers 1 and the value stays open; a good one closes.
    Edit()->SetText("nej");
    EXPECT_EQ(Command(13, 1), 1);
    EXPECT_TRUE(sheet->IsEditing());
    EXPECT_EQ(Edit()->text(), "nej");
    Edit()->SetText("13");
    Command(14);
    EXPECT_EQ(grid->columns[0].value, "13") << "command 14 writes";
    EXPECT_EQ(Command(13, 1), 0);
    EXPECT_FALSE(sheet->IsEditing());
    // Without writing, a refused value closes too.
    Command(5, 1);
    Edit()->SetText("nej");
    EXPECT_EQ(Command(13, 0), 0);
    EXPECT_EQ(grid->columns[0].value, "13");

    // The limits are the grid's, for its current display row and the column, both from 0.
    Command(5, 3);
    auto* integer = qobject_cast<TKvIntegerMax*>(sheet->Editor());
    ASSERT_NE(integer, nullptr);
    EXPECT_EQ(integer->KvAbsMax(), 50);
    EXPECT_EQ(grid->limits, (std::vector<std::pair<int, int>>{{2, 2}}));

    // The grid's value changed behind the sheet: command 12 reloads the open value of the
    // grid's current column.
    grid->columns[2].value = "90";
    grid->idxNo = 3;
    Command(12);
    EXPECT_EQ(Edit()->text(), "90");
}

TEST_F(PropertySheetDialogTest, TheUserMovingToAnotherRowOfTheGridReloadsTheOpenValue) {
    grid->columns = {{"Areal", "ha", "4"}, {"Afgrøde", "", "Byg"}};
    Follow(grid);
    Command(5, 1);
    ASSERT_NE(Edit(), nullptr);
    ASSERT_EQ(Edit()->text(), "4");

    grid->dataNo = 2;
    grid->columns[0].value = "7";
    Follow(grid);
    EXPECT_EQ(Edit()->text(), "7") << "the value of the grid's current column in its new row";
    EXPECT_EQ(dialog->LastRow(), 2);

    // Another column of the same row leaves the open value as it is.
    grid->idxNo = 2;
    grid->columns[0].value = "9";
    Follow(grid);
    EXPECT_EQ(Edit()->text(), "7");
    EXPECT_EQ(dialog->LastColumn(), 2);
}

TEST_F(PropertySheetDialogTest, TheProgramsDialogForAValueComesBackToTheSheetThroughTheMainForm) {
    grid->columns = {{"Note", "", "tekst", 'P', 0}};
    Follow(grid);
    ASSERT_TRUE(sheet->EditField(1, 1));
    ASSERT_NE(sheet->Editor(), nullptr);
    main.commands.clear();
    CPerform(sheet, KV_GRIDMODALPOPUP);
    EXPECT_EQ(grid->popups, (std::vector<std::pair<QWidget*, int>>{{sheet, 1}}));
    // The focus went to the grid on the way (which closes the sheet's value); then the main form
    // shows the sheet and opens the value again.
    ASSERT_GE(main.commands.size(), 2U);
    EXPECT_EQ(std::vector<int>(main.commands.end() - 2, main.commands.end()), (std::vector<int>{4, 5}));
    EXPECT_EQ(sheet->CurrentRow(), 0);
    EXPECT_NE(sheet->Editor(), nullptr);
}

TEST_F(PropertySheetDialogTest, AGridOfTwoHundredAndFiftyColumnsIsListedWhole) {
    for (int c = 1; c <= 250; ++c)
        grid->columns.push_back({"Kolonne " + std::to_string(1000 + c), "", std::to_string(c)});
    Follow(grid);
    ASSERT_EQ(dialog->PropertyCount(), 250);
    EXPECT_EQ(sheet->DataRows(), 250);
    EXPECT_EQ(sheet->TitleText(249), "Kolonne 1250");
    EXPECT_EQ(sheet->CellValue(249).Value, "250");
}

TEST_F(PropertySheetDialogTest, NumbersInTheCaptionsSortAsNumbers) {
    for (int c = 250; c >= 1; --c)
        grid->columns.push_back({"Kolonne " + std::to_string(c), "", std::to_string(c)});
    Follow(grid);
    ASSERT_EQ(dialog->PropertyCount(), 250);
    for (int row = 0; row < 250; ++row)
        ASSERT_EQ(sheet->TitleText(row), "Kolonne " + std::to_string(row + 1)) << "row " << row;
}

TEST_F(PropertySheetDialogTest, ASheetShownOnlyAfterItsRowsCameShowsThem) {
    grid->columns = {{"Areal", "ha", "4"}, {"Afgrøde", "", "Byg"}};
    TPropertySheet later;
    main.sheet = &later;
    Follow(grid);
    ASSERT_EQ(later.PropertyCount(), 2);
    later.show();
    kvtest::Flush();
    EXPECT_EQ(later.PropSheet()->DataRows(), 2);
    EXPECT_EQ(later.PropSheet()->TitleText(1), "Areal, ha");
    main.sheet = dialog.get();
}

TEST_F(PropertySheetDialogTest, TurningToAnotherGridWritesNoneOfTheOpenValueIntoIt) {
    grid->columns = {{"Areal", "ha", "4"}};
    auto* other = new StandInGrid(on.form.get());
    other->columns = {{"Areal", "ha", "9"}};
    Follow(grid);
    Command(5, 1);
    ASSERT_NE(Edit(), nullptr);
    Edit()->SetText("12");

    Follow(other);
    EXPECT_EQ(other->columns[0].value, "9");
    EXPECT_EQ(grid->columns[0].value, "4");
    EXPECT_EQ(sheet->Editor(), nullptr);
}

TEST_F(PropertySheetDialogTest, AGridThatIsGoneIsForgotten) {
    grid->columns = {{"Areal", "ha", ""}};
    Follow(grid);
    ASSERT_EQ(dialog->PropertyCount(), 1);
    delete grid;
    Follow(nullptr);
    EXPECT_EQ(dialog->PropertyCount(), -1);
    EXPECT_EQ(dialog->CurrentGrid(), nullptr);
    EXPECT_EQ(sheet->TitleText(0), "");
    EXPECT_EQ(sheet->CellValue(0).Value, "");
}

} // namespace
} // namespace kv
