// The base data grid's cells: missing values, units and norm symbols, bad stored times, decimal
// alignment, whitening, the result line and the unit-width cache.
#include "framework/grids/kv_base_grid.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/controls/suite_palette.h"
#include "framework/grids/grid_display_text.h"
#include "framework/grids/grid_test_support.h"

namespace kvtest {
namespace {

using kv::TKvGrid;

// Pixels in the rectangle that are neither the data cells' nor the titles' background.
int InkIn(const QImage& image, const QRect& rect, QColor background) {
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y) != background && image.pixelColor(x, y) != QColor(Qt::white))
                ++ink;
    return ink;
}

TestRecord FilledRecord() {
    TestRecord r = MissingRecord();
    std::strcpy(r.C, "Hvede");
    r.I = 1250;
    r.N = 300;
    r.U = 7;
    r.R = 3.25;
    r.D = {2004, 5, 7};
    r.T = {12, 30, 0};
    r.S = {2004, 5, 7, 12, 30, 0, 0};
    return r;
}

class BaseGridTest : public ::testing::Test {
protected:
    void Show(std::vector<TestRecord> rows, bool result = false) {
        f.grid->hasResult = result;
        f.Show([&] {
            f.grid->Define(RecordColumns());
            f.grid->SetRows(std::move(rows));
        });
    }
    std::string Text(int row, int col) {
        bool symbolFont = false;
        return f.grid->CellText(row, col, symbolFont);
    }
    QImage Picture() { return f.grid->grab().toImage(); }

    GridOnForm<TestDataGrid> f{QRect(0, 0, 820, 200)};
};

TEST_F(BaseGridTest, MissingValuesPaintNoTextWhileUnitAndNormSymbolShow) {
    TestRecord missing = MissingRecord();
    missing.Unit = 1;
    std::strcpy(missing.Norm, "P");
    Show({FilledRecord(), missing});
    f.grid->SetShowUnits(true);
    f.grid->SetShowNormSymbols(true);
    for (int col = 0; col < 8; ++col) {
        SCOPED_TRACE(RecordColumns()[col].type);
        EXPECT_FALSE(Text(0, col).empty());
        EXPECT_EQ(Text(1, col), "");
    }
    f.grid->repaint();
    const QImage image = Picture();
    const int rowTop = f.grid->CellRect(3, 2).top();
    const QRect cell = f.grid->CellRect(3, 2); // the real column, data row 1
    const int unitWidth = f.grid->UnitWidth(3);
    ASSERT_GT(unitWidth, 0);
    const QColor background = kv::PaletteColor(kv::PalDataCell);
    EXPECT_GT(InkIn(image, QRect(cell.right() - unitWidth, rowTop + 2, unitWidth - 2, 14), background), 0)
        << "the unit shows";
    EXPECT_GT(InkIn(image, QRect(cell.left() + 2, rowTop + 2, f.grid->NormSymbolWidth(), 14), background), 0)
        << "the norm symbol shows";
    EXPECT_EQ(InkIn(image,
                    QRect(cell.left() + 4 + f.grid->NormSymbolWidth() + 3, rowTop + 2,
                          cell.width() - unitWidth - f.grid->NormSymbolWidth() - 14, 14),
                    background),
              0)
        << "no value text";
}

// In line mode the current row's editable cells are whitened: the unit and the norm symbol of a
// missing amount stay on them, as on the other rows.
TEST_F(BaseGridTest, TheCurrentRowKeepsTheUnitAndNormSymbolOfAMissingAmount) {
    TestRecord missing = MissingRecord();
    missing.Unit = 1;
    std::strcpy(missing.Norm, "P");
    Show({FilledRecord(), missing});
    f.grid->EditType = kv::gridLine;
    f.grid->columns.GetItem(4).App.EditType = 'R';
    f.grid->SetShowUnits(true);
    f.grid->SetShowNormSymbols(true);
    f.grid->currentRow = 1;
    f.grid->currentCol = 1;
    f.grid->repaint();
    const QImage image = Picture();
    const QRect cell = f.grid->CellRect(3, 2);
    const int unitWidth = f.grid->UnitWidth(3);
    ASSERT_GT(unitWidth, 0);
    const QColor background = kv::PaletteColor(kv::PalDataCell);
    EXPECT_GT(InkIn(image, QRect(cell.right() - unitWidth, cell.top() + 2, unitWidth - 2, 14), background), 0)
        << "the unit shows";
    EXPECT_GT(InkIn(image, QRect(cell.left() + 3, cell.top() + 3, f.grid->NormSymbolWidth() - 1, 12), background),
              0)
        << "the norm symbol shows";
}

TEST_F(BaseGridTest, ARealPastTheMarkerAndTimesThatCannotExistShowError) {
    TestRecord bad = FilledRecord();
    bad.R = -1.01e125;
    bad.T = {25, 61, 0};
    bad.S = {2004, 2, 30, 12, 0, 0, 0};
    Show({bad});
    EXPECT_EQ(Text(0, 3), "Error");
    EXPECT_EQ(Text(0, 6), "Error");
    EXPECT_EQ(Text(0, 7), "Error");
    EXPECT_NO_THROW(f.grid->repaint());
}

TEST(DecimalAlignment, ValuesLineUpOnTheDecimalSeparator) {
    const QFontMetrics metrics(kv::FontOfProperty(kv::kvSmallFont, false));
    auto separatorX = [&](const QString& text) {
        const int left = kv::DecimalAlignedLeft(metrics, text, 2, ',', 200, 150);
        const int sep = text.indexOf(',');
        return left + metrics.horizontalAdvance(sep < 0 ? text : text.left(sep));
    };
    EXPECT_EQ(separatorX("1,5"), separatorX("3,25"));
    EXPECT_EQ(separatorX("12"), separatorX("3,25"));
    EXPECT_LT(separatorX("3,25"), 200);
}

TEST(DropDownText, ATabCutsTheTextAndAStarPicksTheNamedPart) {
    EXPECT_EQ(kv::DropDownDisplayText("12\t*Hvede\tx"), "Hvede");
    EXPECT_EQ(kv::DropDownDisplayText("Hvede\t12"), "Hvede");
    EXPECT_EQ(kv::DropDownDisplayText("Byg"), "Byg");
}

TEST_F(BaseGridTest, WhiteningBlanksARepeatedPrefixButNeverTheFirstVisibleOrAGroupsFirstRow) {
    TestRecord a = FilledRecord();
    TestRecord b = a;
    b.I = 999; // column 1 repeats, column 2 of the numbers not
    std::vector<TestRecord> rows{a, a, a, a};
    rows[2] = b;
    f.grid->Whitening = true;
    Show(rows);
    // Whiten the character column and the integer and number columns.
    for (int col : {1, 2, 3})
        f.grid->columns.GetItem(col).App.Whitening = true;
    // C and I equal the row above in row 1: both blank, N shows (SameCellValue compares text
    // bytes, and the N value of row 1 repeats too, so make it differ).
    f.grid->rows[1].N = 301;
    EXPECT_EQ(Text(1, 0), "");
    EXPECT_EQ(Text(1, 1), "");
    EXPECT_NE(Text(1, 2), "");
    EXPECT_NE(Text(0, 0), "") << "row 0";
    EXPECT_NE(Text(2, 1), "") << "the value differs from the row above";
    EXPECT_EQ(Text(2, 0), "");
    EXPECT_NE(Text(2, 2), "") << "a value right of a shown one is shown";
    f.grid->groupStarts = {3};
    EXPECT_NE(Text(3, 0), "") << "a group's first row";
    f.grid->SetRowCount(30);
    f.grid->rows.resize(30, a);
    f.grid->SetTopRow(f.grid->TitleRows() + 2);
    EXPECT_NE(Text(2, 0), "") << "the first visible row";
    EXPECT_EQ(Text(4, 0), "");
}

TEST_F(BaseGridTest, TheResultTextSpansTheEmptyFirstCellsInOneRaisedBox) {
    f.grid->ResultLineText = "I alt";
    TestRecord rows = FilledRecord();
    Show({rows, rows}, true);
    // The result record: the first three cells empty, a value in the fourth; a Boolean shows nothing.
    f.grid->result.R = 12.5;
    // The text is wider than column 0 and more than 4 pixels narrower than columns 0 and 1.
    const int textWidth = QFontMetrics(f.grid->font()).horizontalAdvance("I alt");
    f.grid->columns.GetItem(1).Usr.Width = textWidth - 6;
    f.grid->columns.GetItem(2).Usr.Width = 40;
    f.grid->RecalcLayout();
    f.grid->repaint();
    EXPECT_EQ(Text(TKvGrid::ResultRow, 8), "") << "a Boolean on the result line";
    const QImage image = Picture();
    const int row = f.grid->TopRow() + f.grid->VisibleRowCount() - 1;
    const QRect c0 = f.grid->CellRect(0, row);
    const QRect c1 = f.grid->CellRect(1, row);
    const QRect c2 = f.grid->CellRect(2, row);
    const int y = c0.center().y();
    EXPECT_NE(image.pixelColor(c0.right(), y), QColor(Qt::black)) << "no frame between the covered cells";
    EXPECT_EQ(image.pixelColor(c1.right(), y), QColor(Qt::black)) << "the box ends after column 1";
    EXPECT_EQ(image.pixelColor(c2.left(), y), QColor(Qt::white)) << "column 2 has its own box";
    EXPECT_EQ(image.pixelColor(c2.right(), y), QColor(Qt::black));
}

TEST_F(BaseGridTest, TheUnitCacheCoversEveryDisplayColumn) {
    std::vector<ColumnSpec> many(250, ColumnSpec{'C', offsetof(TestRecord, C), 1, 0, 30});
    TestRecord r = FilledRecord();
    r.Unit = 0;
    f.Show([&] {
        f.grid->Define(many);
        f.grid->SetRows({r});
    });
    f.grid->SetShowUnits(true);
    f.grid->SetLeftCol(230);
    EXPECT_GT(f.grid->UnitWidth(240), 5);
    EXPECT_NO_THROW(f.grid->repaint());
}

} // namespace
} // namespace kvtest
