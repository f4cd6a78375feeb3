// Fetching records for a client and applying its change packet.
#include "platform/dataset/data_set_provider.h"

#include "platform/dataset/delta_data_set.h"

namespace kv {

// Serves a client from a source dataset in two directions. GetRecords hands its parameters to the
// source and returns the rows as a packet, shared where the source allows it and copied otherwise.
// ApplyUpdates walks a delta inside one source transaction, leaves each change to the
// BeforeUpdateRecord handler, and commits or not by the error count.
TDataSet& TDataSetProvider::Source() const {
    if (!DataSet) {
        throw EDatabaseError(Name + ": Missing DataSet property");
    }
    return *DataSet;
}

TDataPacket TDataSetProvider::GetRecords(const TParams& params) {
    TDataSet& source = Source();
    TParams* own = source.PSGetParams();
    if (own) {
        own->AssignValues(params);
    }
    const bool wasOpen = source.Active();
    TDataPacket packet;
    if (!wasOpen && source.RowsAsProvided(packet)) {
        return packet;
    }
    // Stays open afterwards, since wasOpen still holds at the end; only a source opened here is
    // closed again.
    if (wasOpen && own && own->Count() > 0) {
        source.Close(); // run again with the parameters just given
    }
    source.Open();
    for (int i = 0; i < source.FieldCount(); ++i) {
        const TField& f = source.Fields(i);
        if (f.FieldKind() == TFieldKind::fkData) {
            packet.defs.push_back(TFieldDef{f.FieldName(), f.DataType(), f.Size, f.Required, f.ProviderFlags});
        }
    }
    for (const TRecord* r : source.ViewRecords()) {
        std::vector<Variant> row;
        row.reserve(packet.defs.size());
        // Same field order and fkData test as for the defs, so value i of a row belongs to def i.
        for (int i = 0; i < source.FieldCount(); ++i) {
            const TField& f = source.Fields(i);
            if (f.FieldKind() == TFieldKind::fkData) {
                row.push_back(source.ValueOf(f, *r));
            }
        }
        packet.rows.push_back(std::move(row));
    }
    if (!wasOpen) {
        source.Close();
    }
    return packet;
}

TDataSetProvider::ApplyResult TDataSetProvider::ApplyUpdates(TDeltaDataSet& delta, int maxErrors) {
    TDataSet& source = Source();
    ApplyResult result;
    result.errors.resize(static_cast<std::size_t>(delta.RecordCount()));
    source.PSStartTransaction();
    try {
        if (OnUpdateData) {
            OnUpdateData(*this, delta);
        }
        // OnUpdateData may have moved the cursor, and i must start level with the first change.
        delta.First();
        for (std::size_t i = 0; !delta.Eof(); ++i, delta.Next()) {
            bool applied = false;
            try {
                if (!BeforeUpdateRecord) {
                    throw EUpdateError(Name + ": no resolver for the change");
                }
                BeforeUpdateRecord(*this, source, delta, delta.UpdateKind(), applied);
                if (!applied) {
                    throw EUpdateError(Name + ": the change was not applied");
                }
            } catch (const std::exception& e) {
                result.errors[i] = e.what();
                ++result.errorCount;
                // With maxErrors 0 the first failure ends the loop; with 2 the third does; a
                // negative limit tries every change.
                if (maxErrors >= 0 && result.errorCount > maxErrors) {
                    break;
                }
            }
        }
    } catch (...) {
        // Reached by errors outside a single change, such as one from OnUpdateData; the caller
        // then gets the exception, not a result.
        source.PSEndTransaction(false);
        throw;
    }
    result.committed = maxErrors < 0 || result.errorCount <= maxErrors;
    source.PSEndTransaction(result.committed);
    return result;
}

} // namespace kv
