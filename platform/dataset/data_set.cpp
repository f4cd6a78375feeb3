// The dataset's states, cursor, edit buffer, filter and calculated fields.
#include "platform/dataset/data_set.h"

#include <cstring>

#include <algorithm>

#include "platform/dataset/expression.h"

namespace kv {

namespace {

// An event with no handler is skipped; a handler that throws lets its exception pass to the
// caller, so where an event fires decides which state is left behind.
void Fire(const TDataSetNotifyEvent& event, TDataSet& ds) {
    if (event) {
        event(ds);
    }
}

// Tells which fields own a slot in TRecord::values. Lookup and aggregate fields have none:
// BindFields gives them slot -1 and ValueOf works them out on each read.
bool IsStored(const TField& f) {
    return f.FieldKind() != TFieldKind::fkLookup && f.FieldKind() != TFieldKind::fkAggregate;
}

// The first column of each name of a select, found by name as SameName compares names: every
// open binds its fields so, and a table of one allocation costs less than a map of one each.
template <typename Hash> class TColumnsByName {
public:
    // The slot count is a power of two, at least 8 and at least twice the number of columns, so no
    // more than half the slots fill. Four columns keep 8 slots; five need 10 and get 16.
    explicit TColumnsByName(const std::vector<TFieldDef>& defs) : defs_(defs) {
        std::size_t size = 8;
        while (size < 2 * defs.size()) {
            size *= 2;
        }
        slots_.assign(size, -1);
        for (std::size_t c = 0; c < defs.size(); ++c) {
            int& slot = slots_[At(defs[c].Name)];
            // A later column of a name already placed lands on the taken slot and is ignored,
            // which is what makes the first one win.
            if (slot < 0) {
                slot = static_cast<int>(c);
            }
        }
    }
    // -1 when no column has the name.
    int Find(std::string_view name) const { return slots_[At(name)]; }

private:
    // The slot of the name's column, or the free slot where it would go.
    std::size_t At(std::string_view name) const {
        // Works as a remainder only because the slot count is a power of two: with 16 slots the
        // mask is 15.
        const std::size_t mask = slots_.size() - 1;
        const std::size_t hash = Hash{}(name);
        std::size_t at = hash & mask;
        // Linear probing, wrapping at the end. It needs a free slot to stop on for an unknown
        // name, which the half-empty table guarantees.
        while (slots_[at] >= 0 && !SameName(defs_[static_cast<std::size_t>(slots_[at])].Name, name)) {
            at = (at + 1) & mask;
        }
        return at;
    }
    // Held by reference, so the column list must outlive this object and stay unchanged meanwhile.
    const std::vector<TFieldDef>& defs_;
    // Each entry is an index into defs_, or -1 when free.
    std::vector<int> slots_;
};

} // namespace

TDataSet::TDataSet(std::string name) : Name(std::move(name)) {}

TDataSet::~TDataSet() = default;

// Takes ownership of the field. Fields can be added only while the dataset is closed, because
// BindFields hands out slots at open and the records are sized to them.
void TDataSet::AdoptField(std::unique_ptr<TField> field) {
    if (Active()) {
        RaiseError("Cannot perform this operation on an open dataset");
    }
    if (FindField(field->FieldName())) {
        RaiseError("Duplicate field name '" + field->FieldName() + "'");
    }
    // The look-up above made the index of the fields before this one.
    byName_.emplace(field->FieldName(), field.get());
    fields_.push_back(std::move(field));
}

// Builds a field that belongs to this dataset but does not add it to fields_, so callers can also
// use one merely to convert values. A string without a positive size gets 20, and an unknown type
// is treated as a string. The kind is not passed on for an auto-increment field.
std::unique_ptr<TField> TDataSet::MakeField(TFieldType type, const std::string& name, int size,
                                            TFieldKind kind) {
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftUnknown:
        return std::make_unique<TStringField>(*this, name, size > 0 ? size : 20, kind);
    case TFieldType::ftMemo:
        return std::make_unique<TMemoField>(*this, name, kind);
    case TFieldType::ftSmallint:
        return std::make_unique<TSmallintField>(*this, name, kind);
    case TFieldType::ftInteger:
        return std::make_unique<TIntegerField>(*this, name, kind);
    case TFieldType::ftAutoInc:
        return std::make_unique<TAutoIncField>(*this, name);
    case TFieldType::ftFloat:
        return std::make_unique<TFloatField>(*this, name, kind);
    case TFieldType::ftBoolean:
        return std::make_unique<TBooleanField>(*this, name, kind);
    case TFieldType::ftDateTime:
        return std::make_unique<TDateTimeField>(*this, name, kind);
    }
    return std::make_unique<TStringField>(*this, name, 20, kind);
}

TField& TDataSet::AddFieldOfType(TFieldType type, const std::string& name, int size, TFieldKind kind) {
    auto f = MakeField(type, name, size, kind);
    // Taken before the move: the field object stays where it is while its ownership passes to
    // fields_. If AdoptField throws, the new field is destroyed with the exception.
    TField& ref = *f;
    AdoptField(std::move(f));
    return ref;
}

std::size_t TDataSet::TNameHash::operator()(std::string_view name) const {
    // Eight bytes at a time, each with its case bit set: names SameName holds equal hash alike
    // (names that differ in that bit of a character other than a letter merely share a hash).
    constexpr std::uint64_t kCaseBits = 0x2020202020202020ull;
    // The length goes into the seed, so it takes part in the hash along with the characters.
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ name.size();
    auto mix = [&h](std::uint64_t w) {
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        // Folds the high half into the low half, since TColumnsByName picks its slot from the low
        // bits alone.
        h ^= h >> 32;
    };
    const char* p = name.data();
    std::size_t left = name.size();
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t w;
        // Copied rather than read through a cast pointer, as the characters need not be aligned
        // for a 64-bit read.
        std::memcpy(&w, p, 8);
        mix(w | kCaseBits);
    }
    if (left > 0) {
        std::uint64_t w = 0;
        for (std::size_t i = 0; i < left; ++i) {
            // Packs the last one to seven bytes, first character lowest. "Id" and "ID" both give
            // 0x69 and 0x64, so w is 0x6469 for either.
            w |= std::uint64_t(static_cast<unsigned char>(p[i]) | 0x20u) << (8 * i);
        }
        mix(w);
    }
    return static_cast<std::size_t>(h);
}

// The name index is built on the first search that finds it empty while fields exist, then reused.
// Returns nullptr for an unknown name; FieldByName is the variant that throws.
TField* TDataSet::FindField(const std::string& name) const {
    if (byName_.empty() && !fields_.empty()) {
        // The first of two fields of one name is the one found, as a search in order finds it.
        for (const auto& f : fields_) {
            byName_.emplace(f->FieldName(), f.get());
        }
    }
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
}

TField& TDataSet::FieldByName(const std::string& name) const {
    TField* f = FindField(name);
    if (!f) {
        RaiseError("Field '" + name + "' not found");
    }
    return *f;
}

// Throws in every case, with the dataset's name in front when it has one: a dataset named Orders
// reports "Orders: " and then the message.
void TDataSet::RaiseError(const std::string& message) const {
    throw EDatabaseError(Name.empty() ? message : Name + ": " + message);
}

void TDataSet::CheckActive() const {
    if (!Active()) {
        RaiseError("Cannot perform this operation on a closed dataset");
    }
}

// A dataset without a source of rows of its own ends here, so Open fails before any state has
// changed.
TDataPacket TDataSet::InternalOpen() {
    RaiseError("Missing data provider or data packet");
}

// Post calls this before it stores the values. The record is null for an insert, and the buffer
// can be changed, so an implementation may adjust what gets stored or throw to refuse it.
void TDataSet::InternalPost(const TRecord*, std::vector<Variant>&) {}

// Delete calls this while the record is still in place, so throwing here leaves the records and
// the view as they were.
void TDataSet::InternalDelete(const TRecord&) {}

// RebuildView calls this once the filter has chosen the rows; doing nothing keeps them in the
// order of records_.
void TDataSet::SortView(std::vector<TRecord*>&) const {}

// Called once the new values are in the record. The second argument holds the values from before
// an edit and is null for an insert.
void TDataSet::RecordPosted(TRecord&, const std::vector<Variant>*) {}

// Receives ownership of the deleted record and the index it had in records_. Here the record is
// simply destroyed when the call ends.
void TDataSet::RecordRemoved(std::unique_ptr<TRecord>, std::size_t) {}

// With no change log at this level, the old value and the new value are both the current one.
Variant TDataSet::GetOldValue(const TField& field) const {
    return GetFieldValue(field);
}

std::optional<Variant> TDataSet::GetNewValue(const TField& field) const {
    return GetFieldValue(field);
}

void TDataSet::SetNewValueOf(const TField&, const Variant&) {
    RaiseError("A new value can only be recorded in a change log");
}

// One data field per column, in column order, duplicates included. The fields are not yet in
// fields_, so RowsAsProvided can use them without opening anything.
std::vector<std::unique_ptr<TField>> TDataSet::MakeDynamicFields(const std::vector<TFieldDef>& defs) {
    std::vector<std::unique_ptr<TField>> made;
    for (const TFieldDef& d : defs) {
        std::unique_ptr<TField> f = MakeField(d.DataType, d.Name, d.Size, TFieldKind::fkData);
        f->Required = d.Required;
        f->ProviderFlags = d.ProviderFlags;
        // Close removes the fields carrying this mark and keeps the declared ones.
        f->dynamic_ = true;
        made.push_back(std::move(f));
    }
    return made;
}

// Matches fields to the packet's columns and gives each stored field a slot. Fields of kinds data,
// lookup, calculated get slots 0, -1, 1; if the data field reads column 3, columnOfSlot becomes
// {3, -1}.
void TDataSet::BindFields(const std::vector<TFieldDef>& defs, std::vector<int>& columnOfSlot) {
    // A single declared data field is enough to stop default fields being made; the dataset then
    // shows only what was declared.
    const bool persistent = std::any_of(fields_.begin(), fields_.end(),
                                        [](const auto& f) { return f->FieldKind() == TFieldKind::fkData; });
    if (!persistent) {
        std::vector<std::unique_ptr<TField>> made = MakeDynamicFields(defs);
        // Default fields come before any calculated or lookup fields declared.
        for (auto& f : fields_) {
            made.push_back(std::move(f));
        }
        fields_ = std::move(made);
        FieldsChanged();
    }
    slotCount_ = 0;
    columnOfSlot.clear();
    // The first column of each name, looked up by name: comparing every field with every column
    // would cost its square.
    const TColumnsByName<TNameHash> columns(defs);
    auto columnOf = [&columns](const std::string& name) { return columns.Find(name); };
    for (auto& f : fields_) {
        if (!IsStored(*f)) {
            f->slot_ = -1;
            continue;
        }
        f->slot_ = static_cast<int>(slotCount_++);
        // Stays -1 for a calculated field, and for an internal calculated field with no column of
        // its name; such a slot starts empty. Only a data field must have its column.
        int column = -1;
        if (f->FieldKind() == TFieldKind::fkData || f->FieldKind() == TFieldKind::fkInternalCalc) {
            column = columnOf(f->FieldName());
            if (column < 0 && f->FieldKind() == TFieldKind::fkData) {
                RaiseError("Field '" + f->FieldName() + "' not found");
            }
        }
        columnOfSlot.push_back(column);
    }
}

// Replaces all records with the packet's rows and leaves the dataset browsing at the first row. It
// may throw halfway, from a missing column, a conversion or a handler; Open then puts the dataset
// back to inactive.
void TDataSet::LoadPacket(const TDataPacket& packet) {
    std::vector<int> columnOfSlot;
    BindFields(packet.defs, columnOfSlot);
    FieldDefs = packet.defs;
    records_.clear();
    records_.reserve(packet.rows.size());
    // Turns the field-to-slot mapping round, so the row loop can go by slot.
    std::vector<TField*> bySlot(slotCount_, nullptr);
    for (auto& f : fields_) {
        if (f->slot_ >= 0) {
            bySlot[static_cast<std::size_t>(f->slot_)] = f.get();
        }
    }
    // A packet sharing its source's rows: each value converted once, from the value as read, by
    // a field of its column's type (converting again to the same type gives the same value); a
    // field of another type converts what a field of the column's type made of it, as from a copy.
    const bool shared = packet.source != nullptr;
    // For a shared packet the column numbers must go through sourceColumns. With sourceColumns {2,
    // 0}, a slot bound to column 1 reads column 0 of the source's rows.
    std::vector<int> readColumn = columnOfSlot;
    std::vector<std::unique_ptr<TField>> columnField(slotCount_);
    for (std::size_t s = 0; shared && s < slotCount_; ++s) {
        const int c = columnOfSlot[s];
        if (c < 0) {
            continue;
        }
        const auto column = static_cast<std::size_t>(c);
        readColumn[s] = column < packet.sourceColumns.size() ? packet.sourceColumns[column] : -1;
        const TFieldDef& def = packet.defs[column];
        // A slot whose field has its column's type needs no intermediate field; columnField stays
        // null there and the value is converted once.
        if (bySlot[s]->DataType() != def.DataType) {
            columnField[s] = MakeField(def.DataType, def.Name, def.Size, TFieldKind::fkData);
        }
    }
    const std::vector<std::vector<Variant>>& rows = shared ? packet.source->rows : packet.rows;
    // Cleared before the records are filled and set again only after the last row, so a failed
    // conversion cannot leave HoldsRowsOf matching half-loaded records.
    loadedRows_.reset();
    records_.reserve(rows.size());
    for (const auto& row : rows) {
        auto rec = std::make_unique<TRecord>();
        rec->values.resize(slotCount_);
        for (std::size_t s = 0; s < slotCount_; ++s) {
            const int c = readColumn[s];
            // A row shorter than the column list leaves the remaining values empty instead of
            // failing.
            if (c >= 0 && static_cast<std::size_t>(c) < row.size()) {
                const Variant& read = row[static_cast<std::size_t>(c)];
                rec->values[s] = columnField[s] ? bySlot[s]->Convert(columnField[s]->Convert(read))
                                                : bySlot[s]->Convert(read);
            }
        }
        records_.push_back(std::move(rec));
    }
    loadedRows_ = packet.source;
    loadedColumns_ = packet.sourceColumns;
    filterBound_ = false;
    // Needed before the view is built: a filter handler reads fields through GetFieldValue, which
    // gives empty values on an inactive dataset.
    state_ = TDataSetState::dsBrowse;
    // All records are calculated before the view is built, since the filter may test calculated
    // fields.
    for (auto& rec : records_) {
        CalculateFields(rec->values);
    }
    RebuildView(nullptr);
    // RebuildView keeps the cursor near its old position; a load starts at the first row instead.
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    DataChanged();
}

// True when the records were loaded from the very same source object through the same column
// mapping, and neither Post nor Delete has run since. Identity of the source is tested, not
// equality of its rows, so the check does not grow with the row count.
bool TDataSet::HoldsRowsOf(const TDataPacket& packet) const {
    if (!Active() || !packet.source || packet.source != loadedRows_ ||
        packet.sourceColumns != loadedColumns_) {
        return false;
    }
    // A field the handler computes starts a load as the column of its name reads it: that
    // start is not kept beside the records.
    return !OnCalcFields || std::none_of(fields_.begin(), fields_.end(), [&](const auto& f) {
        return f->FieldKind() == TFieldKind::fkInternalCalc &&
               std::any_of(packet.defs.begin(), packet.defs.end(),
                           [&](const TFieldDef& d) { return SameName(d.Name, f->FieldName()); });
    });
}

// Brings records that are already loaded to the state a fresh load would give, running the
// calculation, filter and sort again without converting the rows.
void TDataSet::CalculateHeldRecords() {
    // The slots of the fields the handler computes, and whether it starts each afresh.
    std::vector<std::pair<std::size_t, bool>> computed;
    for (const auto& f : fields_) {
        const bool internal = f->FieldKind() == TFieldKind::fkInternalCalc;
        if ((internal || f->FieldKind() == TFieldKind::fkCalculated) && f->slot_ >= 0) {
            computed.emplace_back(static_cast<std::size_t>(f->slot_), internal);
        }
    }
    bool changed = false;
    std::vector<Variant> before(computed.size());
    for (auto& rec : records_) {
        for (std::size_t i = 0; i < computed.size(); ++i) {
            Variant& value = rec->values[computed[i].first];
            // Kept for the comparison below. An internal calculated value is emptied here because
            // CalculateFields clears only the plain calculated ones.
            before[i] = value;
            if (computed[i].second) {
                value = Variant();
            }
        }
        CalculateFields(rec->values);
        // Comparing stops at the first difference, but the outer loop still recalculates every
        // record. The kind is tested too, so a change of kind alone counts as a change.
        for (std::size_t i = 0; i < computed.size() && !changed; ++i) {
            const Variant& now = rec->values[computed[i].first];
            changed = now.Kind() != before[i].Kind() || !SameValue(now, before[i]);
        }
    }
    // The view holds pointers and the records are not replaced here, so comparing the two lists
    // shows whether the same records appear in the same order.
    const std::vector<TRecord*> shown = view_;
    filterBound_ = false;
    RebuildView(nullptr);
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    // What is kept of the records (aggregates) stands while no value and no row of the view changed.
    if (changed || view_ != shown) {
        DataChanged();
    }
}

// Hands out the rows this dataset would show without opening it. That is possible only while
// nothing could tell the difference: no listed event handler, no declared field, no filter and no
// sort order. Returns false with the packet untouched when a condition fails, and the caller must
// open the dataset instead.
bool TDataSet::RowsAsProvided(TDataPacket& packet) {
    const bool quiet = !BeforeOpen && !AfterOpen && !AfterScroll && !BeforeClose && !AfterClose && !OnCalcFields &&
                       !OnFilterRecord;
    if (Active() || !fields_.empty() || !quiet || filtered_ || !ViewIsNaturalOrder()) {
        return false;
    }
    const std::shared_ptr<const TDataPacket> rows = OpenRows();
    // The fields an open would make, and the column each reads (the first of its name).
    const std::vector<std::unique_ptr<TField>> made = MakeDynamicFields(rows->defs);
    std::vector<int> columns;
    {
        const TColumnsByName<TNameHash> first(rows->defs);
        for (const auto& f : made) {
            columns.push_back(first.Find(f->FieldName()));
        }
    }
    packet.defs.clear();
    for (const auto& f : made) {
        // Described from the fields rather than the raw columns, so the receiver sees types as
        // MakeField settled them.
        packet.defs.push_back(TFieldDef{f->FieldName(), f->DataType(), f->Size, f->Required, f->ProviderFlags});
    }
    packet.rows.clear();
    if (!rows->source) {
        // The packet shares ownership of the rows instead of copying them. Entry i of
        // sourceColumns tells which column of those rows the packet's column i reads.
        packet.source = rows;
        packet.sourceColumns = std::move(columns);
    } else {
        // Rows this dataset's own provider shares: copied, each value as a field of its
        // column's type converts it.
        const TDataPacket& read = *rows->source;
        packet.rows.reserve(read.rows.size());
        for (const auto& row : read.rows) {
            std::vector<Variant> values;
            values.reserve(made.size());
            for (std::size_t i = 0; i < made.size(); ++i) {
                const auto c = static_cast<std::size_t>(columns[i]);
                // Two steps: from the field's column to the provider's column, then to the value
                // in the row. A gap at either step gives an empty value.
                const int at = c < rows->sourceColumns.size() ? rows->sourceColumns[c] : -1;
                values.push_back(at >= 0 && static_cast<std::size_t>(at) < row.size()
                                     ? made[i]->Convert(row[static_cast<std::size_t>(at)])
                                     : Variant());
            }
            packet.rows.push_back(std::move(values));
        }
    }
    // As an open and a close leave it.
    FieldDefs = rows->defs;
    // RebuildView adds one during an open and Close adds another, hence two.
    contentGeneration_ += 2;
    return true;
}

// Open and RowsAsProvided both get their rows here. The shared pointer lets a packet keep the rows
// alive after this dataset has let go of them.
std::shared_ptr<const TDataPacket> TDataSet::OpenRows() {
    return std::make_shared<const TDataPacket>(InternalOpen());
}

// Does nothing on an open dataset. BeforeOpen runs before the rows are fetched, so its handler can
// still influence them; the two After events fire only once the load has succeeded.
void TDataSet::Open() {
    if (Active()) {
        return;
    }
    Fire(BeforeOpen, *this);
    const std::shared_ptr<const TDataPacket> rows = OpenRows();
    try {
        LoadPacket(*rows);
    } catch (...) {
        state_ = TDataSetState::dsInactive;
        records_.clear();
        view_.clear();
        throw;
    }
    Fire(AfterOpen, *this);
    Fire(AfterScroll, *this);
}

// Does nothing on a closed dataset. An edit still in progress at this point is dropped, not
// posted.
void TDataSet::Close() {
    if (!Active()) {
        return;
    }
    Fire(BeforeClose, *this);
    ++contentGeneration_;
    state_ = TDataSetState::dsInactive;
    editBuffer_.clear();
    modified_ = false;
    // The view only points at records owned by records_, so it is emptied first.
    view_.clear();
    records_.clear();
    loadedRows_.reset();
    cur_ = -1;
    bof_ = eof_ = true;
    // Fields made from the data source's columns go with it; declared fields stay.
    fields_.erase(std::remove_if(fields_.begin(), fields_.end(), [](const auto& f) { return f->dynamic_; }),
                  fields_.end());
    FieldsChanged();
    InternalClose();
    DataChanged();
    Fire(AfterClose, *this);
}

// Chooses the values that field reads refer to: the record a handler is working on comes first,
// then the edit buffer, then the record under the cursor. Null means there is no current row.
const std::vector<Variant>* TDataSet::ActiveBuffer() const {
    if (calcBuffer_) {
        return calcBuffer_;
    }
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        return &editBuffer_;
    }
    if (cur_ >= 0 && static_cast<std::size_t>(cur_) < view_.size()) {
        return &view_[static_cast<std::size_t>(cur_)]->values;
    }
    return nullptr;
}

// Gives the stored record, so during an edit it still holds the values from before the edit.
// During an insert there is none yet, hence null.
const TRecord* TDataSet::CurrentRecord() const {
    if (state_ == TDataSetState::dsInsert || cur_ < 0 || static_cast<std::size_t>(cur_) >= view_.size()) {
        return nullptr;
    }
    return view_[static_cast<std::size_t>(cur_)];
}

// Reads any kind of field for any record, independent of the cursor. An aggregate ignores the
// record, and a lookup whose dataset is unset or closed gives an empty value.
Variant TDataSet::ValueOf(const TField& field, const TRecord& record) const {
    if (field.slot_ >= 0) {
        return record.values[static_cast<std::size_t>(field.slot_)];
    }
    if (field.FieldKind() == TFieldKind::fkAggregate) {
        return static_cast<const TAggregateField&>(field).AggregateValue();
    }
    if (field.FieldKind() == TFieldKind::fkLookup && field.LookupDataSet && field.LookupDataSet->Active()) {
        std::vector<Variant> keys;
        for (const std::string& k : SplitFieldNames(field.KeyFields)) {
            // Recursive, so a key of a lookup may itself be a field without a slot. A lookup must
            // not reach itself through its key fields, or this would not end.
            keys.push_back(ValueOf(FieldByName(k), record));
        }
        return field.LookupDataSet->Lookup(field.LookupKeyFields, keys, field.LookupResultField);
    }
    return {};
}

Variant TDataSet::GetFieldValue(const TField& field) const {
    if (!Active()) {
        return {};
    }
    const std::vector<Variant>* buf = ActiveBuffer();
    if (!buf) {
        return {};
    }
    if (field.slot_ >= 0) {
        return (*buf)[static_cast<std::size_t>(field.slot_)];
    }
    // ValueOf needs a record, so the buffer is copied into one. This lets a lookup follow key
    // values that are still being edited and not yet posted.
    TRecord tmp{*buf};
    return ValueOf(field, tmp);
}

void TDataSet::SetFieldValue(TField& field, const Variant& value) {
    // Inside OnCalcFields only calculated fields may be written, and they go straight into the
    // buffer being calculated, without range check, OnValidate or OnChange.
    if (state_ == TDataSetState::dsCalcFields) {
        if (field.FieldKind() != TFieldKind::fkCalculated &&
            field.FieldKind() != TFieldKind::fkInternalCalc) {
            RaiseError("Field '" + field.DisplayName() + "' cannot be modified");
        }
        (*calcBuffer_)[static_cast<std::size_t>(field.slot_)] = field.Convert(value);
        return;
    }
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) {
        RaiseError("Dataset not in edit or insert mode");
    }
    if (field.ReadOnly || field.slot_ < 0) {
        RaiseError("Field '" + field.DisplayName() + "' cannot be modified");
    }
    Variant v = field.Convert(value);
    // The range counts only when MaxValue is above MinValue, so two equal bounds mean no limit.
    // Both ends are allowed: with 1 to 10, the value 10 passes and 10.5 is refused. Empty values
    // are not range-checked.
    if (!v.IsNull() && v.IsNumeric() && field.MaxValue > field.MinValue &&
        (v.AsFloat() < field.MinValue || v.AsFloat() > field.MaxValue)) {
        RaiseError(v.AsString() + " is not a valid value for field '" + field.DisplayName() +
                   "'. The allowed range is " + Variant::Float(field.MinValue).AsString() + " to " +
                   Variant::Float(field.MaxValue).AsString());
    }
    Variant& slot = editBuffer_[static_cast<std::size_t>(field.slot_)];
    Variant before = slot;
    // Stored before OnValidate runs, so the handler sees the new value when it reads the field. If
    // it throws, the old value is put back and modified_ keeps its earlier setting.
    slot = std::move(v);
    if (field.OnValidate) {
        try {
            field.OnValidate(field);
        } catch (...) {
            editBuffer_[static_cast<std::size_t>(field.slot_)] = std::move(before);
            throw;
        }
    }
    modified_ = true;
    // Done before OnChange, so that handler already sees the recalculated values.
    if (AutoCalcFields) {
        CalculateFields(editBuffer_);
    }
    if (field.OnChange) {
        field.OnChange(field);
    }
}

// Fills the calculated fields of one buffer by pointing calcBuffer_ at it while OnCalcFields runs.
// Plain calculated values are emptied first even without a handler; internal ones keep their value
// until the handler sets them.
void TDataSet::CalculateFields(std::vector<Variant>& buffer) {
    bool any = false;
    for (auto& f : fields_) {
        if (f->FieldKind() == TFieldKind::fkCalculated) {
            buffer[static_cast<std::size_t>(f->slot_)] = Variant();
            any = true;
        }
        any = any || f->FieldKind() == TFieldKind::fkInternalCalc;
    }
    if (!any || !OnCalcFields) {
        return;
    }
    // Saved because this runs during browsing, editing and inserting alike, and possibly within
    // another handler call. Both must be restored on a throw too, or later reads would go to a
    // buffer that may be gone.
    const TDataSetState saved = state_;
    std::vector<Variant>* savedBuf = calcBuffer_;
    state_ = TDataSetState::dsCalcFields;
    calcBuffer_ = &buffer;
    try {
        OnCalcFields(*this);
    } catch (...) {
        state_ = saved;
        calcBuffer_ = savedBuf;
        throw;
    }
    state_ = saved;
    calcBuffer_ = savedBuf;
}

// A record must satisfy both the filter expression and OnFilterRecord, where present. The handler
// is not called for a record the expression has already refused.
bool TDataSet::PassesFilter(TRecord& record) {
    if (!filtered_) {
        return true;
    }
    if (filterExpr_ && !filterExpr_->Accepts(*this, record, FilterOptions)) {
        return false;
    }
    if (OnFilterRecord) {
        bool accept = true;
        const TDataSetState saved = state_;
        std::vector<Variant>* savedBuf = calcBuffer_;
        // Makes field reads in the handler refer to the record under test instead of the one under
        // the cursor.
        calcBuffer_ = &record.values;
        try {
            OnFilterRecord(*this, accept);
        } catch (...) {
            calcBuffer_ = savedBuf;
            state_ = saved;
            throw;
        }
        calcBuffer_ = savedBuf;
        state_ = saved;
        return accept;
    }
    return true;
}

// Rebuilds the visible rows from records_: filter first, then sort, then place the cursor. It
// fires no scroll events and does not call DataChanged; callers do that.
void TDataSet::RebuildView(const TRecord* keep) {
    ++contentGeneration_;
    const int oldCur = cur_;
    // The expression is bound on first use after a load or a change of filter, as the fields it
    // names can differ between opens.
    if (filtered_ && filterExpr_ && !filterBound_) {
        filterExpr_->Bind(*this);
        filterBound_ = true;
    }
    view_.clear();
    view_.reserve(records_.size());
    for (auto& r : records_) {
        if (PassesFilter(*r)) {
            // The plain pointer stays valid when records_ grows or shifts, because the vector
            // holds owning pointers and the records themselves do not move.
            view_.push_back(r.get());
        }
    }
    SortView(view_);
    cur_ = -1;
    if (keep) {
        const auto it = std::find(view_.begin(), view_.end(), keep);
        if (it != view_.end()) {
            cur_ = static_cast<int>(it - view_.begin());
        }
    }
    if (cur_ < 0 && !view_.empty()) {
        // The record to keep is absent or filtered out, so the cursor stays near its old place.
        // Old index 7 with 5 rows left gives 4, and old index -1 gives 0.
        cur_ = std::clamp(oldCur, 0, static_cast<int>(view_.size()) - 1);
    }
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
}

// Moves without events. A record that is not in the view leaves the cursor and both end flags
// unchanged.
void TDataSet::SetCursor(const TRecord* record) {
    const auto it = std::find(view_.begin(), view_.end(), record);
    if (it != view_.end()) {
        cur_ = static_cast<int>(it - view_.begin());
        bof_ = eof_ = false;
    }
}

// Like the other moves, this first posts or cancels a pending edit. If that post fails, the
// exception leaves the cursor where it was.
void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll, *this);
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    Fire(AfterScroll, *this);
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll, *this);
    // Gives -1 for an empty view, the value that stands for no row.
    cur_ = static_cast<int>(view_.size()) - 1;
    eof_ = true;
    bof_ = view_.empty();
    Fire(AfterScroll, *this);
}

// Moves by up to the given distance and returns the distance really covered, negative when going
// back. Once the end or start flag is set, a further move in that direction does nothing and fires
// no events.
int TDataSet::MoveBy(int distance) {
    CheckActive();
    CheckBrowseMode();
    if (distance == 0 || view_.empty()) {
        if (view_.empty()) {
            bof_ = eof_ = true;
        }
        return 0;
    }
    const int last = static_cast<int>(view_.size()) - 1;
    if ((distance > 0 && eof_) || (distance < 0 && bof_)) {
        return 0;
    }
    Fire(BeforeScroll, *this);
    const int target = cur_ + distance;
    const int clamped = std::clamp(target, 0, last);
    const int moved = clamped - cur_;
    cur_ = clamped;
    // Set only by stepping past the last row, not by reaching it, so a loop of Next until the end
    // still visits that row. With 5 rows and the cursor at index 3, a move of 3 aims at 6, lands
    // on 4, returns 1 and sets eof_.
    eof_ = target > last;
    bof_ = target < 0;
    Fire(AfterScroll, *this);
    return moved;
}

void TDataSet::Next() {
    MoveBy(1);
}

void TDataSet::Prior() {
    MoveBy(-1);
}

// Counts from 1 within the view. 0 stands for a closed dataset, an empty view or a record still
// being inserted.
int TDataSet::RecNo() const {
    if (!Active() || state_ == TDataSetState::dsInsert || view_.empty()) {
        return 0;
    }
    return cur_ + 1;
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBrowseMode();
    // Tested after CheckBrowseMode, since posting a pending edit can change the number of visible
    // rows. A number out of range is ignored.
    if (recNo < 1 || recNo > static_cast<int>(view_.size())) {
        return;
    }
    Fire(BeforeScroll, *this);
    cur_ = recNo - 1;
    bof_ = eof_ = false;
    Fire(AfterScroll, *this);
}

namespace {

// Compares a record with one wanted value per field; the caller must have checked that both lists
// have the same length. All fields have to match.
bool KeyMatches(const TDataSet& ds, const TRecord& rec, const std::vector<TField*>& fields,
                const std::vector<Variant>& values, unsigned options) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Variant v = ds.ValueOf(*fields[i], rec);
        const Variant& want = values[i];
        // An empty value matches only another empty value, whatever the options.
        if (v.IsNull() || want.IsNull()) {
            if (v.IsNull() != want.IsNull()) {
                return false;
            }
            continue;
        }
        if ((options & loPartialKey) && v.Kind() == VariantKind::String) {
            // Cuts the record's text to the length of the wanted text: wanting "Sm" turns "Smith"
            // into "Sm", which matches. Values that are not strings ignore this option and must be
            // equal.
            const std::string s = v.AsString().substr(0, want.AsString().size());
            if (CompareValues(Variant::Text(s), want, (options & loCaseInsensitive) != 0) != 0) {
                return false;
            }
            continue;
        }
        if ((options & loCaseInsensitive) && v.Kind() == VariantKind::String) {
            if (CompareValues(v, want, true) != 0) {
                return false;
            }
            continue;
        }
        if (!SameValue(v, want)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Searches the view from the top, so filtered-out records are not found and the first match in
// sort order wins. Without a match it returns false, and the search itself moves nothing and fires
// no scroll event.
bool TDataSet::Locate(const std::string& keyFields, const std::vector<Variant>& values, unsigned options) {
    CheckActive();
    CheckBrowseMode();
    std::vector<TField*> fields;
    for (const std::string& n : SplitFieldNames(keyFields)) {
        fields.push_back(&FieldByName(n));
    }
    if (fields.size() != values.size()) {
        RaiseError("Locate needs one value per key field");
    }
    for (std::size_t i = 0; i < view_.size(); ++i) {
        if (KeyMatches(*this, *view_[i], fields, values, options)) {
            Fire(BeforeScroll, *this);
            cur_ = static_cast<int>(i);
            bof_ = eof_ = false;
            Fire(AfterScroll, *this);
            return true;
        }
    }
    return false;
}

// Searches as Locate does but leaves the cursor, events and any pending edit alone. It reads
// stored records, so values not yet posted are not seen. A closed dataset or no match gives an
// empty value.
Variant TDataSet::Lookup(const std::string& keyFields, const std::vector<Variant>& values,
                         const std::string& resultField) const {
    if (!Active()) {
        return {};
    }
    std::vector<TField*> fields;
    for (const std::string& n : SplitFieldNames(keyFields)) {
        fields.push_back(&FieldByName(n));
    }
    if (fields.size() != values.size()) {
        RaiseError("Lookup needs one value per key field");
    }
    const TField& result = FieldByName(resultField);
    for (const TRecord* r : view_) {
        if (KeyMatches(*this, *r, fields, values, 0)) {
            return ValueOf(result, *r);
        }
    }
    return {};
}

// Ends a pending edit before the cursor moves or the view changes. A modified record is posted,
// and a failure there stops the caller; an unmodified one is cancelled, so an insert holding only
// its defaults leaves no record behind.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        if (modified_) {
            Post();
        } else {
            Cancel();
        }
    }
}

void TDataSet::CheckCanModify() const {
    if (ReadOnly) {
        RaiseError("Cannot modify a read-only dataset");
    }
}

// Copies the current record into the edit buffer; the record itself stays unchanged until Post.
// Calling it again during an edit keeps the buffer, and on an empty view it starts an insert.
void TDataSet::Edit() {
    CheckActive();
    CheckCanModify();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        return;
    }
    if (view_.empty()) {
        Insert();
        return;
    }
    Fire(BeforeEdit, *this);
    editBuffer_ = view_[static_cast<std::size_t>(cur_)]->values;
    modified_ = false;
    state_ = TDataSetState::dsEdit;
    Fire(AfterEdit, *this);
}

// Opens an empty buffer for a new record. Nothing enters records_ until Post, and cur_ is left
// alone so that Cancel returns to the same row.
void TDataSet::StartInsert(bool append) {
    CheckActive();
    CheckCanModify();
    CheckBrowseMode();
    Fire(BeforeInsert, *this);
    Fire(BeforeScroll, *this);
    // At the end (after Last) an insert appends, so the new record ends the natural order.
    insertBefore_ = (append || view_.empty() || eof_) ? nullptr : view_[static_cast<std::size_t>(cur_)];
    editBuffer_.assign(slotCount_, Variant());
    state_ = TDataSetState::dsInsert;
    modified_ = false;
    if (AutoCalcFields) {
        CalculateFields(editBuffer_);
    }
    try {
        // Runs in the insert state, because SetFieldValue accepts defaults only while editing or
        // inserting. If the handler throws, the insert is abandoned.
        Fire(OnNewRecord, *this);
    } catch (...) {
        state_ = TDataSetState::dsBrowse;
        editBuffer_.clear();
        modified_ = false;
        throw;
    }
    // Defaults from OnNewRecord alone do not make the new record modified.
    modified_ = false;
    Fire(AfterInsert, *this);
    Fire(AfterScroll, *this);
}

void TDataSet::Insert() {
    StartInsert(false);
}

void TDataSet::Append() {
    StartInsert(true);
}

// Checks the edit buffer and raises at the first gap. Read-only fields are exempt, since
// SetFieldValue would not let the user fill them.
void TDataSet::CheckRequiredFields() {
    for (auto& f : fields_) {
        if (f->Required && !f->ReadOnly && f->FieldKind() == TFieldKind::fkData &&
            editBuffer_[static_cast<std::size_t>(f->slot_)].IsNull()) {
            RaiseError("Field '" + f->DisplayName() + "' must have a value");
        }
    }
}

// Position in records_, which ignores filter and sort. A null or unknown record gives the size of
// the list, so Post inserts at the end when insertBefore_ is null.
std::size_t TDataSet::NaturalIndexOf(const TRecord* record) const {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].get() == record) {
            return i;
        }
    }
    return records_.size();
}

// Stores the edit buffer. BeforePost comes first, so its handler can still fill required fields.
// Up to and including InternalPost a throw leaves the dataset in its edit or insert state with the
// buffer intact, so the user can correct it and post again.
void TDataSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) {
        RaiseError("Dataset not in edit or insert mode");
    }
    Fire(BeforePost, *this);
    CheckRequiredFields();
    CalculateFields(editBuffer_);
    loadedRows_.reset(); // the records are no longer those the rows gave
    if (state_ == TDataSetState::dsInsert) {
        // InternalPost works on a copy, so changes it made before failing do not reach the edit
        // buffer.
        std::vector<Variant> buffer = editBuffer_;
        InternalPost(nullptr, buffer);
        auto rec = std::make_unique<TRecord>();
        rec->values = std::move(buffer);
        // Taken before the move below; the record keeps its address inside records_.
        TRecord* raw = rec.get();
        records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(NaturalIndexOf(insertBefore_)),
                        std::move(rec));
        insertBefore_ = nullptr;
        // The edit state ends before RecordPosted and RebuildView run, so field reads made from
        // them no longer go to the edit buffer.
        state_ = TDataSetState::dsBrowse;
        editBuffer_.clear();
        modified_ = false;
        RecordPosted(*raw, nullptr);
        RebuildView(raw);
    } else {
        TRecord* rec = view_[static_cast<std::size_t>(cur_)];
        std::vector<Variant> buffer = editBuffer_;
        InternalPost(rec, buffer);
        // The old values are handed to RecordPosted, which has no other way to see them once the
        // record is overwritten.
        std::vector<Variant> before = std::move(rec->values);
        rec->values = std::move(buffer);
        state_ = TDataSetState::dsBrowse;
        editBuffer_.clear();
        modified_ = false;
        RecordPosted(*rec, &before);
        // The new values may change the record's place in the sort order or hide it. The cursor
        // follows it if it is still visible and otherwise stays near its old index.
        RebuildView(rec);
    }
    DataChanged();
    Fire(AfterPost, *this);
}

// Does nothing outside an edit or insert. Stored records were not touched by the edit, so dropping
// the buffer is enough to undo it.
void TDataSet::Cancel() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) {
        return;
    }
    Fire(BeforeCancel, *this);
    const bool wasInsert = state_ == TDataSetState::dsInsert;
    state_ = TDataSetState::dsBrowse;
    editBuffer_.clear();
    modified_ = false;
    insertBefore_ = nullptr;
    if (wasInsert) {
        // An insert started at the end comes back to the last row with the end flag cleared,
        // unless there are no rows.
        eof_ = view_.empty();
    }
    Fire(AfterCancel, *this);
}

// During an insert this only cancels it, as there is no stored record yet. During an edit the
// changes are dropped first and then the stored record is deleted.
void TDataSet::Delete() {
    CheckActive();
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    CheckCanModify();
    if (view_.empty()) {
        RaiseError("Cannot perform this operation on an empty dataset");
    }
    if (state_ == TDataSetState::dsEdit) {
        Cancel();
    }
    Fire(BeforeDelete, *this);
    Fire(BeforeScroll, *this);
    TRecord* rec = view_[static_cast<std::size_t>(cur_)];
    InternalDelete(*rec);
    loadedRows_.reset();
    const std::size_t at = NaturalIndexOf(rec);
    // The record is taken out of records_ but kept alive until RecordRemoved receives it; by then
    // neither list refers to it.
    std::unique_ptr<TRecord> owned = std::move(records_[at]);
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(at));
    const int pos = cur_;
    // Taking out one row keeps the rest filtered and in order, so no rebuild is needed.
    view_.erase(view_.begin() + pos);
    RecordRemoved(std::move(owned), at);
    // The cursor lands on the row that followed, or on the new last row. Of 5 rows, deleting index
    // 1 leaves it at 1 and deleting index 4 moves it to 3.
    cur_ = view_.empty() ? -1 : std::min(pos, static_cast<int>(view_.size()) - 1);
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
    DataChanged();
    Fire(AfterDelete, *this);
    Fire(AfterScroll, *this);
}

// Applies a changed filter while keeping the current record if it is still visible. The pending
// edit is settled first, since a post rebuilds the view itself.
void TDataSet::RefilterView() {
    CheckBrowseMode();
    const TRecord* keep = CurrentRecord();
    try {
        RebuildView(keep);
    } catch (...) {
        // The failed attempt may have left the view partly filled. Switching the filter off and
        // rebuilding shows all records again before the error goes on to the caller.
        filtered_ = false;
        RebuildView(keep);
        throw;
    }
}

void TDataSet::SetFilter(const std::string& filter) {
    std::unique_ptr<TExpression> expr;
    if (!filter.empty()) {
        try {
            // Parsed before any member changes, so text that does not parse leaves the previous
            // filter in force. The error is raised again to carry the dataset's name.
            expr = std::make_unique<TExpression>(filter);
        } catch (const EDatabaseError& e) {
            RaiseError(e.Message());
        }
    }
    filterText_ = filter;
    // Null for an empty text, which leaves the choice of rows to OnFilterRecord alone.
    filterExpr_ = std::move(expr);
    filterBound_ = false;
    if (Active() && filtered_) {
        RefilterView();
        DataChanged();
    }
}

// On a closed dataset only the flag is kept, and the next load applies it.
void TDataSet::SetFiltered(bool filtered) {
    if (filtered == filtered_) {
        return;
    }
    filtered_ = filtered;
    if (!Active()) {
        return;
    }
    RefilterView();
    DataChanged();
    // Switching the filter on or off goes to the first row, whereas SetFilter stays on the current
    // record where it can.
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
}

} // namespace kv
