// Building the change packet from a client's change log.
#include "platform/dataset/delta_data_set.h"

namespace kv {

// Turns a client's change log into rows plus a parallel list of per-change facts, then opens
// itself on the result. Row i and info_[i] come from the same log entry, and the columns, old
// values and assigned flags share the order in which fields were added, so one field index serves
// all of them. The accessors find the current change with EntryIndex and the column with SlotOf,
// and read there. Both lists must be complete before Open, since InternalOpen gives packet_ away.
TDeltaDataSet::TDeltaDataSet(const TClientDataSet& client) : TClientDataSet(client.Name + "Delta") {
    std::vector<const TField*> sources;
    for (int i = 0; i < client.FieldCount(); ++i) {
        const TField& f = client.Fields(i);
        if (f.FieldKind() != TFieldKind::fkData && f.FieldKind() != TFieldKind::fkInternalCalc) {
            continue;
        }
        TField& g = AddFieldOfType(f.DataType(), f.FieldName(), f.Size, f.FieldKind());
        g.ProviderFlags = f.ProviderFlags;
        g.DisplayLabel = f.DisplayLabel;
        packet_.defs.push_back(TFieldDef{f.FieldName(), f.DataType(), f.Size, false, f.ProviderFlags});
        sources.push_back(&f);
    }
    for (const ChangeEntry& e : client.log_) {
        const TRecord& now = e.kind == TUpdateKind::ukDelete ? *e.removed : *e.record;
        std::vector<Variant> row;
        Info info{e.kind, {}, {}};
        for (const TField* f : sources) {
            // The client's slot is used only to read the client's values; the packet numbers its
            // own columns, without the skipped fields.
            const std::size_t slot = static_cast<std::size_t>(f->slot_);
            const Variant current = now.values[slot];
            const Variant before = e.kind == TUpdateKind::ukInsert ? Variant() : e.original[slot];
            row.push_back(e.kind == TUpdateKind::ukDelete ? before : current);
            info.old.push_back(before);
            // A modify from 5 to 5 leaves the flag at 0 and one from 5 to 7 sets it. An insert
            // sets it even for a null value, a delete for no field.
            const bool changed = e.kind == TUpdateKind::ukInsert ||
                                 (e.kind == TUpdateKind::ukModify && !SameValue(current, before));
            info.assigned.push_back(changed ? 1 : 0);
        }
        packet_.rows.push_back(std::move(row));
        info_.push_back(std::move(info));
    }
    Open();
}

int TDeltaDataSet::EntryIndex() const {
    const TRecord* cur = CurrentRecord();
    // Without a filter or index the view is the log's order.
    const int at = RecNo() - 1;
    if (at >= 0 && static_cast<std::size_t>(at) < Records().size() && Records()[static_cast<std::size_t>(at)].get() == cur) {
        return at;
    }
    for (std::size_t i = 0; i < Records().size(); ++i) {
        if (Records()[i].get() == cur) {
            return static_cast<int>(i);
        }
    }
    RaiseError("No current change");
}

TUpdateKind TDeltaDataSet::UpdateKind() const { return info_[static_cast<std::size_t>(EntryIndex())].kind; }

int TDeltaDataSet::SlotOf(const TField& field) const {
    for (int i = 0; i < FieldCount(); ++i) {
        if (&Fields(i) == &field) {
            return i; // delta fields are all stored, so the field index is the slot
        }
    }
    RaiseError("Field '" + field.FieldName() + "' is not a field of the change packet");
}

Variant TDeltaDataSet::GetOldValue(const TField& field) const {
    return info_[static_cast<std::size_t>(EntryIndex())].old[static_cast<std::size_t>(SlotOf(field))];
}

std::optional<Variant> TDeltaDataSet::GetNewValue(const TField& field) const {
    const Info& info = info_[static_cast<std::size_t>(EntryIndex())];
    const std::size_t slot = static_cast<std::size_t>(SlotOf(field));
    // An empty optional means no new value was recorded, which differs from a recorded value that
    // is null.
    if (!info.assigned[slot]) {
        return std::nullopt;
    }
    return CurrentRecord()->values[slot];
}

void TDeltaDataSet::SetNewValueOf(const TField& field, const Variant& value) {
    Info& info = info_[static_cast<std::size_t>(EntryIndex())];
    const std::size_t slot = static_cast<std::size_t>(SlotOf(field));
    // From here on GetNewValue reports this value even if it equals the old one; the old value
    // stays as logged.
    info.assigned[slot] = 1;
    const_cast<TRecord*>(CurrentRecord())->values[slot] = field.Convert(value);
}

} // namespace kv
