// The generic registration page: one client dataset of a data module shown in the table grid,
// its columns, row records and drop-down lists built from the dataset's fields, each edited cell
// written back, and each finished row stored at once. TKvChildDetailKonsForm adds the
// consequence table of the area's period totals.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "evledger/shell/forms/detail_columns.h"
#include "evledger/shell/forms/ev_detail_page.h"
#include "framework/forms/kv_child_form.h"
#include "framework/grids/consequence_table.h"
#include "framework/grids/kv_table_grid.h"
#include "platform/dataset/variant.h"
#include "platform/date_time.h"

namespace kv {

class TClientDataSet;
class TDAOQuery;
class TfrmEvMain;

class TKvChildDetailForm : public TKvChildForm, public IEvDetailPage {
    Q_OBJECT

public:
    TKvChildDetailForm(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow);
    ~TKvChildDetailForm() override;

    TKvTableGrid* grdChildDetail() const { return grid_; }
    TClientDataSet* DetailCDS() const { return detail_; }
    // Binds the page to its area's dataset (the empty placeholder until then).
    void SetDetailCDS(TClientDataSet* cds);
    // The unit names by id (0..1000) the grid shows as units; the other-norms module's.
    static std::function<std::vector<std::string>()>& UnitNamesSource();
    // The page's open and close actions (its datasets), run on activation and deactivation.
    std::function<void()> actAabnCDS, actLukCDS;
    // The area module's basis value of the current record ("actBasisVaerdi"); empty when the
    // area has none. It changes fields of the record being edited; the page stores it.
    std::function<void()> actBasisVaerdi;
    // The norm pages' part in a row's life: the empty line just appended, and a new row about to
    // be committed (copyUnchanged: a "Ny norm" copy nobody changed); false cancels the row.
    std::function<void()> OnEmptyLineAppended;
    std::function<bool(bool copyUnchanged)> OnCommitNewRow;

    bool NormCopyChanged() const { return normCopyChanged_; }
    void SetNormCopyChanged(bool value) { normCopyChanged_ = value; }
    int PositionedRow() const { return positionedRow_; }
    const TFieldList& RowLayout() const { return layout_; }
    // The row record of data number dataNo (1-based) as the grid shows it.
    const uint8_t* RowRecord(int dataNo) const;
    int RowRecordCount() const;
    // The dataset field grid column idxNo (1-based, over the visible fields) shows; nullptr when none.
    TField* ColumnField(int idxNo) const;
    // The column the last refused row sent the cursor to; 0 before any.
    int ErrorColumn() const { return errorColumn_; }

    // IEvDetailPage.
    bool HasDatasetAndGrid() const override { return detail_ != nullptr; }
    bool PostRow() override;
    bool SaveDetail() override;
    bool DeleteCurrentLine() override;
    void UndoCurrentRow() override;
    void NewNormFromCurrentRow() override;
    void ApplyBasisValue() override;
    bool OffersBasisValue() const override { return bool(actBasisVaerdi); }
    void CopyFromPreviousPeriod() override {}
    void SetShowNormSymbols(bool show) override;
    void SetShowUnits(bool show) override;
    void ResetDropDownCache() override;
    bool CanCutField() override;
    bool CanCopyField() override;
    bool CanPasteField() override;
    void CutField() override;
    void CopyField() override;
    void PasteField() override;
    void CloseDatasets() override;
    void OpenDatasets() override;
    std::uint32_t PageHelpContext() const override { return HelpContext(); }
    std::string PageName() const override { return objectName().toStdString(); }

    bool MergeMenus() override { return false; }
    void Activated(bool active, bool first) override;
    // The table beside the grid that the work-block setup also shows; none on a plain page.
    virtual QWidget* KeyTable() const { return nullptr; }

    // The grid events, published for the pages and the tests.
    void grdChildDetailInit();
    void grdChildDetailGetTypeDef(TKvGridColumnArray& columns);
    void grdChildDetailReadyData();
    void grdChildDetailRowEditAllowed(int rowNo, bool& allowed);
    void grdChildDetailGetEditFieldType(int idxNo, char& editType);
    void grdChildDetailGetDropDownData(int idxNo, TKvDropDownList& list);
    void grdChildDetailEnterEmptyLine();
    void grdChildDetailNewValue(const void* newData, int rowNo, int idxNo, bool& accept);
    void grdChildDetailEntityValue(int rowNo, bool& accept);
    void grdChildDetailCancelRow(int rowNo);
    void grdChildDetailClose();

protected:
    void showEvent(QShowEvent* event) override;

    TfrmEvMain& main_;
    QWidget* panDetail_ = nullptr;

private:
    // Puts the dataset on the record of data number dataNo in its natural order.
    void Position(int dataNo);
    void RefreshCurrentRow(int dataNo);
    void RemoveRow(int dataNo);
    // Cancels a new line the user has not written in.
    void DropUntouchedNewLine();
    void ShowStoreError(const std::string& message);
    // Applies the committed row; the database's reason when it stored nothing, the change then
    // undone in the dataset.
    std::string ApplyRow();
    // Puts a refused row back in edit (or insert) with the values the user typed.
    void ReopenRow(bool inserting, int rowNo, const std::vector<Variant>& typed);
    // Cuts or pastes into the open editor and lets the field's acceptance take the new value; a
    // refused value gives the editor its text back.
    void ChangeFieldByClipboard(const char* command);

    TKvTableGrid* grid_ = nullptr;
    TClientDataSet* detail_ = nullptr;
    TFieldList layout_;
    std::vector<uint8_t> rows_;
    std::vector<char> units_;
    int positionedRow_ = 1;
    bool normCopyChanged_ = false;
    // A cell of the row was written since it was entered.
    bool rowTouched_ = false;
    int errorColumn_ = 0;
};

class TKvChildDetailKonsForm : public TKvChildDetailForm {
    Q_OBJECT

public:
    TKvChildDetailKonsForm(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow);

    TKvConsequenceTable* KvConsequenceTable1() const { return kons_; }
    QWidget* KeyTable() const override;
    TClientDataSet* KonsCDS() const { return konsCds_; }
    void SetKonsCDS(TClientDataSet* cds) { konsCds_ = cds; }
    // Applies the Kons dataset's pending changes (at most 0 errors); a refusal is shown at once,
    // the totals stay pending, and the answer is false.
    bool actApplyUpdatesKons();
    // The stored line's totals show at once.
    void ApplyBasisValue() override;

private:
    TKvConsequenceTable* kons_ = nullptr;
    TClientDataSet* konsCds_ = nullptr;
};

// Replaces every row of target by a copy of source's rows, with the current period's id in
// periodIdField and its dates in f_per_periode_start/_slut where target has them; a row that
// cannot be stored is skipped. Key fields keep the new rows' own values. A client dataset target
// stores the copy in one apply: refused, it keeps its rows and EDatabaseError says why.
void CopyRowsToCurrentPeriod(TDataSet& source, TDataSet& target, const std::string& periodIdField,
                             int periodId, TDateTime periodStart, TDateTime periodEnd);
int CountRecords(TDataSet& query);

} // namespace kv
