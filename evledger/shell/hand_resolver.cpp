// The hand resolver.
#include "evledger/shell/hand_resolver.h"

#include "platform/dataset/client_data_set.h"
#include "platform/dataset/data_set_provider.h"

namespace kv {

namespace {

// Looks at stored fields marked as key and returns the first, or null without one. With a key of
// several fields, rows are therefore found by the first alone.
const TField* FirstKeyField(const TDataSet& ds) {
    for (int i = 0; i < ds.FieldCount(); ++i) {
        if (ds.Fields(i).FieldKind() == TFieldKind::fkData && (ds.Fields(i).ProviderFlags & pfInKey)) {
            return &ds.Fields(i);
        }
    }
    return nullptr;
}

// Puts the source on the row of the delta's key, with no filter in the way.
const TField& LocateKeyRow(TDataSet& source, TClientDataSet& delta) {
    const TField* key = FirstKeyField(source);
    if (!key) {
        throw EUpdateError(source.Name + " har intet nøglefelt, så posten kan ikke findes");
    }
    // The old value is used because it is the one the stored row still has if the client changed
    // the key. A key field absent from the delta counts as null and is refused below.
    const TField* deltaKey = delta.FindField(key->FieldName());
    const Variant value = deltaKey ? deltaKey->OldValue() : Variant();
    if (value.IsNull()) {
        throw EUpdateError("Posten har ingen værdi i nøglefeltet " + key->FieldName());
    }
    source.SetFiltered(false);
    if (!source.Locate(key->FieldName(), {value})) {
        throw EUpdateError("Posten med " + key->FieldName() + " = " + value.AsString() + " findes ikke i " +
                           source.Name);
    }
    return *key;
}

// Writes the delta's differing values to the stored row. Key fields are left alone, and source
// fields the delta lacks are skipped.
void Modify(TDataSet& source, TClientDataSet& delta) {
    if (source.State() != TDataSetState::dsBrowse) {
        source.Cancel();
    }
    LocateKeyRow(source, delta);
    source.Edit();
    for (int i = 0; i < source.FieldCount(); ++i) {
        TField& sf = source.Fields(i);
        if (sf.FieldKind() != TFieldKind::fkData || (sf.ProviderFlags & pfInKey)) {
            continue;
        }
        TField* df = delta.FindField(sf.FieldName());
        if (!df) {
            continue;
        }
        Variant v = df->Value();
        // SetDeltaValue may replace v, so the write comes after it. With 5 stored and 7 in the
        // delta, and no new value recorded, 7 is recorded and written; had 8 been recorded, 8
        // would be written.
        if (!SameValue(v, sf.Value())) {
            SetDeltaValue(*df, v);
            sf.SetValue(v);
        }
    }
    source.Post();
}

void Insert(TDataSet& source, TClientDataSet& delta) {
    source.Insert();
    for (int i = 0; i < delta.FieldCount(); ++i) {
        TField& df = delta.Fields(i);
        // Nulls are not assigned, so a key left empty can be filled in by the database.
        if (df.FieldKind() == TFieldKind::fkInternalCalc || df.IsNull()) {
            continue;
        }
        try {
            TField* sf = source.FindField(df.FieldName());
            if (!sf) {
                // Caught just below, so a missing field and a failed assignment both cancel the
                // insert and name the field.
                throw EDatabaseError("Field '" + df.FieldName() + "' not found");
            }
            sf->SetValue(df.Value());
        } catch (const std::exception& e) {
            source.Cancel();
            throw EUpdateError("Felt: " + df.FieldName() + " mangler i " + source.Name + "\r\nFEJL: " + e.what());
        }
    }
    source.Post();
    // A key the database gave goes back to the client through the delta.
    for (int i = 0; i < source.FieldCount(); ++i) {
        const TField& sf = source.Fields(i);
        if (!(sf.ProviderFlags & pfInKey)) {
            continue;
        }
        // A key the client supplied itself is kept.
        if (TField* df = delta.FindField(sf.FieldName()); df && df->IsNull()) {
            df->SetNewValue(sf.Value());
        }
    }
}

void Delete(TDataSet& source, TClientDataSet& delta) {
    try {
        if (source.State() != TDataSetState::dsBrowse) {
            source.Cancel();
        }
        // Inside the try, so a row that cannot be found also gets the delete message in front of
        // its own.
        LocateKeyRow(source, delta);
        source.Delete();
    } catch (const std::exception& e) {
        throw EUpdateError(std::string("Der opstod en fejl ved delete af record!\r\nFEJL: ") + e.what());
    }
}

} // namespace

// Value goes both in and out: a new value already recorded in the field overwrites it, otherwise
// it becomes the recorded one.
void SetDeltaValue(TField& field, Variant& value) {
    if (const std::optional<Variant> recorded = field.NewValue()) {
        value = *recorded;
    } else {
        field.SetNewValue(value);
    }
}

void ApplyUpdateRecord(TDataSetProvider&, TDataSet& sourceDS, TClientDataSet& deltaDS, bool& applied,
                       TUpdateKind updateKind) {
    applied = true;
    try {
        // A source opened here stays open for later records.
        if (!sourceDS.Active()) {
            sourceDS.Open();
        }
        switch (updateKind) {
        case TUpdateKind::ukModify:
            Modify(sourceDS, deltaDS);
            break;
        case TUpdateKind::ukInsert:
            Insert(sourceDS, deltaDS);
            break;
        case TUpdateKind::ukDelete:
            Delete(sourceDS, deltaDS);
            break;
        }
    } catch (...) {
        // On failure the flag is taken back, a half-done edit is cancelled and the filter removed
        // before the error goes on, so the next record meets a source in browse state.
        applied = false;
        if (sourceDS.Active() && sourceDS.State() != TDataSetState::dsBrowse) {
            sourceDS.Cancel();
        }
        sourceDS.SetFiltered(false);
        sourceDS.SetFilter({});
        throw;
    }
    if (sourceDS.Filtered()) {
        sourceDS.SetFiltered(false);
    }
    sourceDS.SetFilter({});
}

void FilterSourceOnKey(TDataSet& query, TClientDataSet& detail) {
    // A row still being inserted has no stored counterpart to narrow the query to.
    if (detail.State() == TDataSetState::dsInsert) {
        return;
    }
    try {
        const TField* key = FirstKeyField(query);
        if (!key) {
            return;
        }
        query.SetFiltered(false);
        // With key value 12 the filter reads the key's name followed by " = 12". It lasts until
        // ApplyUpdateRecord clears it.
        query.SetFilter(key->FieldName() + " = " + detail.FieldByName(key->FieldName()).AsString());
        query.SetFiltered(true);
    } catch (const std::exception&) {
        // The resolver finds the row by its key; a filter that cannot be set changes nothing.
    }
}

} // namespace kv
