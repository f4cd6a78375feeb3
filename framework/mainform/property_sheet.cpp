// The property sheet of a main form.
#include "framework/mainform/property_sheet.h"

#include <QApplication>
#include <QString>

#include <algorithm>

#include "framework/controls/focus_machinery.h"
#include "framework/controls/host_link.h"
#include "framework/controls/kv_perform.h"
#include "framework/forms/property_sheet_grid.h"

namespace kv {

namespace {

int CompareText(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
}

} // namespace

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
}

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

void TPropertySheet::BuildProperties() {
    properties_.clear();
    IPropertySheetGrid* grid = GridOfWindow(RequestedGrid());
    if (grid == nullptr) {
        propertyCount_ = -1;
        return;
    }
    std::string superCaption;
    std::string caption;
    for (int colNo = 1; grid->GetColumnTitles(colNo, superCaption, caption); ++colNo) {
        // "-" lists a column under the super caption of the one before it.
        if (superCaption == "-" && !properties_.empty())
            superCaption = properties_.back().superCaption;
        properties_.push_back({colNo, superCaption, caption});
    }
    std::stable_sort(properties_.begin(), properties_.end(), [](const TPropRecord& a, const TPropRecord& b) {
        const int bySuper = CompareText(a.superCaption, b.superCaption);
        return bySuper != 0 ? bySuper < 0 : CompareText(a.caption, b.caption) < 0;
    });
    propertyCount_ = static_cast<int>(properties_.size());
}

void TPropertySheet::LoseGrid() {
    properties_.clear();
    propertyCount_ = -1;
}

void TPropertySheet::FollowGrid(KvParam handle) {
    auto* wanted = FromParam<QWidget>(handle);
    bool renewed = false;
    // A grid that went away since the last command is forgotten: the sheet shows no rows.
    if (propertyCount_ >= 0 && RequestedGrid() == nullptr) {
        LoseGrid();
        renewed = true;
    }
    if (wanted != RequestedGrid()) {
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
    if (renewed) {
        lastRow_ = -1;
        lastColumn_ = -1;
        return;
    }
    if (IPropertySheetGrid* grid = GridOfWindow(CurrentGrid())) {
        lastRow_ = grid->CurrentDataNo();
        lastColumn_ = grid->CurrentIdxNo();
    }
}

void TPropertySheet::FocusGrid() {
    if (QWidget* grid = RequestedGrid()) {
        // The grid lies in another window than the sheet: that window becomes the active one.
        grid->window()->activateWindow();
        CSetFocus(grid, true);
    }
}

KvParam TPropertySheet::Perform(int msg, KvParam wParam, KvParam lParam) {
    if (msg != KV_PROPSHEET || Destroying())
        return TKvModelessPopupDialog::Perform(msg, wParam, lParam);
    switch (wParam) {
    case 10:
        FollowGrid(lParam);
        return 0;
    case 11:
        BuildProperties();
        return 0;
    default:
        // No value editor opens in the sheet yet: 13 finds none left open, and the editor's
        // commands have nothing to act on.
        return 0;
    }
}

bool TPropertySheet::SystemClose() {
    PerformOnHostMainForm(KV_PROPSHEET, 2);
    return false;
}

} // namespace kv
