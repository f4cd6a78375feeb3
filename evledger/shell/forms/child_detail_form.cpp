// The generic registration page.
#include "evledger/shell/forms/child_detail_form.h"

#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

#include "evledger/shell/dataset_helpers.h"
#include "evledger/shell/field_tags.h"
#include "evledger/shell/forms/ev_main_form.h"
#include "evledger/shell/grundoplysninger.h"
#include "framework/controls/kv_custom_panel.h"
#include "framework/grids/key_numbers.h"
#include "platform/dataset/client_data_set.h"
#include "platform/dataset/database_error.h"

namespace kv {

namespace {

// The dataset in its natural order for as long as the object lives. Only for a dataset in browse
// mode: putting the index back posts a row being edited. An append needs none, it always ends the
// natural order.
class NaturalOrder {
public:
    // A null pointer or a dataset that is no TClientDataSet leaves cds_ null, and the object then
    // does nothing at either end.
    explicit NaturalOrder(TDataSet* ds) : cds_(dynamic_cast<TClientDataSet*>(ds)) {
        if (cds_) {
            name_ = cds_->IndexName();
            fields_ = cds_->IndexFieldNames();
            // With no index set the order is natural already, so the dataset is left alone.
            if (!name_.empty() || !fields_.empty()) {
                cds_->SetIndexFieldNames("");
            }
        }
    }
    ~NaturalOrder() {
        // An exception that left a destructor would end the program, so a failure to put the index
        // back is swallowed. An index name wins over a field list when both were remembered.
        try {
            if (cds_ && !name_.empty()) {
                cds_->SetIndexName(name_);
            } else if (cds_ && !fields_.empty()) {
                cds_->SetIndexFieldNames(fields_);
            }
        } catch (...) {
        }
    }
    // A copy would put the index back a second time, possibly in the middle of another pass.
    NaturalOrder(const NaturalOrder&) = delete;
    NaturalOrder& operator=(const NaturalOrder&) = delete;

private:
    TClientDataSet* cds_;
    std::string name_, fields_;
};

// True for a stored row being changed and for a new row alike; callers that must tell them apart
// look at State() themselves.
bool Editing(const TDataSet& ds) {
    return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
}

// The editor, or the widget its focus goes to, has the edit command's slot ("cut", "paste").
QWidget* Answering(QWidget* editor, const char* slot) {
    // Qt looks methods up by their full signature, so "cut" is searched as "cut()". A null editor
    // falls straight through to nullptr.
    const QByteArray signature = QByteArray(slot) + "()";
    for (QWidget* w = editor; w; w = w->focusProxy()) {
        if (w->metaObject()->indexOfMethod(signature.constData()) >= 0) {
            return w;
        }
    }
    return nullptr;
}

// The values stand in field order, null fields included, because ReopenRow pairs them with the
// fields by index alone.
std::vector<Variant> TypedValues(TDataSet& ds) {
    std::vector<Variant> values;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        values.push_back(ds.Fields(i).Value());
    }
    return values;
}

// Applies the dataset's pending changes in one go (none refused); the database's reason when it
// stored nothing, the changes then still pending. The dataset's own reconcile handler still runs.
std::string ApplyPending(TClientDataSet& c) {
    // Nothing pending counts as success, and success is the empty string throughout this file.
    if (c.ChangeCount() == 0) {
        return {};
    }
    std::string reason;
    // The handler installed below captures locals of this function by reference, so the dataset's
    // own handler must be back in place before the function returns.
    const TReconcileErrorEvent own = c.OnReconcileError;
    c.OnReconcileError = [&reason, &own](TClientDataSet& ds, EReconcileError& e, TUpdateKind kind,
                                         TReconcileAction& action) {
        // Only the first refusal is kept as the reason; later ones still reach the dataset's own
        // handler.
        if (reason.empty()) {
            reason = e.what();
        }
        if (own) {
            own(ds, e, kind, action);
        }
    };
    int errors = 0;
    try {
        // An exception counts as one error and its text replaces a reason collected by the
        // handler. It is caught here so that the line putting the own handler back is still
        // reached.
        errors = c.ApplyUpdates(0);
    } catch (const std::exception& e) {
        errors = 1;
        reason = e.what();
    }
    c.OnReconcileError = own;
    // Zero errors alone is not enough: changes that are still pending were not stored either, and
    // a general message stands in when no reason was given.
    if (errors == 0 && c.ChangeCount() == 0) {
        return {};
    }
    return reason.empty() ? std::string("Databasen afviste ændringen.") : reason;
}

} // namespace

// One function shared by all pages, handed out by reference so that it can be assigned. It starts
// empty, and grdChildDetailReadyData then builds its unit table from no names.
std::function<std::vector<std::string>()>& TKvChildDetailForm::UnitNamesSource() {
    static std::function<std::vector<std::string>()> source;
    return source;
}

// Builds panel and grid and routes the grid's events to the grdChildDetail methods. The grid works
// on row numbers and raw records; those methods translate between them, rows_ and the fields of
// detail_.
TKvChildDetailForm::TKvChildDetailForm(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow)
    : TKvChildForm(owner, parentWindow), main_(main) {
    setObjectName("frmChildDetail");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A suite container: Tab leaves the page's edit panels through it to the grid.
    auto* pan = new TKvCustomPanel(this);
    pan->SetBevelOuter(bvNone);
    panDetail_ = pan;
    panDetail_->setObjectName("panDetail");
    auto* inner = new QVBoxLayout(panDetail_);
    inner->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panDetail_);
    grid_ = new TKvTableGrid(panDetail_);
    grid_->setObjectName("grdChildDetail");
    grid_->EditType = gridLine;
    grid_->SetVisitStrategi(vsEdit_NL);
    grid_->ColMovingAllowed = true;
    grid_->MaintainEmptyLine = true;
    inner->addWidget(grid_, 1);
    grid_->OnInit = [this](QObject*) { grdChildDetailInit(); };
    grid_->OnGetTypeDef = [this](TKvGridColumnArray& c) { grdChildDetailGetTypeDef(c); };
    grid_->OnReadyData = [this](QObject*) { grdChildDetailReadyData(); };
    grid_->OnRowEditAllowed = [this](int rowNo, const void*, bool& allowed) {
        grdChildDetailRowEditAllowed(rowNo, allowed);
    };
    grid_->OnGetEditFieldType = [this](int, int idxNo, const void*, char& type, int&, int&, int&) {
        grdChildDetailGetEditFieldType(idxNo, type);
    };
    grid_->OnGetDropDownData = [this](const void*, int, int idxNo, TKvDropDownList& list) {
        grdChildDetailGetDropDownData(idxNo, list);
    };
    grid_->OnEnterEmptyLine = [this](QObject*) { grdChildDetailEnterEmptyLine(); };
    grid_->OnNewValue = [this](void* newData, const void*, int rowNo, int idxNo, bool& accept) {
        grdChildDetailNewValue(newData, rowNo, idxNo, accept);
    };
    grid_->OnEntityValue = [this](void*, const void*, int rowNo, bool& accept) {
        grdChildDetailEntityValue(rowNo, accept);
    };
    grid_->OnCancelRow = [this](int rowNo) { grdChildDetailCancelRow(rowNo); };
    grid_->OnClose = [this](QObject*) { grdChildDetailClose(); };
    // The clipboard commands follow the cell, once its editor is open.
    grid_->OnNewEditField = [this](QObject*) {
        // The zero timer runs once control is back in the event loop. Giving this as its context
        // drops the call if the page is destroyed first, and another page may have become the
        // active one by then, hence the test.
        QTimer::singleShot(0, this, [this] {
            if (main_.ActiveDetailForm() == this) {
                main_.UpdateEditCommands();
            }
        });
    };
    // Until SetDetailCDS names a dataset the page works on this one, if the data module exists.
    if (TdmGrundoplysninger* g = main_.dmGrundoplysninger()) {
        detail_ = &g->cdsTomDataset;
    }
}

// showEvent and Activated register this page with main_, so it has to be withdrawn before the
// object is gone.
TKvChildDetailForm::~TKvChildDetailForm() {
    main_.ForgetActiveDetailForm(this);
}

// Only the pointer changes. layout_ and rows_ still describe the former dataset until the grid
// asks for its column definitions and data again.
void TKvChildDetailForm::SetDetailCDS(TClientDataSet* cds) {
    detail_ = cds;
}

// Rows count from 1: with a RecordSize of 40, row 3 starts at byte 80. The pointer is good only
// until rows_ next grows or shrinks; a number out of range gives nullptr.
const uint8_t* TKvChildDetailForm::RowRecord(int dataNo) const {
    if (dataNo < 1 || dataNo > RowRecordCount()) {
        return nullptr;
    }
    return rows_.data() + std::size_t(dataNo - 1) * std::size_t(layout_.RecordSize);
}

int TKvChildDetailForm::RowRecordCount() const {
    // RecordSize is 0 until the columns have been defined, and the test keeps the division from
    // meeting that zero.
    return layout_.RecordSize > 0 ? int(rows_.size() / std::size_t(layout_.RecordSize)) : 0;
}

// Makes row dataNo of rows_ the current record. rows_ is filled in natural order, so the index
// must be off while counting: row 3 is First and then two steps on. Needs a non-null detail_ that
// is not being edited, and callers rely on the cursor keeping its record when the index returns.
void TKvChildDetailForm::Position(int dataNo) {
    NaturalOrder natural(detail_);
    detail_->First();
    if (dataNo > 1) {
        detail_->MoveBy(dataNo - 1);
    }
}

// Opens the update bracket that grdChildDetailReadyData closes.
void TKvChildDetailForm::grdChildDetailInit() {
    grid_->BeginUpdate();
}

// Works out the columns and, through layout_, the byte layout of a row record. It has to run
// before any row is filled, since every offset into rows_ depends on layout_.RecordSize.
void TKvChildDetailForm::grdChildDetailGetTypeDef(TKvGridColumnArray& columns) {
    if (!detail_) {
        columns.Clear();
        return;
    }
    // Switched off first and on again only when the new columns carry norm symbols, so the state
    // of the former dataset does not linger.
    if (TKvMenuItem* a = main_.Action("actMainVisRefSymb")) {
        a->setEnabled(false);
    }
    const TDetailTypeDef def = DefineDetailColumns(*detail_, layout_, columns);
    if (TKvMenuItem* a = main_.Action("actMainVisEnheder")) {
        a->setEnabled(def.HasUnits);
    }
    if (def.HasNormSymbols) {
        if (TKvMenuItem* a = main_.Action("actMainVisRefSymb")) {
            a->setEnabled(true);
        }
    }
    // A norm administrator may write to a dataset otherwise read-only. This comes before the empty
    // line is decided, because that line follows ReadOnly.
    if (main_.Session.NormAdministrator) {
        detail_->ReadOnly = false;
    }
    grid_->MaintainEmptyLine = !detail_->ReadOnly;
}

void TKvChildDetailForm::grdChildDetailReadyData() {
    // Ends the update begun in grdChildDetailInit on every way out, the early return and an
    // exception included.
    struct EndUpdate {
        TKvTableGrid* g;
        ~EndUpdate() { g->EndUpdate(); }
    } end{grid_};
    // Matches the First() in natural order further down, which leaves the cursor on row 1.
    positionedRow_ = 1;
    rows_.clear();
    if (!detail_ || !detail_->Active() || layout_.RecordSize <= 0) {
        // With nothing to show the grid still gets a record size of at least 1, together with a
        // count of 0.
        grid_->SetData(nullptr, std::max(1, int(layout_.RecordSize)), true, 0);
        return;
    }
    // Read before NaturalOrder takes the index away; asked inside the block below it would find no
    // index and give -1.
    const int sortField = [this] {
        auto* c = dynamic_cast<TClientDataSet*>(detail_);
        return c ? VisibleIndexFieldNo(*c) : -1;
    }();
    {
        NaturalOrder natural(detail_);
        std::vector<std::string> names;
        if (UnitNamesSource()) {
            names = UnitNamesSource()();
        }
        units_ = UnitTable(names);
        grid_->SetUnitTable(units_.data(), UnitTableEntrySize, UnitTableEntries);
        const std::size_t size = std::size_t(layout_.RecordSize);
        for (detail_->First(); !detail_->Eof(); detail_->Next()) {
            // Each record starts zeroed. Growing rows_ can move the buffer, so its address goes to
            // the grid only after the last row has been added.
            rows_.resize(rows_.size() + size, 0);
            FillRowRecord(*detail_, layout_, rows_.data() + rows_.size() - size);
        }
        detail_->First();
        grid_->SetData(rows_.data(), layout_.RecordSize, true, RowRecordCount());
    }
    if (sortField >= 0) {
        // The field number counts from 0 and the grid's columns from 1: visible field 2 sorts
        // column 3. The grid shows the index order this way while rows_ keeps the natural one.
        grid_->SortColumn(sortField + 1);
    }
}

// Brings the dataset to the row the user enters and decides whether it may be edited, setting the
// delete and new norm commands to match.
void TKvChildDetailForm::grdChildDetailRowEditAllowed(int rowNo, bool& allowed) {
    if (!detail_) {
        allowed = false;
        return;
    }
    if (!detail_->Active()) {
        detail_->Open();
    }
    // A row being edited or inserted is left where it is, as moving away would post it.
    // positionedRow_ also spares the walk when the cursor stands there already.
    if (rowNo != positionedRow_ && !Editing(*detail_)) {
        Position(rowNo);
        positionedRow_ = rowNo;
    }
    TKvMenuItem* del = main_.Action("actMainRedSletLinie");
    TKvMenuItem* norm = main_.Action("actMainRedNyNorm");
    if (detail_->ReadOnly) {
        allowed = false;
        del->setEnabled(false);
        norm->setEnabled(false);
        return;
    }
    del->setEnabled(true);
    grid_->ForgetRowEditAllowed();
    // The level matters only for datasets with Tag 1 and only while browsing. In other cases
    // allowed keeps the value the grid passed in and the new norm command keeps its state.
    TField* level =
        detail_->Tag == 1 && !Editing(*detail_) ? FindFieldBySuffix("_niv_id", *detail_) : nullptr;
    if (level) {
        // A row of level 1 is open to the norm administrator alone; level 2 or no level is open to
        // everyone. The new norm command stays on even for a locked row, since it copies the row
        // and does not change it.
        allowed = level->IsNull() || level->AsInteger() != 1 || main_.Session.NormAdministrator;
        del->setEnabled(allowed);
        norm->setEnabled(true);
    }
}

// editType comes in with the grid's own proposal, which stands when the column has no field.
void TKvChildDetailForm::grdChildDetailGetEditFieldType(int idxNo, char& editType) {
    if (TField* f = detail_ ? FieldOfColumn(*detail_, idxNo) : nullptr) {
        editType = CellEditType(*f, main_.Session.NormAdministrator, editType);
    }
}

TField* TKvChildDetailForm::ColumnField(int idxNo) const {
    return detail_ ? FieldOfColumn(*detail_, idxNo) : nullptr;
}

// Offers each record of the field's lookup dataset as a pair of shown text and integer key. A
// column without a lookup gets an empty list.
void TKvChildDetailForm::grdChildDetailGetDropDownData(int idxNo, TKvDropDownList& list) {
    list.clear();
    TField* field = ColumnField(idxNo);
    TDataSet* lookup = field ? field->LookupDataSet : nullptr;
    if (!lookup) {
        return;
    }
    if (!lookup->Active()) {
        lookup->Open();
    }
    // The filter is on only while the list is read, and only if there is a filter text; it is
    // switched off again below.
    lookup->SetFiltered(!lookup->Filter().empty());
    // Only the first of several key fields is used, because a list entry has room for one integer.
    const TField& key = lookup->FieldByName(SplitFieldNames(field->LookupKeyFields).front());
    const TField& result = lookup->FieldByName(field->LookupResultField);
    for (const TRecord* r : lookup->ViewRecords()) {
        const Variant k = lookup->ValueOf(key, *r);
        // A null key is listed as 0.
        list.emplace_back(QString::fromStdString(lookup->ValueOf(result, *r).AsString()),
                          k.IsNull() ? 0 : int(k.AsInt()));
    }
    lookup->SetFiltered(false);
}

// Starts a new record in the dataset and a matching last row in rows_, so that both have the line
// before anything is typed.
void TKvChildDetailForm::grdChildDetailEnterEmptyLine() {
    if (!detail_ || detail_->ReadOnly || !detail_->Active()) {
        return;
    }
    try {
        detail_->Append();
    } catch (const std::exception& e) {
        main_.Session.Dialogs.Fail(std::string("Runtime Exception: ") + e.what() +
                                   "\r\n\r\nSource: ChildDetailForm");
    }
    const std::size_t size = std::size_t(layout_.RecordSize);
    rows_.resize(rows_.size() + size, 0);
    FillNewRowRecord(*detail_, layout_, rows_.data() + rows_.size() - size);
    // The address is taken anew, since the resize above may have moved the buffer.
    grid_->AddRecord(rows_.data(), RowRecordCount(), true);
    positionedRow_ = RowRecordCount();
    // The line counts as untouched until a value arrives; grdChildDetailEntityValue and
    // DropUntouchedNewLine discard it silently on that ground.
    rowTouched_ = false;
    // After a failed Append there is no new record for the hook to work on.
    if (OnEmptyLineAppended && detail_->State() == TDataSetState::dsInsert) {
        OnEmptyLineAppended();
    }
}

// Takes one changed cell. newData is the whole row record in the form of layout_, and idxNo tells
// which column of it goes to a field.
void TKvChildDetailForm::grdChildDetailNewValue(const void* newData, int rowNo, int idxNo, bool& accept) {
    (void)accept;
    if (!detail_ || rowNo < 1) {
        return;
    }
    if (!Editing(*detail_)) {
        // A row number beyond the stored records exists in the grid only: with 5 records, row 6 is
        // appended while row 4 is found and edited.
        if (rowNo > detail_->RecordCount()) {
            detail_->Append();
        } else {
            Position(rowNo);
            detail_->Edit();
        }
        positionedRow_ = rowNo;
    }
    WriteCellToField(*detail_, layout_, static_cast<const uint8_t*>(newData), idxNo);
    if (rowNo <= RowRecordCount()) {
        std::memcpy(rows_.data() + std::size_t(rowNo - 1) * std::size_t(layout_.RecordSize), newData,
                    std::size_t(layout_.RecordSize));
    }
    // Tells grdChildDetailEntityValue that a row copied by NewNormFromCurrentRow has been changed
    // since.
    normCopyChanged_ = true;
    // A row given back what it held when it was entered (a choice or a written cell undone) holds
    // nothing of the user's: a stored line is as stored again, whatever its cells set meanwhile.
    const bool asEntered = grid_->RowLength() == layout_.RecordSize &&
                           std::memcmp(newData, grid_->RowOriginalData(), std::size_t(layout_.RecordSize)) == 0;
    rowTouched_ = !asEntered;
    // Only an edit is cancelled. A new line stays in insert state and is dealt with when it is
    // left.
    if (asEntered && detail_->State() == TDataSetState::dsEdit) {
        detail_->Cancel();
    }
    // The row is rebuilt from the fields, so columns that depend on the written one follow, and
    // after a Cancel the stored values show.
    RefreshCurrentRow(rowNo);
}

// Fills row dataNo from whatever record is current, so the caller must have the dataset on that
// row already.
void TKvChildDetailForm::RefreshCurrentRow(int dataNo) {
    if (dataNo < 1 || dataNo > RowRecordCount() || !detail_) {
        return;
    }
    uint8_t* row = rows_.data() + std::size_t(dataNo - 1) * std::size_t(layout_.RecordSize);
    // Cleared first so that nothing of the old content survives where the fill writes nothing.
    std::memset(row, 0, std::size_t(layout_.RecordSize));
    FillRowRecord(*detail_, layout_, row);
    grid_->RefreshRecord(dataNo);
}

// Takes the row out of rows_ and the grid only; the dataset's record is the caller's business.
// Later rows move up one, so removing row 2 of 4 makes row 3 the new row 2.
void TKvChildDetailForm::RemoveRow(int dataNo) {
    if (dataNo < 1 || dataNo > RowRecordCount()) {
        return;
    }
    const auto at = rows_.begin() + std::ptrdiff_t(dataNo - 1) * layout_.RecordSize;
    rows_.erase(at, at + layout_.RecordSize);
    grid_->DeleteRecord(rows_.data(), dataNo);
}

void TKvChildDetailForm::ShowStoreError(const std::string& message) {
    // The field the message names shows its own message; an invisible key lets its lookup field
    // stand in, and the cursor goes to that column.
    for (int i = 0; i < detail_->FieldCount(); ++i) {
        TField& f = detail_->Fields(i);
        // Names are matched with their quotes, so a field whose name is merely part of another's
        // is not taken for it. The first field that matches decides.
        if (message.find("'" + f.DisplayName() + "'") == std::string::npos &&
            message.find("'" + f.FieldName() + "'") == std::string::npos) {
            continue;
        }
        TField* shown = &f;
        if (!f.Visible) {
            for (int j = 0; j < detail_->FieldCount(); ++j) {
                TField& l = detail_->Fields(j);
                if (l.FieldKind() == TFieldKind::fkLookup && SameName(l.KeyFields, f.FieldName())) {
                    shown = &l;
                }
            }
        }
        // The named field's own message comes first, then that of the lookup field standing in for
        // it, and last the text that was passed in.
        main_.Session.Dialogs.Fail(!f.ConstraintErrorMessage.empty()       ? f.ConstraintErrorMessage
                                   : shown->ConstraintErrorMessage.empty() ? message
                                                                           : shown->ConstraintErrorMessage);
        grid_->setFocus();
        errorColumn_ = ColumnOfField(*detail_, *shown);
        if (errorColumn_ > 0) {
            grid_->GotoColumn(errorColumn_);
        }
        return;
    }
    main_.Session.Dialogs.Fail(message);
}

// Runs when a row is to be committed. An untouched new line is dropped, a row with visible values
// is posted and applied, and an existing row left without any is deleted. Setting accept to false
// keeps the user on the row.
void TKvChildDetailForm::grdChildDetailEntityValue(int rowNo, bool& accept) {
    if (!detail_) {
        return;
    }
    if (detail_->State() == TDataSetState::dsInsert && !grid_->RowModified() && !rowTouched_) {
        detail_->Cancel();
        RemoveRow(rowNo);
        return;
    }
    rowTouched_ = false;
    // The hook is told whether the new row is still as it was copied; answering false throws the
    // row away.
    if (OnCommitNewRow && detail_->State() == TDataSetState::dsInsert && !OnCommitNewRow(!normCopyChanged_)) {
        detail_->Cancel();
        RemoveRow(rowNo);
        return;
    }
    // During an insert there is a record to judge even if the dataset was empty before.
    const bool hasRecord = detail_->State() == TDataSetState::dsInsert || !detail_->IsEmpty();
    if (AnyVisibleValue(*detail_) || !hasRecord) {
        // State and values are taken before Post: afterwards the dataset is browsing, and a
        // refused apply cancels the change, so ReopenRow could find neither.
        const bool inserting = detail_->State() == TDataSetState::dsInsert;
        const std::vector<Variant> typed = TypedValues(*detail_);
        try {
            if (Editing(*detail_)) {
                detail_->Post();
            }
        } catch (const EDatabaseError& e) {
            // The refused row stays the user's: a second commit must not take it for an empty line.
            accept = false;
            rowTouched_ = true;
            ShowStoreError(e.what());
            return;
        }
        if (const std::string refused = ApplyRow(); !refused.empty()) {
            // Nothing of the row was stored: it is the user's again, as typed, to correct or undo.
            accept = false;
            ReopenRow(inserting, rowNo, typed);
            ShowStoreError("Rækken blev ikke gemt: " + refused);
            return;
        }
        // Posting and applying may leave the cursor elsewhere, so it is put back on the row the
        // grid shows.
        if (rowNo > 0 && rowNo <= detail_->RecordCount()) {
            Position(rowNo);
            positionedRow_ = rowNo;
        }
        return;
    }
    // For a new line this is all the dataset needs: with 5 stored records it was row 6, now beyond
    // RecordCount, so the delete below is skipped and only the grid's row goes. An existing row 3
    // passes the test and is deleted.
    detail_->Cancel();
    if (auto* c = dynamic_cast<TClientDataSet*>(detail_);
        c && c->State() == TDataSetState::dsBrowse && rowNo >= 1 && rowNo <= c->RecordCount()) {
        // An existing row whose every visible value was cleared goes, unstored.
        Position(rowNo);
        c->Delete();
        if (const std::string refused = ApplyRow(); !refused.empty()) {
            // The database kept the row: the grid shows it as stored.
            if (rowNo <= c->RecordCount()) {
                Position(rowNo);
                positionedRow_ = rowNo;
                RefreshCurrentRow(rowNo);
            }
            ShowStoreError("Rækken blev ikke slettet: " + refused);
            return;
        }
    }
    RemoveRow(rowNo);
}

// Stores what is pending at once and returns the reason for a refusal, empty on success. A dataset
// that is no TClientDataSet has nothing to apply here.
std::string TKvChildDetailForm::ApplyRow() {
    auto* c = dynamic_cast<TClientDataSet*>(detail_);
    if (!c) {
        return {};
    }
    const std::string reason = ApplyPending(*c);
    if (!reason.empty()) {
        // No half-stored change is left behind to fail again when the table closes.
        try {
            // This drops every pending change of the dataset, not just the last row, so a caller
            // that wants the row kept must have saved its values beforehand.
            c->CancelUpdates();
        } catch (const std::exception&) {
        }
    }
    return reason;
}

// Puts a refused row back into insert or edit state with the values in typed, which must come from
// TypedValues on the same dataset. An existing row that can no longer be found is left as it is.
void TKvChildDetailForm::ReopenRow(bool inserting, int rowNo, const std::vector<Variant>& typed) {
    try {
        if (inserting) {
            detail_->Append();
        } else if (rowNo >= 1 && rowNo <= detail_->RecordCount()) {
            Position(rowNo);
            detail_->Edit();
        } else {
            return;
        }
        for (int i = 0; i < detail_->FieldCount() && std::size_t(i) < typed.size(); ++i) {
            TField& f = detail_->Fields(i);
            // Only writable data fields are given back; lookup and other derived fields are not
            // written. A field that is null and was null is not touched.
            if (f.FieldKind() == TFieldKind::fkData && !f.ReadOnly &&
                !(f.IsNull() && typed[std::size_t(i)].IsNull())) {
                f.SetValue(typed[std::size_t(i)]);
            }
        }
        positionedRow_ = rowNo;
        rowTouched_ = true;
        RefreshCurrentRow(rowNo);
    } catch (const std::exception&) {
        // A row that could not be rebuilt in full is not left half filled in an open edit.
        if (Editing(*detail_)) {
            detail_->Cancel();
        }
    }
}

void TKvChildDetailForm::DropUntouchedNewLine() {
    // The empty line the grid entered is no row of the user's: it goes before anything is stored.
    if (detail_ && detail_->State() == TDataSetState::dsInsert && !rowTouched_ && !grid_->RowModified()) {
        detail_->Cancel();
        // grdChildDetailEnterEmptyLine adds the new line at the end, so it is the last row.
        RemoveRow(RowRecordCount());
    }
}

// Called by the grid when a row is undone. For a new line only the insert is cancelled here.
void TKvChildDetailForm::grdChildDetailCancelRow(int rowNo) {
    if (!detail_ || !Editing(*detail_)) {
        return;
    }
    // Read first, because Cancel takes the dataset back to browsing.
    const bool stored = detail_->State() == TDataSetState::dsEdit;
    detail_->Cancel();
    // An undone stored line shows what is stored.
    if (stored) {
        RefreshCurrentRow(rowNo);
    }
}

void TKvChildDetailForm::grdChildDetailClose() {
    rows_.clear();
}

bool TKvChildDetailForm::PostRow() {
    return grid_->PostRow();
}

// Stores everything on the page and tells whether that succeeded; a missing or closed dataset has
// nothing to store and gives true.
bool TKvChildDetailForm::SaveDetail() {
    if (!detail_ || !detail_->Active()) {
        return true;
    }
    try {
        // The order matters: the empty line goes first so that it is not posted, then the grid
        // hands over its open row, then the dataset posts, and only then are the changes applied.
        DropUntouchedNewLine();
        if (!grid_->PostRow()) {
            return false;
        }
        if (Editing(*detail_)) {
            detail_->Post();
        }
        auto* c = dynamic_cast<TClientDataSet*>(detail_);
        // Applied directly and not through ApplyRow, so refused changes are not cancelled here.
        return !c || c->ApplyUpdates(0) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Returns false only without a dataset or when the database refuses. Answering no to the question
// still gives true if the pending changes could be stored.
bool TKvChildDetailForm::DeleteCurrentLine() {
    if (!detail_) {
        return false;
    }
    const int dataNo = grid_->CurrentDataNo();
    bool removed = false;
    std::string refused;
    const bool yes = main_.Session.Dialogs.Ask("Slet linje ??");
    if (yes) {
        if (detail_->State() == TDataSetState::dsInsert) {
            // A line never stored goes from the grid at once.
            detail_->Cancel();
            // removed stays false on this path, as the grid's row is already gone and must not be
            // taken out twice.
            RemoveRow(dataNo);
        } else {
            if (detail_->State() == TDataSetState::dsEdit) {
                // The edit is given up before Position, which would otherwise post it when it
                // changes the index.
                detail_->Cancel();
            }
            if (dataNo >= 1 && dataNo <= detail_->RecordCount()) {
                Position(dataNo);
                try {
                    // An area that stores its totals with the delete raises when the database refuses.
                    detail_->Delete();
                    removed = true;
                } catch (const std::exception& e) {
                    refused = e.what();
                }
            } else {
                // Past the dataset's end: the grid's line alone goes.
                removed = true;
            }
        }
    }
    // Yes or no, what is pending is stored now, so that a refusal shows here and not at the close.
    if (refused.empty()) {
        // Skipped when the delete itself failed, so that the first reason is the one shown.
        refused = ApplyRow();
    }
    if (!refused.empty()) {
        // The database kept the line: the grid shows it as stored.
        if (dataNo >= 1 && dataNo <= RowRecordCount() && dataNo <= detail_->RecordCount()) {
            Position(dataNo);
            positionedRow_ = dataNo;
            RefreshCurrentRow(dataNo);
        }
        ShowStoreError((yes ? "Rækken blev ikke slettet: " : "Rækken blev ikke gemt: ") + refused);
        return false;
    }
    // The grid loses the row only now, once the database has accepted the delete; until then it
    // can still be shown as stored.
    if (removed) {
        RemoveRow(dataNo);
    }
    return true;
}

// A new line disappears altogether, while a stored one returns to its stored values.
void TKvChildDetailForm::UndoCurrentRow() {
    if (!detail_) {
        return;
    }
    if (detail_->State() == TDataSetState::dsInsert) {
        detail_->Cancel();
        RemoveRow(grid_->CurrentDataNo());
        return;
    }
    // The grid gives back what the row was given, and then the line goes back to what is stored.
    grid_->CancelRow();
    // Cancelling in the grid may already have ended the edit through grdChildDetailCancelRow, so
    // the state is asked again.
    if (detail_->State() == TDataSetState::dsEdit) {
        detail_->Cancel();
    }
}

// Copies the current row into a new line at the end. The open row is posted first, and its values
// are read before the append, which moves the dataset to an empty record.
void TKvChildDetailForm::NewNormFromCurrentRow() {
    if (!detail_ || !grid_->PostRow()) {
        return;
    }
    std::vector<Variant> kept;
    for (int i = 0; i < detail_->FieldCount(); ++i) {
        kept.push_back(detail_->Fields(i).Value());
    }
    grdChildDetailEnterEmptyLine();
    // The append failed and was reported, so there is no record to copy into.
    if (detail_->State() != TDataSetState::dsInsert) {
        return;
    }
    static const char* const nationalOnly[] = {"cdsNormKvaelstofoverskud",
                                               "cdsNormHusdyrart",
                                               "cdsNormStaldsystem",
                                               "cdsNormHusdyrartStaldsystem",
                                               "cdsNormDeposition",
                                               "cdsNormJordtype",
                                               "cdsNormGoedningsnormgruppe",
                                               "cdsNormGoednnormAfgroede",
                                               "cdsNormEnheder",
                                               "cdsNormKommune",
                                               "cdsNormAmt",
                                               "cdsNormVaretype"};
    // The dataset's name decides which level the copy gets below: 1 for those listed, 2 for the
    // others.
    const bool national = std::any_of(std::begin(nationalOnly), std::end(nationalOnly),
                                      [this](const char* n) { return SameName(detail_->Name, n); });
    for (int i = 0; i < detail_->FieldCount(); ++i) {
        TField& f = detail_->Fields(i);
        // Tests the eighth digit of Tag: 12345678 gives 1 and the field is not copied, 2345678
        // gives 0 and it is. Fields that are not data fields or are read-only are left out as
        // well.
        if ((f.Tag / 10000000) % 10 != 0 || f.FieldKind() != TFieldKind::fkData || f.ReadOnly) {
            continue;
        }
        if (f.FieldName().find("niv_id") != std::string::npos) {
            f.SetAsInteger(national ? 1 : 2);
        } else {
            f.SetValue(kept[std::size_t(i)]);
        }
    }
    RefreshCurrentRow(RowRecordCount());
    grid_->PostField();
    // Cleared only after PostField, because grdChildDetailNewValue sets it; from here on it
    // records the user's changes alone.
    normCopyChanged_ = false;
    // The copy is a row to commit, not an empty line: leaving it asks whether to keep it.
    rowTouched_ = true;
}

// Lets actBasisVaerdi compute values for the current row and stores the row at once. Any refusal
// ends the method with the row still open to the user.
void TKvChildDetailForm::ApplyBasisValue() {
    if (!detail_) {
        return;
    }
    // Remembered so that the cursor can return here after the store.
    const int column = grid_->CurrentIdxNo();
    // Leaving the cell hands its typed value to the record first; a refused value stays to be
    // corrected and nothing is computed.
    grid_->GotoColumn(1);
    if (column > 0 && grid_->CurrentIdxNo() != 1) {
        return;
    }
    if (!grid_->PostField()) {
        return;
    }
    if (!actBasisVaerdi || !detail_->Active() || (detail_->IsEmpty() && !Editing(*detail_))) {
        return;
    }
    int dataNo = grid_->CurrentDataNo();
    if (!Editing(*detail_)) {
        if (dataNo < 1 || dataNo > detail_->RecordCount()) {
            return;
        }
        Position(dataNo);
        positionedRow_ = dataNo;
        // The hook writes into the current record, so the right row must be current and in edit
        // state before it runs.
        detail_->Edit();
    } else if (dataNo < 1) {
        // While a row is being edited the grid may give no row number; the row last positioned on
        // is then the one meant.
        dataNo = positionedRow_;
    }
    actBasisVaerdi();
    RefreshCurrentRow(dataNo);
    const bool inserting = detail_->State() == TDataSetState::dsInsert;
    // Taken after the computation and before Post, so a row reopened after a refusal holds the
    // computed values too.
    const std::vector<Variant> typed = TypedValues(*detail_);
    try {
        detail_->Post();
    } catch (const EDatabaseError& e) {
        // The line stays in its edited state, as a refused row does.
        ShowStoreError(e.what());
        return;
    }
    if (const std::string refused = ApplyRow(); !refused.empty()) {
        ReopenRow(inserting, dataNo, typed);
        ShowStoreError("Rækken blev ikke gemt: " + refused);
        return;
    }
    rowTouched_ = false;
    RefreshCurrentRow(dataNo);
    if (column > 0) {
        grid_->GotoColumn(column);
    }
}

// A negative row or column means that no cell is current.
bool TKvChildDetailForm::CanCopyField() {
    return grid_->CurrentRow() >= 0 && grid_->CurrentCol() >= 0;
}

// Cutting and pasting change the cell, so besides a current cell they need an open editor that has
// the command.
bool TKvChildDetailForm::CanCutField() {
    return CanCopyField() && Answering(grid_->CurrentEditor(), "cut");
}

bool TKvChildDetailForm::CanPasteField() {
    return CanCopyField() && Answering(grid_->CurrentEditor(), "paste");
}

void TKvChildDetailForm::CopyField() {
    if (CanCopyField()) {
        grid_->CopyField();
    }
}

void TKvChildDetailForm::CutField() {
    ChangeFieldByClipboard("cut");
}

void TKvChildDetailForm::PasteField() {
    ChangeFieldByClipboard("paste");
}

// Runs the command in the cell's editor and posts the result at once. If the grid refuses the
// value, the text from before the command is put back.
void TKvChildDetailForm::ChangeFieldByClipboard(const char* command) {
    QWidget* target = Answering(grid_->CurrentEditor(), command);
    if (!CanCopyField() || !target) {
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(target);
    // The old text is known only for a QLineEdit; other editors are not restored.
    const QString before = edit ? edit->text() : QString();
    if (std::strcmp(command, "cut") == 0) {
        grid_->CutField();
    } else {
        grid_->PasteField();
    }
    if (!grid_->PostField() && edit) {
        // The editor is looked up again, since the one used before need not be there after the
        // post.
        if (auto* now = qobject_cast<QLineEdit*>(Answering(grid_->CurrentEditor(), command))) {
            now->setText(before);
        }
    }
}

void TKvChildDetailForm::SetShowNormSymbols(bool show) {
    grid_->SetShowNormSymbols(show);
}

void TKvChildDetailForm::SetShowUnits(bool show) {
    grid_->SetShowUnits(show);
}

void TKvChildDetailForm::ResetDropDownCache() {
    grid_->ResetDropDownCache();
}

// The page's own hook replaces the plain close when it is set. The empty line goes first, while
// the dataset is still open to cancel it.
void TKvChildDetailForm::CloseDatasets() {
    DropUntouchedNewLine();
    if (actLukCDS) {
        actLukCDS();
    } else if (detail_ && detail_->Active()) {
        detail_->Close();
    }
}

// The counterpart of CloseDatasets: the hook if set, else a plain open of a closed dataset.
void TKvChildDetailForm::OpenDatasets() {
    if (actAabnCDS) {
        actAabnCDS();
    } else if (detail_ && !detail_->Active()) {
        detail_->Open();
    }
}

void TKvChildDetailForm::showEvent(QShowEvent* event) {
    TKvChildForm::showEvent(event);
    // Period id 0 means that no period is chosen, and the grid is then disabled.
    grid_->setEnabled(main_.Session.CurrentPeriodId != 0);
    main_.SetActiveDetailForm(this);
}

void TKvChildDetailForm::Activated(bool active, bool first) {
    TKvChildForm::Activated(active, first);
    if (active) {
        // A page shown before the start chose the period gets its grid once it is activated.
        grid_->setEnabled(main_.Session.CurrentPeriodId != 0);
    }
    main_.SetActiveDetailForm(this);
    // Pages with an open hook load their data on each activation. The dataset is opened before
    // ReInit, which has the grid read columns and rows anew, and the display choices are taken
    // from the menu's check marks after that.
    if (active && actAabnCDS) {
        actAabnCDS();
        grid_->ReInit();
        grid_->SetShowNormSymbols(main_.Action("actMainVisRefSymb")->isChecked());
        grid_->SetShowUnits(main_.Action("actMainVisEnheder")->isChecked());
        CreateSetupObject();
        main_.BindPageSetup(this, grid_, KeyTable());
    } else if (!active && actLukCDS) {
        // The empty line is dropped before the hook closes the datasets, as in CloseDatasets.
        DropUntouchedNewLine();
        actLukCDS();
    }
}

// Passed by Activated to BindPageSetup together with the grid.
QWidget* TKvChildDetailKonsForm::KeyTable() const {
    return kons_;
}

TKvChildDetailKonsForm::TKvChildDetailKonsForm(TfrmEvMain& main, QWidget* owner, QWidget* parentWindow)
    : TKvChildDetailForm(main, owner, parentWindow) {
    kons_ = new TKvConsequenceTable(panDetail_);
    kons_->setObjectName("KvConsequenceTable1");
    kons_->setMinimumHeight(96);
    panDetail_->layout()->addWidget(kons_);
    // konsCds_ is read each time the table asks, so it may be set after the constructor has run.
    kons_->OnGetTypeDef = [this](TKvKeyNumberArray& kna) { DefineKonsKeyNumbers(konsCds_, kna); };
    kons_->OnGetData = [this](int keyNo, int grpIdx, TKvKeyNumberDatArray& values) {
        FillKonsData(konsCds_, keyNo, grpIdx, values);
    };
}

// The key numbers are refreshed even when the base method stopped early.
void TKvChildDetailKonsForm::ApplyBasisValue() {
    TKvChildDetailForm::ApplyBasisValue();
    kons_->RefreshData();
}

// Goes through ApplyPending and not ApplyRow, because ApplyRow would cancel the refused changes.
// True also when there is no open client dataset to store.
bool TKvChildDetailKonsForm::actApplyUpdatesKons() {
    auto* c = dynamic_cast<TClientDataSet*>(konsCds_);
    if (!c || !c->Active()) {
        return true;
    }
    // The totals stay pending, as computed, for the next store; the user learns of it now.
    if (const std::string refused = ApplyPending(*c); !refused.empty()) {
        main_.Session.Dialogs.Fail("Periodens totaler blev ikke gemt: " + refused);
        return false;
    }
    return true;
}

// Replaces all rows of target with those of source, with the period fields set to the given
// period. Target is closed at the end and source stays open.
void CopyRowsToCurrentPeriod(TDataSet& source, TDataSet& target, const std::string& periodIdField,
                             int periodId, TDateTime periodStart, TDateTime periodEnd) {
    if (!source.Active()) {
        source.Open();
    }
    if (!target.Active()) {
        target.Open();
    }
    // These deletes are applied together with the new rows further down, when target is a
    // TClientDataSet.
    while (!target.IsEmpty()) {
        target.First();
        target.Delete();
    }
    for (source.First(); !source.Eof(); source.Next()) {
        try {
            target.Append();
            for (int i = 0; i < target.FieldCount(); ++i) {
                TField& f = target.Fields(i);
                // Key fields are not copied, so a new row does not take over the identity of its
                // source row.
                if (f.FieldKind() != TFieldKind::fkData || (f.ProviderFlags & pfInKey) || f.ReadOnly) {
                    continue;
                }
                if (SameName(f.FieldName(), periodIdField)) {
                    f.SetAsInteger(periodId);
                } else if (SameName(f.FieldName(), "f_per_periode_start")) {
                    f.SetAsDateTime(periodStart);
                } else if (SameName(f.FieldName(), "f_per_periode_slut")) {
                    f.SetAsDateTime(periodEnd);
                } else if (TField* from = source.FindField(f.FieldName())) {
                    f.SetValue(from->Value());
                }
            }
            target.Post();
        } catch (const std::exception&) {
            // A row that cannot be copied is given up and the loop goes on with the next one.
            if (target.State() != TDataSetState::dsBrowse) {
                target.Cancel();
            }
        }
    }
    if (auto* t = dynamic_cast<TClientDataSet*>(&target)) {
        // One apply: refused, it stored nothing and the period keeps its rows.
        if (const std::string refused = ApplyPending(*t); !refused.empty()) {
            try {
                // Cancelling brings the deleted rows back and drops the copies before the error is
                // raised. A failure in this cleanup must not hide the reason thrown below.
                t->CancelUpdates();
                t->Close();
            } catch (const std::exception&) {
            }
            throw EDatabaseError("Der blev ikke kopieret data: " + refused);
        }
    }
    target.Close();
    if (auto* c = dynamic_cast<TClientDataSet*>(&source)) {
        // A source with unsaved changes of its own is not reread.
        if (c->ChangeCount() == 0) {
            c->Refresh();
        }
    }
}

// Counts by walking through the records, which leaves the query open with its cursor at the end.
int CountRecords(TDataSet& query) {
    if (!query.Active()) {
        query.Open();
    }
    int n = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        ++n;
    }
    return n;
}

} // namespace kv
