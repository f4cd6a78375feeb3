// The property sheet of a main form.
#include "framework/grids/property_sheet_dialog.h"

#include <QApplication>
#include <QString>

#include <algorithm>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_perform.h"
#include "framework/forms/property_sheet_grid.h"
#include "framework/grids/prop_sheet_grid.h"

namespace kv {

namespace {

// In any case, with numbers in the texts compared as numbers: "Kolonne 23" before "Kolonne 229".
int CompareText(const std::string& a, const std::string& b) {
    // Walks both texts side by side and returns a negative number, zero or a positive one. Texts
    // that differ only in case or in leading zeros, such as "a07" and "A7", compare as equal.
    const QString x = QString::fromStdString(a);
    const QString y = QString::fromStdString(b);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < x.size() && j < y.size()) {
        if (x[i].isDigit() && y[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < x.size() && x[ei].isDigit())
                ++ei;
            while (ej < y.size() && y[ej].isDigit())
                ++ej;
            QStringView dx = QStringView(x).mid(i, ei - i);
            QStringView dy = QStringView(y).mid(j, ej - j);
            // Leading zeros carry no value, but the last digit is kept so that "000" becomes "0"
            // and not an empty run.
            while (dx.size() > 1 && dx.front() == u'0')
                dx = dx.mid(1);
            while (dy.size() > 1 && dy.front() == u'0')
                dy = dy.mid(1);
            // Without leading zeros the longer run is the larger number: "9" comes before "10" by
            // length alone. The digits are never turned into an integer, so a run of any length
            // works.
            if (dx.size() != dy.size())
                return dx.size() < dy.size() ? -1 : 1;
            if (const int byDigits = dx.compare(dy); byDigits != 0)
                return byDigits;
            // The numbers are equal though their runs may differ in length, so each index skips
            // its own run.
            i = ei;
            j = ej;
            continue;
        }
        const QChar cx = x[i].toCaseFolded();
        const QChar cy = y[j].toCaseFolded();
        if (cx != cy)
            return cx < cy ? -1 : 1;
        ++i;
        ++j;
    }
    // One text has run out, and the one with characters left sorts last: "Kol" against "Kolonne"
    // gives 0 - 1 = -1. When both are used up the result is 0.
    return (i < x.size()) - (j < y.size());
}

} // namespace

// Gives null for a null handle, a widget that is gone, or one whose control is no property-sheet
// grid. The lookup compares addresses only, so a dead handle is not dereferenced.
IPropertySheetGrid* GridOfWindow(QWidget* handle) {
    // A handle is posted with the command: its window may be gone when the command arrives, so
    // it is looked up among the live widgets before it is used.
    if (handle == nullptr || !QApplication::allWidgets().contains(handle))
        return nullptr;
    return dynamic_cast<IPropertySheetGrid*>(HostFindWinControl(handle));
}

TPropertySheet::TPropertySheet(QWidget* owner) : TKvModelessPopupDialog(owner) {
    setObjectName("PropertySheet");
    setWindowTitle(QStringLiteral("Egenskabsblok"));
    SetBorderStyle(bsSizeable);
    setWindowFlags((windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)) |
                   Qt::Tool | Qt::WindowStaysOnTopHint);
    resize(224, 301);
    // The dialog is the sheet's parent and deletes it. BindSheetEvents dereferences the sheet, so
    // it has to be called after this line.
    propSheet_ = new TKvPropertySheet(this);
    propSheet_->setObjectName("PropSheet");
    // It stretches with the window (the form's rubber layout).
    propSheet_->setGeometry(8, 8, 208, 285);
    propSheet_->VertScrollType = scAlways;
    propSheet_->HorzScrollType = scNeeded;
    propSheet_->IgnoreSetup = false;
    BindSheetEvents();
}

TPropertySheet::~TPropertySheet() = default;

// Looked up anew at each call, so a null answer is normal once the grid has closed. The pointer
// should not be kept across a call that can run the program's code.
IPropertySheetGrid* TPropertySheet::Grid() {
    return GridOfWindow(RequestedGrid());
}

// The rows are sorted by title, so a row's number says nothing of its column. Grid columns count
// from 1, which leaves 0 free to mean that the row has no column.
int TPropertySheet::ColumnOfRow(int row) const {
    return row >= 0 && row < static_cast<int>(properties_.size())
               ? properties_[static_cast<size_t>(row)].colNo
               : 0;
}

// The way back from a grid column to its row, or -1 when the column is not listed.
int TPropertySheet::RowOfColumn(int colNo) const {
    for (size_t i = 0; i < properties_.size(); ++i)
        if (properties_[i].colNo == colNo)
            return static_cast<int>(i);
    return -1;
}

// Each handler finds the grid and the row's column afresh and leaves the sheet's own answer alone
// when either is missing, so a paint or a key that comes after the grid has closed does no harm.
void TPropertySheet::BindSheetEvents() {
    TKvPropertySheet& sheet = *propSheet_;
    sheet.OnGetTitle = [this](int row, std::string& s) {
        if (Grid() == nullptr || ColumnOfRow(row) == 0)
            return;
        const TPropRecord& p = properties_[static_cast<size_t>(row)];
        // "Pipe" and "Length" show as "Pipe, Length"; without a caption the super caption stands
        // alone, with no comma after it.
        s = p.caption.empty() ? p.superCaption : p.superCaption + ", " + p.caption;
    };
    sheet.OnGetValue = [this](int row, std::string& normSymbol, std::string& value, std::string& units,
                              bool& useKvFont, TKvGRID_TextAttr& txtAttr) {
        normSymbol.clear();
        value.clear();
        units.clear();
        useKvFont = false;
        txtAttr = TKvGRID_TextAttr{};
        if (IPropertySheetGrid* grid = Grid(); grid != nullptr && ColumnOfRow(row) != 0)
            grid->FieldValue(ColumnOfRow(row), normSymbol, txtAttr, useKvFont, units, value);
    };
    sheet.OnGetEditInfo = [this](int row, char& dtp, int& tp1, int& tp2) {
        if (IPropertySheetGrid* grid = Grid(); grid != nullptr && ColumnOfRow(row) != 0)
            grid->FieldEditInfo(ColumnOfRow(row), dtp, tp1, tp2);
    };
    sheet.OnInitField = [this](QWidget* control, int row) {
        IPropertySheetGrid* grid = Grid();
        if (grid == nullptr || ColumnOfRow(row) == 0)
            return;
        grid->FieldInit(control, ColumnOfRow(row));
        // Remembers which grid, record and stamp the value was loaded from; OnWriteField compares
        // them before it lets the value through.
        editGrid_ = RequestedGrid();
        editDataNo_ = grid->CurrentDataNo();
        editStamp_ = grid->DataStamp();
    };
    sheet.OnWriteField = [this](QWidget* control, int row, bool& accept) {
        IPropertySheetGrid* grid = Grid();
        if (grid == nullptr || ColumnOfRow(row) == 0)
            return;
        // A value loaded from another record than the current one is dropped: written, it would
        // overwrite the current record with the other's.
        if (!EditorOnCurrentRecord())
            return;
        accept = grid->FieldWrite(control, ColumnOfRow(row));
    };
    sheet.OnGetMaxMin = [this](char, QWidget*, int row, std::int32_t& absMax, std::int32_t& absMin,
                               std::int32_t& normMax, std::int32_t& normMin) {
        // The grid's limit calls count rows and columns from 0, so column 3 is passed as 2, while
        // FieldInit and FieldWrite above take the column number as it is. The grid row is the
        // current record's, not the sheet's row.
        if (IPropertySheetGrid* grid = Grid(); grid != nullptr && ColumnOfRow(row) != 0)
            grid->FieldGetMaxMin(grid->CurrentRowNo() - 1, ColumnOfRow(row) - 1, absMax, absMin, normMax,
                                 normMin);
    };
    sheet.OnRealGetMaxMin = [this](char, QWidget*, int row, double& absMax, double& absMin, double& normMax,
                                   double& normMin) {
        if (IPropertySheetGrid* grid = Grid(); grid != nullptr && ColumnOfRow(row) != 0)
            grid->FieldRealGetMaxMin(grid->CurrentRowNo() - 1, ColumnOfRow(row) - 1, absMax, absMin, normMax,
                                     normMin);
    };
    sheet.OnSpinGetMaxMin = [this](char, QWidget*, int row, std::int32_t& spin, std::int32_t& maxVal,
                                   std::int32_t& minVal) {
        if (IPropertySheetGrid* grid = Grid(); grid != nullptr && ColumnOfRow(row) != 0)
            grid->FieldSpinGetMaxMin(grid->CurrentRowNo() - 1, ColumnOfRow(row) - 1, spin, maxVal, minVal);
    };
    sheet.OnModalPopup = [this](int row, const QRect& rect) {
        IPropertySheetGrid* grid = Grid();
        const int colNo = ColumnOfRow(row);
        if (grid == nullptr || colNo == 0)
            return;
        // The guard is read after the popup returns, before any member is touched; colNo was
        // copied out beforehand and grid is not used again.
        const QPointer<TPropertySheet> self(this);
        grid->FieldModalPopup(propSheet_, colNo, rect);
        // The program's dialog may have closed the grid or the sheet.
        if (self == nullptr || Destroying())
            return;
        // Back from the program's dialog the sheet comes up again on the same value.
        if (QWidget* requested = RequestedGrid())
            CSetFocus(requested, true);
        PerformOnHostMainForm(KV_PROPSHEET, 4);
        PerformOnHostMainForm(KV_PROPSHEET, 5, colNo);
    };
}

// All three must match. A record with the same number but a new stamp counts as another one, and
// so does the same number in another grid.
bool TPropertySheet::EditorOnCurrentRecord() {
    IPropertySheetGrid* grid = Grid();
    return grid != nullptr && editGrid_ == RequestedGrid() && editDataNo_ == grid->CurrentDataNo() &&
           editStamp_ == grid->DataStamp();
}

// A handle that has died is forgotten on reading, so callers get a live grid's window or null.
QWidget* TPropertySheet::RequestedGrid() {
    if (GridOfWindow(requestedGrid_) == nullptr)
        requestedGrid_ = nullptr;
    return requestedGrid_;
}

QWidget* TPropertySheet::CurrentGrid() {
    if (GridOfWindow(currentGrid_) == nullptr)
        currentGrid_ = nullptr;
    return currentGrid_;
}

// The open field closes before the list is cleared, because its row number refers to the old list.
// Afterwards propertyCount_ is -1 without a grid and 0 for a grid without columns. The sheet's row
// count is left to the caller, through ApplyRowCount.
void TPropertySheet::BuildProperties() {
    if (propSheet_)
        propSheet_->CloseEditField(false);
    properties_.clear();
    IPropertySheetGrid* grid = Grid();
    if (grid == nullptr) {
        propertyCount_ = -1;
        return;
    }
    // As many rows as the grid has columns (a fixed table of 200 rows overran on a wider grid).
    std::string superCaption;
    std::string caption;
    // The columns are asked for from 1 upwards until the grid answers false, which ends the list.
    for (int colNo = 1; grid->GetColumnTitles(colNo, superCaption, caption); ++colNo) {
        // "-" lists a column under the super caption of the one before it.
        if (superCaption == "-" && !properties_.empty())
            superCaption = properties_.back().superCaption;
        properties_.push_back({colNo, superCaption, caption});
    }
    // Super captions decide first and captions only between equals. Rows equal in both keep their
    // column order, as the sort is stable.
    std::stable_sort(properties_.begin(), properties_.end(), [](const TPropRecord& a, const TPropRecord& b) {
        const int bySuper = CompareText(a.superCaption, b.superCaption);
        return bySuper != 0 ? bySuper < 0 : CompareText(a.caption, b.caption) < 0;
    });
    propertyCount_ = static_cast<int>(properties_.size());
}

void TPropertySheet::LoseGrid() {
    if (propSheet_)
        propSheet_->CloseEditField(false);
    properties_.clear();
    propertyCount_ = -1;
}

// A count of -1, no grid, becomes no rows.
void TPropertySheet::ApplyRowCount() {
    if (propSheet_)
        propSheet_->SetRowCount(std::max(0, propertyCount_));
}

// Brings the sheet in line with the grid named by the command. A change of grid rebuilds the list
// and the row count; with the same grid only a new record or stamp reloads the values. The last
// row, column and stamp are kept for the next comparison.
void TPropertySheet::FollowGrid(KvParam handle) {
    // This may point to a window already gone, so it is only compared until GridOfWindow has found
    // it.
    auto* wanted = FromParam<QWidget>(handle);
    bool renewed = false;
    // A grid that went away since the last command is forgotten: the sheet shows no rows.
    if (propertyCount_ >= 0 && RequestedGrid() == nullptr) {
        LoseGrid();
        renewed = true;
    }
    if (wanted != RequestedGrid()) {
        // The new grid is set before BuildProperties closes the open field. A value loaded from
        // the former grid then fails the record check and is not written into the new one.
        requestedGrid_ = GridOfWindow(wanted) != nullptr ? wanted : nullptr;
        if (requestedGrid_ != nullptr) {
            if (requestedGrid_ != CurrentGrid()) {
                BuildProperties();
                renewed = true;
            }
        } else if (propertyCount_ >= 0) {
            LoseGrid();
            renewed = true;
        }
    }
    currentGrid_ = requestedGrid_;
    IPropertySheetGrid* grid = GridOfWindow(CurrentGrid());
    if (renewed)
        ApplyRowCount();
    if (grid == nullptr) {
        lastRow_ = -1;
        lastColumn_ = -1;
        return;
    }
    const int row = grid->CurrentDataNo();
    const int column = grid->CurrentIdxNo();
    const std::uint64_t stamp = grid->DataStamp();
    if (renewed) {
        // The new rows show the grid's current record.
        lastRow_ = row;
        lastColumn_ = column;
        lastStamp_ = stamp;
        return;
    }
    // Another record: every row's value is its now, the open editor's too, whichever row.
    if (row != lastRow_ || stamp != lastStamp_)
        propSheet_->ReloadValues();
    // The title of the column the user left shows it no longer.
    if (column != lastColumn_)
        if (const int old = RowOfColumn(lastColumn_); old >= 0)
            propSheet_->InvalidateCell(0, old + propSheet_->TitleRows());
    lastRow_ = row;
    lastColumn_ = column;
    lastStamp_ = stamp;
}

void TPropertySheet::FocusGrid() {
    if (QWidget* grid = RequestedGrid()) {
        // The grid lies in another window than the sheet: that window becomes the active one.
        grid->window()->activateWindow();
        CSetFocus(grid, true);
    }
}

// wParam is the command and lParam its argument; an unknown command answers 0. Other messages, and
// those that come while the dialog is being destroyed, go to the base class.
KvParam TPropertySheet::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg != KV_PROPSHEET || Destroying() || !propSheet_)
        return TKvModelessPopupDialog::Perform(msg, wParam, lParam);
    switch (wParam) {
    case 5:
        // The sheet's EditField counts rows from 1, and its column 1 is the value.
        if (const int row = RowOfColumn(static_cast<int>(lParam)); row >= 0)
            propSheet_->EditField(row + 1, 1);
        return 0;
    case 9:
        propSheet_->ReloadValues();
        return 0;
    case 10:
        FollowGrid(lParam);
        return 0;
    case 11:
        // Rebuilding closes the open field without writing it, so text not yet written is lost.
        BuildProperties();
        ApplyRowCount();
        return 0;
    case 12:
        // Only the row of the grid's current column is refreshed; if that row is open, its editor
        // is loaded again.
        if (IPropertySheetGrid* grid = Grid())
            if (const int row = RowOfColumn(grid->CurrentIdxNo()); row >= 0)
                propSheet_->RefreshRow(row + 1);
        return 0;
    case 13:
        // The answer is 1 when the field is still open, which happens when a write was asked for
        // and refused. A zero lParam closes without writing.
        propSheet_->CloseEditField(lParam != 0);
        return propSheet_->IsEditing() ? 1 : 0;
    case 14:
        propSheet_->WriteEditField();
        return 0;
    default:
        return 0;
    }
}

// Closes nothing itself: the main form gets command 2 and the caller gets false.
bool TPropertySheet::SystemClose() {
    PerformOnHostMainForm(KV_PROPSHEET, 2);
    return false;
}

} // namespace kv
