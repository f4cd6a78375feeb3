// The base data grid's cells and the operations its descendants build on.
#include "framework/grids/kv_base_grid.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

#include "datalayer/general/missing_values.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/kv_symbols.h"
#include "framework/controls/suite_palette.h"
#include "framework/grids/grid_custom_editors.h"
#include "framework/grids/grid_display_text.h"
#include "framework/grids/grid_drop_down.h"
#include "framework/grids/grid_text_editors.h"
#include "platform/code_page.h"
#include "platform/format_settings.h"

namespace kv {

namespace {

// Supplies the data grid's cell painting together with the questions painting depends on: the
// cell's text, whether it is empty, whether it repeats the value above, and how much room units
// and norm symbols take. Nearly all of it starts from a TKvCellField that CellBaseFieldType fills
// for a data row and column. PaintDataCell ties the parts together, while Perform takes messages
// that refresh the grid, fill drop-down lists or set an editor's limits. Unit and symbol widths
// are cached with -1 for not yet measured, so a change that affects them must clear the cache
// before the next paint.
QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The black edges are drawn after the white ones and so own the shared corners at top right and
// bottom left.
void RaisedFrame(QPainter& p, const QRect& r) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::white);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), Qt::white);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt::black);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), Qt::black);
}

} // namespace

// With an attribute, all four styles are set or cleared, so a bold grid font turns normal when bit
// 1 of Style1 is off. Without one the font comes back unchanged. Style1 = 3 gives bold italic.
QFont AttrFont(QFont font, const TKvGRID_TextAttr* attr) {
    if (attr != nullptr) {
        font.setBold((attr->Style1 & 1) != 0);
        font.setItalic((attr->Style1 & 2) != 0);
        font.setUnderline((attr->Style2 & 1) != 0);
        font.setStrikeOut((attr->Style2 & 2) != 0);
    }
    return font;
}

// Code 0, which PaintDataCell passes for a cell without attributes, and codes above 7 fall through
// to the palette's text colour.
QColor TextAttrColor(std::uint8_t code) {
    switch (code) {
    case 1:
        return {255, 0, 0};
    case 2:
        return {255, 153, 51};
    case 3:
        return {0, 127, 255};
    case 4:
        return {128, 0, 0};
    case 5:
        return {112, 74, 38};
    case 6:
        return {0, 128, 0};
    case 7:
        return {128, 128, 128};
    default:
        return PaletteColor(PalText);
    }
}

TKvBaseGrid::TKvBaseGrid(QWidget* parent) : TKvGrid(parent) {}

TKvBaseGrid::~TKvBaseGrid() {
    try {
        // The descendants' parts are already destroyed here, so nothing they override is reached
        // from this call.
        DoClose();
    } catch (...) {
        // A destructor never throws: the close handler's failure ends here.
    }
}

void TKvBaseGrid::SetShowNormSymbols(bool value) {
    // Setting the same value again costs no repaint and leaves the open edit field alone.
    if (value == showNormSymbols_)
        return;
    showNormSymbols_ = value;
    RepaintNormSymbolColumns();
    ReloadEditField();
}

void TKvBaseGrid::SetShowUnits(bool value) {
    if (value == showUnits_)
        return;
    showUnits_ = value;
    // The widths go before the repaint, so that painting measures them afresh instead of using
    // those of the former setting.
    ClearUnitWidths();
    RepaintUnitColumns();
    // While Loaded runs, the flag holds back the reload of the edit field.
    if (!loading_)
        ReloadEditField();
}

void TKvBaseGrid::DoInit() {
    Guarded("***** DoInit. FOnInit, Unhandled App Exception: ", OnInit);
}

void TKvBaseGrid::DoReInit() {
    Guarded("***** DoReInit. FOnReInit, Unhandled App Exception: ", OnReInit);
}

void TKvBaseGrid::DoClose() {
    // The main form's property sheet forgets the grid.
    SendPropSheetCommand(10, 0);
    // The handler runs after the property sheet command, so a failure in it cannot stop that
    // command from being sent.
    Guarded("***** DoClose. FOnClose, Unhandled App Exception: ", OnClose);
}

bool TKvBaseGrid::CurrentCellEditable() {
    return CellEditable(CurrentRow(), CurrentCol());
}

// Runs OnInit again once the base has started over. OnReInit is a separate event, reached through
// DoReInit when KV_GRIDREFRESH arrives.
void TKvBaseGrid::ReInit() {
    TKvGrid::ReInit();
    DoInit();
}

void TKvBaseGrid::RecalcLayout() {
    ReleaseCellEditors();
    // Cleared ahead of the base's work, so a unit width asked for during the new layout is
    // measured again.
    ClearUnitWidths();
    TKvGrid::RecalcLayout();
}

void TKvBaseGrid::Loaded() {
    loading_ = true;
    TKvGrid::Loaded();
    // Widths measured while the base was loading are dropped, and the next request measures the
    // loaded state.
    ClearUnitWidths();
    loading_ = false;
}

KvParam TKvBaseGrid::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_GRIDREFRESH:
        DoReInit();
        return 0;
    case KV_GRIDAUTOSKIP:
        // lParam packs two numbers as the first times 256 plus the second: 770 gives 3 and 2. The
        // second must lie in 0 to 255 to come back unchanged.
        CheckAutoSkip(wParam == 1, static_cast<int>(lParam / 256), static_cast<int>(lParam % 256));
        return 0;
    case KV_GRIDDROPDOWN:
        // The pointer travels as an integer and the cast checks nothing, so the sender must pass a
        // TKvGridDropDownListBox or 0. Its Link names the cell whose items go into PendingList.
        if (auto* list = reinterpret_cast<TKvGridDropDownListBox*>(lParam); list != nullptr)
            CellDropDownList(list->Link.Row, list->Link.Col, list->PendingList);
        return 0;
    case KV_GRIDLIMITS:
        GridLimits(static_cast<char>(wParam), reinterpret_cast<QWidget*>(lParam));
        return 0;
    default:
        return TKvGrid::Perform(msg, wParam, lParam);
    }
}

// The item text is taken from the list the program gives for the cell, not from an editor made
// for the purpose: a widget made or freed inside a paint would change the children Qt is
// painting.
std::string TKvBaseGrid::DropDownCellText(int row, int col, const TKvCellField& field) {
    if (field.Value == nullptr || (!isEnabled()))
        return {};
    std::int32_t id;
    // Value is an untyped pointer, so the bytes are copied out, which needs no alignment. It must
    // point to at least four readable bytes.
    std::memcpy(&id, field.Value, sizeof id);
    std::vector<std::pair<QString, int>> list;
    CellDropDownList(row, col, list);
    // The first item with the stored id wins; an id that is not in the list shows as an empty
    // cell.
    for (const auto& [text, itemId] : list)
        if (itemId == id)
            return DropDownDisplayText(text.toStdString());
    return {};
}

// The program narrows a numeric editor's limits and may switch on their reports.
void TKvBaseGrid::GridLimits(char letter, QWidget* editor) {
    if (auto* e = qobject_cast<TKvGridIntegerMax*>(editor);
        e != nullptr && (letter == 'I' || letter == 'N')) {
        Narrow(*e, letter == 'N');
    } else if (auto* fix = qobject_cast<TKvGridIntegerFix*>(editor);
               fix != nullptr && (letter == 'I' || letter == 'N')) {
        Narrow(*fix, letter == 'N');
    } else if (auto* spin = qobject_cast<TKvGridSpinInteger*>(editor); spin != nullptr && letter == 'U') {
        CellSpinMaxMin(spin->Link.Row, spin->Link.Col, spin->Step, spin->Max, spin->Min);
    } else if (auto* r = qobject_cast<TKvGridReal*>(editor); r != nullptr && letter == 'R') {
        double absMax = r->KvAbsMax();
        double absMin = r->KvAbsMin();
        double normMax = r->KvNormMax();
        double normMin = r->KvNormMin();
        bool check = r->ReportLimits;
        CellRealMaxMin(r->Link.Row, r->Link.Col, absMax, absMin, normMax, normMin, check);
        r->ReportLimits = check;
        // Without this bracket the limits could be judged halfway: an absolute maximum lowered to
        // 50 would stand below an old normal maximum of 80 until that one is set too.
        r->SetLimitUpdate(true);
        r->SetKvAbsMax(absMax);
        r->SetKvAbsMin(absMin);
        r->SetKvNormMax(normMax);
        r->SetKvNormMin(normMin);
        r->SetLimitUpdate(false);
    }
}

template <class Editor> void TKvBaseGrid::Narrow(Editor& e, bool integerMaxMin) {
    // The present limits go out in local copies, so a program that changes none of them gets the
    // same values set again.
    std::int32_t absMax = e.KvAbsMax();
    std::int32_t absMin = e.KvAbsMin();
    std::int32_t normMax = e.KvNormMax();
    std::int32_t normMin = e.KvNormMin();
    bool check = e.ReportLimits;
    if (integerMaxMin)
        CellIntegerMaxMin(e.Link.Row, e.Link.Col, absMax, absMin, normMax, normMin, check);
    else
        CellIntegerFixMaxMin(e.Link.Row, e.Link.Col, absMax, absMin, normMax, normMin, check);
    // The four limits change together: their nesting is checked once, at the end.
    e.ReportLimits = check;
    e.SetLimitUpdate(true);
    e.SetKvAbsMax(absMax);
    e.SetKvAbsMin(absMin);
    e.SetKvNormMax(normMax);
    e.SetKvNormMin(normMin);
    e.SetLimitUpdate(false);
}

// ---- units, emptiness and whitening -----------------------------------------------------------

void TKvBaseGrid::ClearUnitWidths() {
    // One entry per display column: a grid may show more columns than any fixed table holds.
    unitWidths_.assign(static_cast<std::size_t>(std::max(0, ColCount())), -1);
    normSymbolWidth_ = -1;
}

int TKvBaseGrid::MeasureUnitWidth(int col) {
    const QFontMetrics metrics(font());
    int widest = 0;
    bool any = false;
    // TopRow counts title rows, data rows do not. With TopRow 12, 2 title rows and 8 visible rows,
    // data rows 10 to 17 are measured, fewer if the data ends earlier. Rows out of view do not
    // count, so scrolling can change the result.
    const int first = TopRow() - TitleRows();
    const int last = std::min(DataRows(), first + VisibleRowCount()) - 1;
    for (int row = std::max(0, first); row <= last; ++row) {
        TKvCellField field;
        CellBaseFieldType(row, col, field);
        if (!field.UnitText.empty()) {
            any = true;
            widest = std::max(widest, metrics.horizontalAdvance(Q(field.UnitText)));
        }
    }
    // 0 means that no visible row has a unit, and PaintDataCell then reserves no strip. A widest
    // unit of 20 pixels gives 25.
    return any ? widest + 5 : 0;
}

int TKvBaseGrid::UnitWidth(int col) {
    if (col < 0)
        return 0;
    if (col >= static_cast<int>(unitWidths_.size()))
        unitWidths_.resize(static_cast<std::size_t>(col) + 1, -1);
    // The reference must stay valid while MeasureUnitWidth runs, so nothing called from there may
    // resize unitWidths_. A measured 0 is a real entry, which is why the test is for below zero.
    int& cached = unitWidths_[static_cast<std::size_t>(col)];
    if (cached < 0)
        cached = MeasureUnitWidth(col);
    return cached;
}

int TKvBaseGrid::NormSymbolWidth() {
    // The width of "P" stands for all norm symbols, so the strip is equally wide in each row that
    // shows one.
    if (normSymbolWidth_ < 0)
        normSymbolWidth_ = KvSymbols(font()).Width("P");
    return normSymbolWidth_;
}

// Compares the cached widths with what the visible rows need now. If a column went from 25 to 31,
// its entry returns to -1 and the column is invalidated, so the next paint measures it. Columns
// not yet measured are left alone.
void TKvBaseGrid::UpdateUnitColumns() {
    auto check = [this](int col) {
        if (col >= static_cast<int>(unitWidths_.size()))
            return;
        const int old = unitWidths_[static_cast<std::size_t>(col)];
        const int now = MeasureUnitWidth(col);
        if (old >= 0 && old != now) {
            unitWidths_[static_cast<std::size_t>(col)] = -1;
            InvalidateCol(col);
        }
    };
    for (int col = 0; col < FixedCols(); ++col)
        check(col);
    for (int col = LeftCol(); col < std::min(ColCount(), LeftCol() + VisibleColCount() + 1); ++col)
        check(col);
}

// A null value is empty, and otherwise each listed type is compared with its own missing value.
// Types without a case, such as B and X, count as empty, which lets the result line's text run
// across them.
bool TKvBaseGrid::IsCellEmpty(int row, int col) {
    TKvCellField field;
    CellBaseFieldType(row, col, field);
    const void* v = field.Value;
    if (v == nullptr)
        return true;
    switch (field.BaseType) {
    case 'C':
    case 'L':
        return *static_cast<const char*>(v) == '\0';
    case 'D': {
        TDateRec d;
        std::memcpy(&d, v, sizeof d);
        return IsMissingDate(d);
    }
    case 'S': {
        TTimeStampRec s;
        std::memcpy(&s, v, sizeof s);
        return s == MissingTimestamp;
    }
    case 'T': {
        TTimeRec t;
        std::memcpy(&t, v, sizeof t);
        return t == MissingTime;
    }
    case 'I':
    case 'N':
    case 'U': {
        std::int32_t i;
        std::memcpy(&i, v, sizeof i);
        return IsMissingInt(i);
    }
    case 'R': {
        double x;
        std::memcpy(&x, v, sizeof x);
        return x == MissingFloat;
    }
    default:
        return true;
    }
}

// Turns a data row into a grid row, or -1 when it is out of view. With 1 title row, TopRow 5 and
// 10 visible rows, data row 4 gives 5, data row 13 gives 14 and data row 14 gives -1. The result
// row sits on the last visible line.
int TKvBaseGrid::GridRowOf(int dataRow) {
    if (dataRow == ResultRow)
        return ResultRows() == 1 ? TopRow() + VisibleRowCount() - 1 : -1;
    const int row = dataRow + TitleRows();
    return row >= TopRow() && row < TopRow() + VisibleRowCount() ? row : -1;
}

void TKvBaseGrid::RepaintRow(int dataRow) {
    const int row = GridRowOf(dataRow);
    if (row < 0)
        return;
    for (int col = 0; col < FixedCols(); ++col)
        InvalidateCell(col, row);
    for (int col = LeftCol(); col < std::min(ColCount(), LeftCol() + VisibleColCount() + 1); ++col)
        InvalidateCell(col, row);
}

void TKvBaseGrid::RepaintRowArea(int dataRow) {
    const int row = GridRowOf(dataRow);
    if (row < 0)
        return;
    // The current row's frame reaches into its neighbours: three lines at the foot of the row
    // above, one at the head of the row below.
    auto grown = [this, row](int col) { update(CellRect(col, row).adjusted(0, -3, 0, 1)); };
    for (int col = 0; col < FixedCols(); ++col)
        grown(col);
    for (int col = LeftCol(); col < std::min(ColCount(), LeftCol() + VisibleColCount() + 1); ++col)
        grown(col);
}

void TKvBaseGrid::InvalidateDataCell(int dataRow, int col) {
    const int row = GridRowOf(dataRow);
    if (row >= 0)
        InvalidateCell(col, row);
}

void TKvBaseGrid::RepaintColumnCells(int col) {
    // The top row's cell supplies the column's left edge and width. The height taken is the whole
    // widget's, and ClipToDataArea cuts off the excess.
    const QRect top = CellRect(col, TopRow());
    if (!top.isEmpty())
        update(ClipToDataArea(QRect(top.left(), top.top(), top.width(), height())));
}

bool TKvBaseGrid::IsWhitened(int row, int col) {
    // Row 0 has no row above to repeat.
    if (!Whitening || row <= 0)
        return false;
    // A value is shown in full on the first visible row, so it can be read after scrolling, on the
    // first row of a group, and on the current row unless FlatWhitening is set.
    if (row == TopRow() - TitleRows() || (row == CurrentRow() && !FlatWhitening) || RowStartsGroup(row) ||
        !ColumnWhitening(col))
        return false;
    if (!SameCellValue(row - 1, row, col))
        return false;
    // Each column to the left must be whitened as well. With rows (A, x) and (B, x) the second x
    // is still shown, because column 0 changed. A column without whitening therefore also stops it
    // for the columns to its right.
    return col == 0 || IsWhitened(row, col - 1);
}

// Answers the text to draw, empty for a whitened cell. symbolFont tells the caller which of two
// ways to draw it, and is reset first so that the early returns leave it false.
std::string TKvBaseGrid::CellText(int row, int col, bool& symbolFont) {
    symbolFont = false;
    TKvCellField field;
    CellBaseFieldType(row, col, field);
    char type = field.BaseType == 'P' ? 'C' : field.BaseType;
    if (type == 'X' || (type == 'B' && row == ResultRow) || (row >= 0 && IsWhitened(row, col)))
        return {};
    if (type == 'L')
        return field.Precision != 0 ? "ERROR" : DropDownCellText(row, col, field);
    return DisplayText(type, field.Value, field.Precision, field.Decimals, field.ThousandSep, symbolFont);
}

// ---- painting ---------------------------------------------------------------------------------

bool TKvBaseGrid::PaintResultLineText(int col, const QRect& rect) {
    QPainter& p = *Canvas();
    // t is the text width still to be placed, and each empty cell takes its column's width from
    // it. A text of 150 over columns of 60 goes 90, 30, -30 and covers three. Because the walk
    // goes on down to -4, a text that just fills its last column takes the next one too.
    int t = QFontMetrics(font()).horizontalAdvance(Q(ResultLineText));
    int lastCovered = -1;
    bool walking = true;
    for (int c = 0; c < FixedCols() && walking; ++c) {
        walking = t >= -4 && IsCellEmpty(ResultRow, c);
        if (walking) {
            t -= ColWidth(c);
            lastCovered = c;
        }
    }
    // A value in a fixed column ends the text's run: the text never covers a result.
    for (int c = LeftCol(); c < ColCount() && walking && c <= LeftCol() + VisibleColCount(); ++c) {
        walking = t >= -4 && IsCellEmpty(ResultRow, c);
        if (walking) {
            t -= ColWidth(c);
            lastCovered = c;
        }
    }
    // Cells right of the text get their own frame. The answer true tells PaintDataCell to stop,
    // while false lets it go on and draw the value.
    if (col > lastCovered) {
        RaisedFrame(p, rect);
        return IsCellEmpty(ResultRow, col);
    }
    // Column 0 lies left of the view when it scrolled out.
    int left = 0;
    // With LeftCol 2 and hidden columns of 60 and 40 the text starts at -100. Each covered cell
    // draws the same span from the same start, so the text lines up even when one cell is
    // repainted alone.
    if (FixedCols() == 0)
        for (int c = 0; c < LeftCol(); ++c)
            left -= ColWidth(c);
    const QRect last = CellRect(lastCovered, TopRow());
    const QRect span(QPoint(left, rect.top()), QPoint(last.right(), rect.bottom()));
    RaisedFrame(p, span);
    p.setPen(PaletteColor(PalText));
    p.setFont(font());
    // The text ends in the last covered column, so that column decides the flag and not the cell
    // being painted.
    SetPaintedCellWhole(last.width() >= ColWidth(lastCovered));
    DrawCellText(span.adjusted(2, 1, -2, -1), Qt::AlignLeft, Q(ResultLineText));
    return true;
}

void TKvBaseGrid::PaintCurrentRowFrame(int row, const QRect& r) {
    QPainter& p = *Canvas();
    const int current = CurrentRow();
    const QColor grey(128, 128, 128);
    const QColor silver(192, 192, 192);
    // Each cell draws just its own row's share of the frame. When the current row moves, the rows
    // above and below must therefore be repainted too, which is what the grown area in
    // RepaintRowArea provides for.
    if (row == current - 1) {
        p.fillRect(QRect(r.left(), r.bottom() - 2, r.width(), 1), grey);
        p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 1), Qt::black);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), silver);
    } else if (row == current) {
        // The frame's left side belongs to the cell at the grid's left edge alone; elsewhere it
        // would look like a column border.
        if (r.left() == 0) {
            p.fillRect(QRect(r.left(), r.top(), 1, r.height()), grey);
            p.fillRect(QRect(r.left() + 1, r.top(), 1, r.height()), Qt::black);
        }
        p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 1), silver);
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt::white);
    } else if (row == current + 1) {
        p.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::white);
    }
}

// Space is handed out from the outside in: unit at the right, norm symbol at the left, text in
// what remains. In a cell spanning 0 to 99 with a unit width of 25 and a symbol width of 12, the
// unit gets 73 to 97, the symbol 2 to 13 and the text 19 to 67.
void TKvBaseGrid::PaintDataCell(int row, int col, bool notEmptyLine, const QRect& rect) {
    TKvGrid::PaintDataCell(row, col, notEmptyLine, rect);
    QPainter& p = *Canvas();
    // A line without data gets its bottom separator and nothing more, so no field is asked for.
    if (!notEmptyLine) {
        p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), PaletteColor(PalFormBackground));
        return;
    }
    if (row == ResultRow && !HasResultLine())
        return;
    TKvCellField field;
    CellBaseFieldType(row, col, field);
    bool symbolFont = false;
    const std::string text = CellText(row, col, symbolFont);
    if (row == ResultRow && PaintResultLineText(col, rect))
        return;
    if (field.BaseType == 'X')
        return;
    // Drawn before the current row's frame, so the frame lies on top where both use the bottom
    // line.
    if (row >= 0 && RowsInDifferentGroups(row, row + 1))
        p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), PaletteColor(PalFormBackground));
    QRect area = rect.adjusted(2, 0, -2, 0);
    if (field.BaseType == 'B' && row == ResultRow)
        return;
    const bool whitened = row >= 0 && IsWhitened(row, col);
    const QColor textColor = TextAttrColor(field.TxtAttr != nullptr ? field.TxtAttr->Colour : 0);
    const QFont textFont = AttrFont(font(), field.TxtAttr);

    // The current row's white goes under the unit and the norm symbol, never over them.
    const bool currentCell = row >= 0 && row == CurrentRow() && col == CurrentCol();
    if (EditType == gridLine && CurrentRow() >= 0 && row >= 0 && !whitened) {
        PaintCurrentRowFrame(row, rect);
        // The inset spares the two frame lines at the foot and the two at the left edge. The
        // current cell itself is left out.
        if (row == CurrentRow() && !currentCell && CellEditable(row, col))
            p.fillRect(rect.adjusted(2, 1, -2, -2), Qt::white);
    }

    const int unitWidth = UnitWidth(col);
    if (unitWidth > 0) {
        // The strip is reserved in each cell of the column, with or without a unit, so that the
        // values stay aligned. In a column narrower than the unit the strip is held to the cell's
        // left edge, and no room is left for a norm symbol.
        const QRect unitArea(QPoint(std::max(area.left(), area.right() + 1 - unitWidth), area.top()),
                             area.bottomRight());
        area.setRight(unitArea.left() - 3);
        if (!field.UnitText.empty() && !whitened) {
            p.setFont(textFont);
            p.setPen(textColor);
            DrawCellText(unitArea, Qt::AlignLeft, Q(field.UnitText));
        }
    }
    // A symbol that does not fit is dropped and the text keeps the space.
    if (field.NormSymbol != nullptr && *field.NormSymbol != '\0' && showNormSymbols_ &&
        area.width() >= NormSymbolWidth()) {
        const QRect symbolArea(area.left(), area.top(), NormSymbolWidth(), area.height());
        area.setLeft(symbolArea.right() + 3);
        if (!whitened) {
            p.setPen(textColor);
            // One byte of the field is used; it is a code page 1252 character and must become
            // UTF-8 before Q can read it.
            KvSymbols(font()).Draw(p, QRectF(symbolArea), Qt::AlignRight | Qt::AlignVCenter,
                                   Q(Cp1252ToUtf8(std::string_view(field.NormSymbol, 1))));
        }
    }
    const QRect textArea = area.adjusted(3, 0, -3, 0);
    if (currentCell) {
        p.setBackground(PaletteColor(PalDataCell));
        p.setBackgroundMode(Qt::TransparentMode);
    }
    if (!text.empty()) {
        const QString qtext = Q(text);
        p.setPen(textColor);
        if (symbolFont) {
            const Qt::Alignment align = field.Alignment == 0   ? Qt::AlignLeft
                                        : field.Alignment == 2 ? Qt::AlignHCenter
                                                               : Qt::AlignRight;
            KvSymbols(textFont).Draw(p, QRectF(textArea), align | Qt::AlignVCenter, qtext);
        } else {
            p.setFont(textFont);
            const char type = field.BaseType;
            if (field.Alignment == 1 && (type == 'I' || type == 'R')) {
                const QChar separator = QChar::fromLatin1(DefaultFormatSettings().decimalSeparator);
                const auto widthOf = [this, &textFont](const QString& t) {
                    return textWidths_.Advance(textFont, t);
                };
                const int left = DecimalAlignedLeft(widthOf, qtext, field.Decimals, separator,
                                                    textArea.right() + 1, textArea.width());
                const int advance = widthOf(qtext);
                // The rectangle is widened by one text width, because Qt clips text to the
                // rectangle it is given and a long number may pass the right edge.
                p.drawText(QRect(left, textArea.top(), textArea.right() + 1 - left + advance, textArea.height()),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, qtext);
                NoteCellText(qtext, QRect(left, textArea.top(), advance, textArea.height()), textArea);
            } else {
                const Qt::Alignment align = field.Alignment == 0   ? Qt::AlignLeft
                                            : field.Alignment == 2 ? Qt::AlignHCenter
                                                                   : Qt::AlignRight;
                DrawCellText(textArea, align, qtext);
            }
        }
    }
    // The focus mark comes last so that nothing covers it, and it shows only while the grid is the
    // current control.
    if (currentCell && IsCurrentControl()) {
        QPen pen(QColor(128, 128, 0));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect draws one pixel beyond a QRect's right and bottom, so the
        // lower dots land on rect.bottom() - 1.
        p.drawRect(
            QRect(QPoint(textArea.left() - 1, rect.top()), QPoint(textArea.right() + 1, rect.bottom() - 2)));
    }
}

} // namespace kv
