// The key-figure table.
#include "framework/grids/consequence_table.h"

#include <QFocusEvent>
#include <QPainter>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

#include "framework/controls/control_tree.h"
#include "framework/controls/guarded_call.h"
#include "framework/controls/kv_perform.h"
#include "framework/controls/suite_palette.h"
#include "platform/format_settings.h"

namespace kv {

namespace {

// Fetches key figures from the program through events, lays them out in as many columns as fit,
// and paints and reports them cell by cell. The definitions come first, then the values of the
// visible figures, and only then widths, columns and flow, which are rebuilt together because
// painting and mouse hits rely on their agreeing. Until the first layout, layoutDone_ keeps the
// cells empty and a resize from laying anything out. Later a resize runs RebuildLayout again
// without asking the program for values.
const TKvKeyNumberCell NoContent;

// Copies of the definitions, their places and visibility, and their value lists.
void CopyKeyNumbers(TKvKeyNumberArray& from, TKvKeyNumberArray& to) {
    // Clears the target before reading, so from and to must be two different arrays.
    to.Clear();
    for (int i = 1; i <= from.Count(); ++i) {
        const TKvKeyNumber& source = from.GetItem(i);
        TKvKeyNumber& copy = to.GetItem(i);
        copy.App = source.App;
        copy.Position = source.Position;
        copy.Visible = source.Visible;
        if (source.Data)
            copy.Data = std::make_unique<TKvKeyNumberDatArray>(*source.Data);
    }
    to.CurrentGroup = from.CurrentGroup;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TKvConsequenceTable::TKvConsequenceTable(QWidget* parent) : TKvGrid(parent) {
    // The table does not wait for its form's start message.
    Startup();
}

TKvConsequenceTable::~TKvConsequenceTable() = default;

void TKvConsequenceTable::Loaded() {
    TKvGrid::Loaded();
    // Turned off before the definitions change, so that no cell is read from a flow built on the
    // former ones.
    layoutDone_ = false;
    wheelDelta_ = 0;
    DoGetTypeDef();
}

void TKvConsequenceTable::DoGetTypeDef() {
    numbers_.Clear();
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoGetTypeDef. FOnGetTypeDef, Unhandled App Exception: "},
                 OnGetTypeDef, numbers_);
    CheckKeyNumberTypeDef(numbers_, objectName().toStdString());
    // Taken after the check, so that "*" in ApplySetupText returns to the places and visibility as
    // the check left them.
    design_.clear();
    for (int i = 1; i <= numbers_.Count(); ++i)
        design_.emplace_back(numbers_.GetItem(i).Position, numbers_.GetItem(i).Visible);
}

void TKvConsequenceTable::DoGetData() {
    for (int i = 1; i <= numbers_.Count(); ++i) {
        TKvKeyNumber& number = numbers_.GetItem(i);
        // A title has no values of its own, and a hidden figure is not asked: its old list stays
        // until a fetch that finds it visible.
        if (number.IsTitle() || !number.Visible)
            continue;
        // A list from the last fetch is handed over as it is, so a handler that adds values has to
        // clear it first.
        if (!number.Data)
            number.Data = std::make_unique<TKvKeyNumberDatArray>();
        // The line of a failing figure names the figure, not the table.
        GuardedEvent("(" + number.App.Title + ") ",
                     TGuardTexts{{}, {}, "***** DoGetData. FOnGetData, Unhandled App Exception: "}, OnGetData,
                     number.App.KeyNo, number.App.GrpIdx, *number.Data);
    }
    // The widths are measured over all the figures, so this waits for the last event; an exception
    // that leaves an event skips it and the former layout stays.
    RebuildLayout();
}

void TKvConsequenceTable::DoConsDblClick(int grpIdx, int keyNo, bool isData) {
    GuardedEvent(this,
                 TGuardTexts{{}, {}, "***** DoConsDblClick. FOnConsDblClick, Unhandled App Exception: "},
                 OnDblClick, grpIdx, keyNo, isData);
}

void TKvConsequenceTable::DoRightClick(int x, int y, int grpIdx, int keyNo, bool isData) {
    GuardedEvent(this, TGuardTexts{{}, {}, "***** DoRightClick. FOnRightClick, Unhandled App Exception: "},
                 OnRightClick, x, y, grpIdx, keyNo, isData);
}

void TKvConsequenceTable::RefreshData() {
    QObject* owner = Owner();
    // Nothing is fetched while the form is not active; a table whose owner is not a form skips
    // this test.
    if (IsForm(owner) && CPerform(owner, KV_ISFORMACTIVE) == 0)
        return;
    if (TypeDefined())
        DoGetData();
}

// Fetches at once, without the tests for an active form and a defined type that RefreshData makes.
void TKvConsequenceTable::Redefine() {
    numbers_.Clear();
    DoGetTypeDef();
    DoGetData();
}

void TKvConsequenceTable::GetKeyNumbers(TKvKeyNumberArray& kna) {
    CopyKeyNumbers(numbers_, kna);
}

// Replaces the definitions and values only; widths, columns and flow follow with the next layout.
void TKvConsequenceTable::SetKeyNumbers(TKvKeyNumberArray& kna) {
    CopyKeyNumbers(kna, numbers_);
}

int TKvConsequenceTable::GetSetupText(char* buf, int maxLen) {
    const std::string text = SetupText();
    const int length = static_cast<int>(text.size());
    // One byte is kept for the zero: a text of 8 needs maxLen 9, and with 8 nothing is written
    // though 8 is still returned. A null buf just asks for the length.
    if (buf != nullptr && length <= maxLen - 1)
        std::memcpy(buf, text.c_str(), text.size() + 1);
    return length;
}

bool TKvConsequenceTable::ApplySetupText(std::string_view text) {
    // "*" is the program's own arrangement, as the type definition left it.
    if (text == "*") {
        // design_ goes by index, so it is used only while there are as many definitions as when it
        // was taken.
        if (static_cast<int>(design_.size()) == numbers_.Count()) {
            for (int i = 1; i <= numbers_.Count(); ++i) {
                numbers_.GetItem(i).Position = design_[static_cast<size_t>(i - 1)].first;
                numbers_.GetItem(i).Visible = design_[static_cast<size_t>(i - 1)].second;
            }
            RefreshData();
        }
        return true;
    }
    if (!ReadKeyNumberSetupText(numbers_, text))
        return false;
    // Figures the setup has just made visible were passed over while hidden, so their values are
    // fetched now.
    RefreshData();
    return true;
}

int TKvConsequenceTable::ColWidth(int col) {
    return col >= 0 && col < static_cast<int>(columnWidths_.size()) ? columnWidths_[static_cast<size_t>(col)]
                                                                    : 0;
}

void TKvConsequenceTable::TypeDefDone() {
    TKvGrid::TypeDefDone();
    RefreshData();
}

void TKvConsequenceTable::Reload() {
    TKvGrid::Reload();
    if (layoutDone_)
        RebuildLayout();
}

void TKvConsequenceTable::RebuildLayout() {
    widths_ = MeasureKeyNumbers(numbers_, font(), DefaultFormatSettings());
    // Room for the scroll bar is taken off whether or not it shows, so its coming and going does
    // not change the number of columns.
    const int available = width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    singleColumn_ = available < widths_.ItemWidth;
    columnWidths_ = KeyNumberColumnWidths(available, widths_.ItemWidth);
    const int columns = static_cast<int>(columnWidths_.size());
    Dimensions(0, 0, 0, columns);
    flow_ = std::make_unique<TKvKeyNumberFlow>(numbers_, columns);
    layoutDone_ = true;
    SetRowCount(flow_->RowCount());
    RecalcLayout();
}

const TKvKeyNumberCell& TKvConsequenceTable::CellContent(int col, int row) const {
    // NoContent lives as long as the program, so the reference stays good also when there is no
    // flow.
    return layoutDone_ && flow_ ? flow_->Cell(col, row) : NoContent;
}

const TKvKeyNumberCell* TKvConsequenceTable::ContentAt(int x, int y) {
    if (!layoutDone_)
        return nullptr;
    int col = -1;
    int row = -1;
    MouseToCell(x, y, col, row);
    if (col < 0 || row < TitleRows())
        return nullptr;
    // The grid counts its title rows, while the flow starts at data row 0. The pointer returned
    // lasts until the next RebuildLayout replaces flow_.
    const TKvKeyNumberCell& cell = CellContent(col, row - TitleRows());
    return cell.Empty ? nullptr : &cell;
}

void TKvConsequenceTable::CellClick(bool right, int x, int y) {
    TKvGrid::CellClick(right, x, y);
    if (!right) {
        ClickOrDoubleClick(x, y);
        return;
    }
    // Off the content a right click still reaches the program, as group -1 and key 0; a double
    // click there is dropped.
    if (const TKvKeyNumberCell* cell = ContentAt(x, y))
        DoRightClick(x, y, cell->GrpIdx, cell->KeyNo, cell->IsData);
    else
        DoRightClick(x, y, -1, 0, false);
}

void TKvConsequenceTable::DblClick(int x, int y) {
    TKvGrid::DblClick(x, y);
    if (const TKvKeyNumberCell* cell = ContentAt(x, y))
        DoConsDblClick(cell->GrpIdx, cell->KeyNo, cell->IsData);
}

void TKvConsequenceTable::PaintDataCell(int row, int col, bool notEmptyLine, const QRect& rect) {
    TKvGrid::PaintDataCell(row, col, notEmptyLine, rect);
    if (row == ResultRow || !layoutDone_)
        return;
    const TKvKeyNumberCell& cell = CellContent(col, row);
    if (cell.Empty)
        return;
    QPainter& painter = *Canvas();
    painter.setPen(PaletteColor(PalText));
    // What lies beyond the cell is not seen: each part has the room the cell leaves it.
    const auto line = [&](int x, int width, Qt::Alignment align, const std::string& text) {
        DrawCellText(QRect(x, rect.top(), width, rect.height()) & rect, align, Text(text));
    };
    const int left = rect.left() + 12;
    if (!cell.IsData) {
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        line(left, rect.right() + 1 - left, Qt::AlignLeft, cell.Title);
        painter.setFont(font());
        return;
    }
    painter.setFont(font());
    if (singleColumn_) {
        // The label stops short of the value at the right.
        const std::string value = cell.Dat.Value + " " + cell.Dat.Unit;
        // In a cell 200 wide with a value of 50, the label gets 200 - 24 - 50 - 4 = 122.
        const int valueWidth = painter.fontMetrics().horizontalAdvance(Text(value));
        line(left, rect.width() - 24, Qt::AlignRight, value);
        line(left, rect.width() - 24 - valueWidth - 4, Qt::AlignLeft, cell.Dat.Label);
        return;
    }
    // Label, integer part right-aligned, the separator with the fraction, unit.
    const auto [integer, fraction] = SplitKeyNumberValue(cell.Dat.Value, DefaultFormatSettings());
    int x = left;
    line(x, widths_.LabelWidth, Qt::AlignLeft, cell.Dat.Label);
    x += widths_.LabelWidth + 5;
    line(x, widths_.IntWidth, Qt::AlignRight, integer);
    x += widths_.IntWidth;
    if (!fraction.empty())
        line(x, widths_.SepWidth + widths_.FracWidth, Qt::AlignLeft, fraction);
    // x moves on also without a fraction, so the units stay in line: with 80 for the label, 30 for
    // the integer part and 20 for separator and fraction, they start 80 + 5 + 30 + 20 + 5 = 140
    // from left.
    x += widths_.SepWidth + widths_.FracWidth + 5;
    line(x, widths_.UnitTextWidth, Qt::AlignLeft, cell.Dat.Unit);
}

void TKvConsequenceTable::paintEvent(QPaintEvent* event) {
    TKvGrid::paintEvent(event);
    if (!IsCurrentControl() || Dragging())
        return;
    QPainter painter(this);
    QPen pen(QColor(128, 128, 128));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TKvConsequenceTable::resizeEvent(QResizeEvent* event) {
    TKvGrid::resizeEvent(event);
    // A wider or narrower table holds another number of columns.
    if (layoutDone_)
        RebuildLayout();
}

void TKvConsequenceTable::focusInEvent(QFocusEvent* event) {
    TKvGrid::focusInEvent(event);
    // The dotted frame of paintEvent follows the focus, so the table has to be painted anew.
    InvalidateAll();
}

void TKvConsequenceTable::focusOutEvent(QFocusEvent* event) {
    TKvGrid::focusOutEvent(event);
    InvalidateAll();
}

void TKvConsequenceTable::wheelEvent(QWheelEvent* event) {
    // Smaller turns add up: two of -60 scroll one row down, the first alone none.
    wheelDelta_ += event->angleDelta().y();
    while (wheelDelta_ >= 120) {
        wheelDelta_ -= 120;
        if (TopRow() > TitleRows())
            SetTopRow(TopRow() - 1);
    }
    while (wheelDelta_ <= -120) {
        // Taken off even at the last row, so turns past the end leave nothing to undo on the way
        // back.
        wheelDelta_ += 120;
        if (TopRow() < MaxTopRow())
            SetTopRow(TopRow() + 1);
    }
    event->accept();
}

KvParam TKvConsequenceTable::Perform(int msg, KvParam wParam, KvParam lParam) {
    switch (msg) {
    case KV_GRIDREFRESH:
        RefreshData();
        return 0;
    case KV_FORMINITDATA:
        DoReadyData();
        return 0;
    case KV_HASSETUP:
        return IgnoreSetup ? 0 : 1;
    default:
        return TKvGrid::Perform(msg, wParam, lParam);
    }
}

} // namespace kv
