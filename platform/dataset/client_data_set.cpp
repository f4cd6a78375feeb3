// Client datasets: indexes, group states, the change log and its reconciling.
#include "platform/dataset/client_data_set.h"

#include <algorithm>

#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/delta_data_set.h"

namespace kv {

TClientDataSet::TClientDataSet(std::string name) : TDataSet(std::move(name)), Aggregates(*this) {}

TClientDataSet::~TClientDataSet() = default;

// Sets creating_ for the length of Open, which makes InternalOpen build an empty packet instead of
// asking the provider. The flag is cleared on failure too, or a later Open would create an empty
// dataset instead of fetching.
void TClientDataSet::CreateDataSet() {
    if (Active()) {
        return;
    }
    creating_ = true;
    try {
        Open();
    } catch (...) {
        creating_ = false;
        throw;
    }
    creating_ = false;
}

TDataPacket TClientDataSet::InternalOpen() {
    if (creating_) {
        TDataPacket packet;
        packet.defs = FieldDefs;
        // Without FieldDefs the definitions are taken from the declared fields, and only those of
        // kind fkData, so calculated, lookup and aggregate fields get no definition.
        if (packet.defs.empty()) {
            for (int i = 0; i < FieldCount(); ++i) {
                const TField& f = Fields(i);
                if (f.FieldKind() == TFieldKind::fkData) {
                    packet.defs.push_back(TFieldDef{f.FieldName(), f.DataType(), f.Size, f.Required, f.ProviderFlags});
                }
            }
        }
        if (packet.defs.empty()) {
            RaiseError("Field definitions or fields are needed to create a dataset");
        }
        return packet;
    }
    if (!provider_) {
        return TDataSet::InternalOpen();
    }
    return provider_->GetRecords(Params);
}

// Changes not yet applied are lost here. The aggregates are unbound because their compiled
// expressions refer to fields that may go with the close.
void TClientDataSet::InternalClose() {
    log_.clear();
    Aggregates.Unbind();
}

const TIndexDef* TClientDataSet::FindIndexDef(const std::string& name) const {
    for (const TIndexDef& d : IndexDefs) {
        if (SameName(d.Name, name)) {
            return &d;
        }
    }
    return nullptr;
}

void TClientDataSet::AddIndex(const std::string& name, const std::string& fields, unsigned options,
                              const std::string& descFields, const std::string& caseInsFields, int groupingLevel) {
    if (FindIndexDef(name)) {
        RaiseError("Duplicate index name '" + name + "'");
    }
    IndexDefs.push_back(TIndexDef{name, fields, options, descFields, caseInsFields, groupingLevel});
}

// Turns an index definition, or a plain field list when def is null, into sort keys. With Fields
// "a;b" and DescFields "b", a sorts ascending and b descending; ixDescending in Options makes both
// descending. A plain list is ascending and compared with regard to case.
std::vector<TClientDataSet::IndexKey> TClientDataSet::IndexKeys(const TIndexDef* def,
                                                                const std::string& fieldNames) const {
    std::vector<IndexKey> keys;
    const std::string names = def ? def->Fields : fieldNames;
    const std::vector<std::string> desc = def ? SplitFieldNames(def->DescFields) : std::vector<std::string>{};
    const std::vector<std::string> ci = def ? SplitFieldNames(def->CaseInsFields) : std::vector<std::string>{};
    auto listed = [](const std::vector<std::string>& list, const std::string& n) {
        return std::any_of(list.begin(), list.end(), [&](const std::string& x) { return SameName(x, n); });
    };
    for (const std::string& n : SplitFieldNames(names)) {
        const TField& f = FieldByName(n);
        keys.push_back(IndexKey{&f, (def && (def->Options & ixDescending)) || listed(desc, n),
                                (def && (def->Options & ixCaseInsensitive)) || listed(ci, n)});
    }
    return keys;
}

std::vector<std::string> TClientDataSet::CurrentIndexFields() const {
    if (!indexFieldNames_.empty()) {
        return SplitFieldNames(indexFieldNames_);
    }
    if (const TIndexDef* d = indexName_.empty() ? nullptr : FindIndexDef(indexName_)) {
        return SplitFieldNames(d->Fields);
    }
    return {};
}

void TClientDataSet::SortView(std::vector<TRecord*>& view) const {
    const TIndexDef* def = indexName_.empty() ? nullptr : FindIndexDef(indexName_);
    if (!def && indexFieldNames_.empty()) {
        return;
    }
    const std::vector<IndexKey> keys = IndexKeys(def, indexFieldNames_);
    // Stable, so records equal on every key keep the order they came in. Equal records must
    // compare false in both directions, also when descending, which is why a zero comparison moves
    // on to the next key.
    std::stable_sort(view.begin(), view.end(), [&](const TRecord* a, const TRecord* b) {
        for (const IndexKey& k : keys) {
            const int c = CompareValues(ValueOf(*k.field, *a), ValueOf(*k.field, *b), k.caseInsensitive);
            if (c != 0) {
                return k.descending ? c > 0 : c < 0;
            }
        }
        return false;
    });
}

// Sets both properties together, so choosing one clears the other. An unknown index name is
// refused before anything changes; an unknown field shows only while sorting, and then the old
// settings are put back.
void TClientDataSet::SetIndex(const std::string& name, const std::string& fields) {
    if (!name.empty() && !FindIndexDef(name)) {
        RaiseError("Index '" + name + "' not found");
    }
    if (Active()) {
        CheckBrowseMode();
    }
    const std::string oldName = indexName_, oldFields = indexFieldNames_;
    indexName_ = name;
    indexFieldNames_ = fields;
    if (!Active()) {
        return;
    }
    const TRecord* keep = CurrentRecord();
    try {
        RebuildView(keep);
    } catch (...) {
        indexName_ = oldName;
        indexFieldNames_ = oldFields;
        RebuildView(keep);
        throw;
    }
    DataChanged();
}

// Setting the value a property already has changes nothing, so putting back a saved IndexName
// and an empty IndexFieldNames (in either order) restores the index.
void TClientDataSet::SetIndexFieldNames(const std::string& names) {
    if (names != indexFieldNames_) {
        SetIndex({}, names);
    }
}

void TClientDataSet::SetIndexName(const std::string& name) {
    if (name != indexName_) {
        SetIndex(name, {});
    }
}

void TClientDataSet::SetAggregatesActive(bool active) {
    aggregatesActive_ = active;
    Aggregates.Invalidate();
}

void TClientDataSet::DataChanged() { Aggregates.Invalidate(); }

// Compares the current record with its neighbours in the view on the first level fields. With
// f_grp values 1, 2, 2, 3 and level 1, the records give gbFirst|gbLast, gbFirst, gbLast and
// gbFirst|gbLast. Returns 0 when there is no current record.
unsigned TClientDataSet::GetGroupState(int level) const {
    const TRecord* cur = CurrentRecord();
    const auto& view = ViewRecords();
    if (!cur) {
        return 0;
    }
    const std::vector<std::string> names = CurrentIndexFields();
    if (level < 0 || static_cast<std::size_t>(level) > names.size()) {
        RaiseError("Grouping level " + std::to_string(level) + " exceeds the fields of the current index");
    }
    std::vector<const TField*> fields;
    for (int i = 0; i < level; ++i) {
        fields.push_back(&FieldByName(names[static_cast<std::size_t>(i)]));
    }
    const std::size_t pos = static_cast<std::size_t>(std::find(view.begin(), view.end(), cur) - view.begin());
    auto sameGroup = [&](const TRecord* other) {
        return std::all_of(fields.begin(), fields.end(),
                           [&](const TField* f) { return SameValue(ValueOf(*f, *cur), ValueOf(*f, *other)); });
    };
    unsigned state = 0;
    if (pos == 0 || !sameGroup(view[pos - 1])) {
        state |= gbFirst;
    }
    if (pos + 1 >= view.size() || !sameGroup(view[pos + 1])) {
        state |= gbLast;
    }
    return state == 0 ? gbMiddle : state;
}

std::vector<const TField*> TClientDataSet::KeyFields() const {
    std::vector<const TField*> keys;
    for (int i = 0; i < FieldCount(); ++i) {
        if (Fields(i).ProviderFlags & pfInKey) {
            keys.push_back(&Fields(i));
        }
    }
    return keys;
}

// The pointer leads into log_, so it is valid only until an entry is added or erased. Deletions
// are skipped, since they have no live record.
TClientDataSet::ChangeEntry* TClientDataSet::FindEntry(const TRecord* record) {
    for (ChangeEntry& e : log_) {
        if (e.record == record && e.kind != TUpdateKind::ukDelete) {
            return &e;
        }
    }
    return nullptr;
}

// before holds the values ahead of the edit and is null for a new record. A record taken from A to
// B and then to C keeps A as its original, in one entry.
void TClientDataSet::RecordPosted(TRecord& record, const std::vector<Variant>* before) {
    if (FindEntry(&record)) {
        return; // an insert stays an insert; a modify keeps its first original values
    }
    ChangeEntry e;
    e.kind = before ? TUpdateKind::ukModify : TUpdateKind::ukInsert;
    e.record = &record;
    if (before) {
        e.original = *before;
    }
    log_.push_back(std::move(e));
}

void TClientDataSet::RecordRemoved(std::unique_ptr<TRecord> record, std::size_t naturalIndex) {
    if (ChangeEntry* e = FindEntry(record.get())) {
        // The insert was never applied, so insert and delete cancel out; the record is freed when
        // this method returns.
        if (e->kind == TUpdateKind::ukInsert) {
            log_.erase(log_.begin() + (e - log_.data()));
            return;
        }
        // A modify turns into a delete in the same entry and keeps its original values, so undoing
        // it restores those and not the edited ones.
        e->kind = TUpdateKind::ukDelete;
        e->record = nullptr;
        e->removed = std::move(record);
        e->naturalIndex = naturalIndex;
        return;
    }
    ChangeEntry e;
    e.kind = TUpdateKind::ukDelete;
    e.original = record->values;
    e.removed = std::move(record);
    e.naturalIndex = naturalIndex;
    log_.push_back(std::move(e));
}

// An inserted record has NULL as old values; one without an entry in the log has its current
// values.
Variant TClientDataSet::GetOldValue(const TField& field) const {
    const TRecord* cur = CurrentRecord();
    if (cur) {
        for (const ChangeEntry& e : log_) {
            if (e.record == cur) {
                return e.kind == TUpdateKind::ukInsert ? Variant() : e.original[static_cast<std::size_t>(field.slot_)];
            }
        }
    }
    return field.slot_ >= 0 && cur ? cur->values[static_cast<std::size_t>(field.slot_)] : Variant();
}

// Undoes one entry in the records only; the caller drops the entry from the log and rebuilds the
// view, which may still point at a record erased here.
void TClientDataSet::Revert(ChangeEntry& e) {
    auto& records = Records();
    switch (e.kind) {
    case TUpdateKind::ukInsert:
        records.erase(std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.get() == e.record; }));
        break;
    case TUpdateKind::ukModify:
        e.record->values = e.original;
        break;
    case TUpdateKind::ukDelete:
        e.removed->values = e.original;
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(std::min(e.naturalIndex, records.size())),
                       std::move(e.removed));
        break;
    }
}

void TClientDataSet::CancelUpdates() {
    if (!Active()) {
        return;
    }
    // The edit under way goes first, so it can't be posted onto a record that Revert is about to
    // change or erase.
    Cancel();
    // Newest first, so a record deleted after it was modified comes back with its first values.
    for (auto it = log_.rbegin(); it != log_.rend(); ++it) {
        // Positions fit only in this order too: from A, B, C, deleting B and then C records index
        // 1 twice, and putting C back before B gives A, B, C, while the reverse gives A, C, B.
        Revert(*it);
    }
    log_.clear();
    RebuildView(nullptr);
    DataChanged();
}

int TClientDataSet::ApplyUpdates(int maxErrors) {
    CheckActive();
    CheckBrowseMode();
    if (log_.empty()) {
        return 0;
    }
    if (!provider_) {
        RaiseError("Missing data provider or data packet");
    }
    TDeltaDataSet delta(*this);
    // Entry i of the log, record i of the delta and result.errors[i] belong together, so log_ must
    // keep its order and length until finish.
    const TDataSetProvider::ApplyResult result = provider_->ApplyUpdates(delta, maxErrors);
    const TRecord* keep = CurrentRecord();

    // Applied changes leave the log; what the resolver recorded (a database key) reaches the record.
    std::vector<bool> drop(log_.size(), false);
    // After a rollback nothing is marked here, so the changes that raised no error stay in the log
    // as well.
    if (result.committed) {
        const auto& deltaRecords = delta.Records();
        for (std::size_t i = 0; i < log_.size(); ++i) {
            if (result.errors[i]) {
                continue;
            }
            drop[i] = true;
            ChangeEntry& e = log_[i];
            if (e.kind == TUpdateKind::ukDelete) {
                continue;
            }
            for (int d = 0; d < delta.FieldCount(); ++d) {
                const TField& df = delta.Fields(d);
                if (const TField* cf = FindField(df.FieldName())) {
                    e.record->values[static_cast<std::size_t>(cf->slot_)] =
                        deltaRecords[i]->values[static_cast<std::size_t>(df.slot_)];
                }
            }
            // Calculated fields may depend on a key that has just been copied in.
            CalculateFields(e.record->values);
        }
    }
    // The log is brought in line with what was applied and reverted, also when a reconcile
    // handler raises, so no entry is left pointing at a record that is gone.
    auto finish = [&] {
        std::vector<ChangeEntry> kept;
        for (std::size_t i = 0; i < log_.size(); ++i) {
            if (!drop[i]) {
                kept.push_back(std::move(log_[i]));
            }
        }
        log_ = std::move(kept);
        RebuildView(keep);
        DataChanged();
    };
    try {
        bool abort = false;
        // Reports the errors in log order. raAbort ends the reporting but keeps what earlier
        // answers did, and without a handler every failed change is skipped and stays in the log.
        for (std::size_t i = 0; i < log_.size() && !abort; ++i) {
            if (!result.errors[i]) {
                continue;
            }
            TReconcileAction action = TReconcileAction::raSkip;
            if (OnReconcileError) {
                EReconcileError error(*result.errors[i]);
                OnReconcileError(*this, error, log_[i].kind, action);
            }
            switch (action) {
            case TReconcileAction::raSkip:
                break;
            case TReconcileAction::raAbort:
                abort = true;
                break;
            case TReconcileAction::raMerge:
                // raMerge drops the entry but leaves the record with the client's values, so the
                // change is not sent again.
                drop[i] = true;
                break;
            case TReconcileAction::raCancel:
                // Reverting an insert frees its record, so RebuildView must not be handed it.
                if (log_[i].record == keep) {
                    keep = nullptr;
                }
                Revert(log_[i]);
                drop[i] = true;
                break;
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // Counts errors the handler has settled as well: two failures answered with raCancel still
    // give 2.
    return result.errorCount;
}

void TClientDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    if (!log_.empty()) {
        RaiseError("Must apply updates before refreshing data");
    }
    if (BeforeRefresh) {
        BeforeRefresh(*this);
    }
    // Key names and values are copied, since loading replaces the records and may replace the
    // field objects.
    std::vector<std::string> keyNames;
    std::vector<Variant> keyValues;
    for (const TField* f : KeyFields()) {
        keyNames.push_back(f->FieldName());
        keyValues.push_back(f->Value());
    }
    const int recNo = RecNo();
    // Rows read again as they were read for the records held (a read kept while nothing wrote
    // to its tables) leave the records as they are; what a handler computes, from whatever it
    // reads, is computed again.
    const std::shared_ptr<const TDataPacket> rows = OpenRows();
    if (!HoldsRowsOf(*rows)) {
        LoadPacket(*rows);
    } else if (OnCalcFields) {
        CalculateHeldRecords();
    }
    bool found = false;
    if (!keyNames.empty()) {
        std::vector<const TField*> fields;
        for (const std::string& n : keyNames) {
            // Looked up again by name after the load; a key field that is gone is null and then no
            // record matches.
            fields.push_back(FindField(n));
        }
        for (const TRecord* r : ViewRecords()) {
            bool all = true;
            for (std::size_t i = 0; i < fields.size() && all; ++i) {
                all = fields[i] && SameValue(ValueOf(*fields[i], *r), keyValues[i]);
            }
            if (all) {
                SetCursor(r);
                found = true;
                break;
            }
        }
    }
    // Without a match the cursor goes to the same position, capped at the last record: from record
    // 5 with 3 left it lands on index 2.
    if (!found && recNo > 0 && !ViewRecords().empty()) {
        SetCursor(ViewRecords()[static_cast<std::size_t>(std::min<int>(recNo, RecordCount()) - 1)]);
    }
    if (AfterRefresh) {
        AfterRefresh(*this);
    }
}

} // namespace kv
