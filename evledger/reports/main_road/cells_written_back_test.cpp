// What the user types into a cell of a grid page in Evledger's main form reaches the property
// database however he leaves the cell: on the demo base folder's property, in the test's own
// process, every grid page with lines of the demo farm's 2004 and every way of leaving a cell.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "evledger/reports/main_road/evledger_on_demo_base_test_support.h"
#include "evledger/shell/forms/child_detail_form.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "framework/grids/kv_table_grid.h"
#include "framework/testing/grid_user.h"
#include "platform/dao/dao_database.h"
#include "platform/dao/dao_query.h"
#include "platform/dataset/client_data_set.h"
#include "platform/dataset/data_set_provider.h"

namespace kv {

// A grid page of the tree on which the demo farm's 2004 has stored lines.
struct GridPage {
    const char* name;
    int node;
    // The main form's width the page needs to show its number columns; 0: the form's own.
    int width = 0;
};

void PrintTo(const GridPage& page, std::ostream* os) {
    *os << page.name;
}

namespace {

// The ways a user leaves a cell he typed into; closing the program comes last.
enum class Leaving { SameRowClick, OtherRowClick, Tab, Return, NodeChange, Closing };

struct LeavingCase {
    Leaving way;
    const char* name;
};

const LeavingCase Ways[] = {{Leaving::SameRowClick, "a click into another cell of the row"},
                            {Leaving::OtherRowClick, "a click into another row"},
                            {Leaving::Tab, "Tab"},
                            {Leaving::Return, "Return"},
                            {Leaving::NodeChange, "a click on another node of the tree"},
                            {Leaving::Closing, "closing the program"}};

// A number typed into a cell and its column: the first stored number column of the page's first
// line, and where it is kept.
struct NumberCell {
    int column = 0; // 1-based, as the grid defines its columns
    std::string field, table, key;
    Variant keyValue;
};

bool IsStoredNumber(const TField* f) {
    return f != nullptr && f->Visible && !f->ReadOnly && f->FieldKind() == TFieldKind::fkData &&
           (f->DataType() == TFieldType::ftInteger || f->DataType() == TFieldType::ftFloat);
}

// The number a grid shows: thousands' dots dropped, the decimal comma read as a point.
double ShownNumber(std::string text) {
    std::string digits;
    for (char c : text) {
        if (c == ',') {
            digits += '.';
        } else if (c != '.' && c != ' ') {
            digits += c;
        }
    }
    return digits.empty() ? std::nan("") : std::stod(digits);
}

class CellsWrittenBack : public EvledgerOnDemoBase, public ::testing::WithParamInterface<GridPage> {
protected:
    // The first line's first number cell the user types into, and where it is stored.
    static std::optional<NumberCell> FirstNumberCell(TKvChildDetailForm& page) {
        TClientDataSet* lines = page.DetailCDS();
        auto* query = lines && lines->Provider() ? dynamic_cast<TDAOQuery*>(lines->Provider()->DataSet) : nullptr;
        if (!query || page.RowRecordCount() == 0) {
            return std::nullopt;
        }
        NumberCell cell;
        cell.table = query->TableName();
        for (int i = 0; i < lines->FieldCount() && cell.key.empty(); ++i) {
            if (lines->Fields(i).ProviderFlags & pfInKey) {
                cell.key = lines->Fields(i).FieldName();
            }
        }
        for (int column = 1; page.ColumnField(column) && cell.column == 0; ++column) {
            if (IsStoredNumber(page.ColumnField(column))) {
                cell.column = column;
                cell.field = page.ColumnField(column)->FieldName();
            }
        }
        if (cell.key.empty() || cell.column == 0) {
            return std::nullopt;
        }
        lines->First();
        cell.keyValue = lines->FieldByName(cell.key).Value();
        return cell;
    }
    // The first line's last number cell the user can type into other than the typed one; on a
    // page with no other, its last cell chosen from a list.
    static int LastOtherColumn(TKvChildDetailForm& page, int typed) {
        TKvTableGrid& grid = *page.grdChildDetail();
        int number = 0;
        int listed = 0;
        for (int column = 1; const TField* f = page.ColumnField(column); ++column) {
            if (column == typed || !grid.CellEditable(grid.DataToRow(0), grid.ColOfIdx(column - 1))) {
                continue;
            }
            if (IsStoredNumber(f)) {
                number = column;
            } else if (f->FieldKind() == TFieldKind::fkLookup) {
                listed = column;
            }
        }
        return number != 0 ? number : listed;
    }
    static double Shown(TKvTableGrid& grid, int dataNo, int column) {
        bool symbolFont = false;
        return ShownNumber(grid.CellText(grid.DataToRow(dataNo - 1), grid.ColOfIdx(column - 1), symbolFont));
    }
    // The cell's stored value, through db (the program's own connection while it runs).
    static double Stored(TDAODatabase& db, const NumberCell& cell) {
        const Variant v = Query(db, "SELECT " + cell.field + " FROM " + cell.table + " WHERE " + cell.key + " = :p1",
                                {cell.keyValue});
        return v.IsNull() ? 0 : v.AsFloat();
    }
};

// The value typed over the first line's first number cell is in the line's record as soon as the
// cell is left, and stored once the line is left, on every way of leaving it; each way types one
// more than what is stored.
TEST_P(CellsWrittenBack, ATypedNumberIsStoredHoweverTheCellIsLeft) {
    const GridPage& shown = GetParam();
    // A node change goes to another page of the tree.
    const int elsewhere = shown.node == 34 ? 35 : 34;
    for (const LeavingCase& way : Ways) {
        SCOPED_TRACE(way.name);
        if (shown.width > form->width()) {
            form->resize(shown.width, form->height());
        }
        TKvChildDetailForm* page = Open(shown.node);
        ASSERT_NE(page, nullptr);
        const std::optional<NumberCell> cell = FirstNumberCell(*page);
        ASSERT_TRUE(cell) << "the page has a stored line with a number cell";
        TKvTableGrid& grid = *page->grdChildDetail();
        kvtest::GridUser user(grid);
        TDAODatabase& db = Property();
        const double typed = Stored(db, *cell) + 1;
        ASSERT_TRUE(user.Click(1, cell->column)) << cell->field;
        ASSERT_NE(qobject_cast<QLineEdit*>(user.Editor()), nullptr) << cell->field;
        user.TypeOver(QString::number(typed, 'f', 0));
        switch (way.way) {
        case Leaving::SameRowClick:
            ASSERT_TRUE(user.Click(1, LastOtherColumn(*page, cell->column)));
            // A list the click dropped is closed again.
            if (auto* list = qobject_cast<QComboBox*>(user.Editor()); list && list->view()->isVisible()) {
                QTest::keyClick(list->view(), Qt::Key_Escape);
                kvtest::GridUser::Settle();
            }
            break;
        case Leaving::OtherRowClick:
            user.Click(page->RowRecordCount() > 1 ? 2 : 0, cell->column);
            EXPECT_EQ(Stored(db, *cell), typed) << "stored with the line it left";
            break;
        case Leaving::Tab:
            user.Press(Qt::Key_Tab);
            break;
        case Leaving::Return:
            user.Press(Qt::Key_Return);
            break;
        case Leaving::NodeChange:
            ASSERT_NO_FATAL_FAILURE(ClickNode(elsewhere));
            EXPECT_EQ(Stored(db, *cell), typed) << cell->field;
            continue;
        case Leaving::Closing: {
            ASSERT_NO_FATAL_FAILURE(CloseProgram());
            EXPECT_EQ(Stored(PropertyLeft(), *cell), typed) << cell->field;
            continue;
        }
        }
        EXPECT_EQ(Shown(grid, 1, cell->column), typed) << cell->field << ": the line's record";
        ASSERT_NO_FATAL_FAILURE(ClickNode(elsewhere));
        EXPECT_EQ(Stored(db, *cell), typed) << cell->field;
    }
    EXPECT_EQ(Errors(), "");
}

const GridPage GridPages[] = {
    {"ArealOgProduktion", 2},
    {"Besaetning", 6},
    {"KoebAfDyr", 8},
    {"KoebFoderOgHalm", 9},
    {"KoebGrovfoder", 10},
    {"KoebHandelsgoedning", 11},
    {"KoebOrganiskGoedning", 12},
    {"KoebUdsaed", 13},
    {"Kvaelstoffiksering", 15},
    {"SalgAfgroeder", 18},
    {"SalgGrovfoder", 19},
    {"SalgDyr", 20},
    {"SalgMaelk", 21},
    {"SalgOrganiskGoedning", 23},
    {"FoderOpfodret", 26},
    {"GrovfoderOpfodret", 27},
    {"Stroeelse", 28},
    {"Behandlingsindeks", 31},
    {"El", 34},
    {"Braendstof", 35},
    {"VandStaldOgMark", 39},
    // Its three text columns stay in view; the amount beside them needs a wider window.
    {"Affald", 40, 1280},
};

INSTANTIATE_TEST_SUITE_P(EveryGridPage, CellsWrittenBack, ::testing::ValuesIn(GridPages),
                         [](const ::testing::TestParamInfo<GridPage>& page) { return std::string(page.param.name); });

} // namespace
} // namespace kv
