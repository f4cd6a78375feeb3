// The one hand resolver every provider of the program stores its client datasets through: one
// posted record per apply, written to exactly the source row of its key.
#pragma once

#include "platform/dataset/data_set.h"
#include "platform/dataset/variant.h"

namespace kv {

class TClientDataSet;
class TDataSetProvider;

// The body of every provider's BeforeUpdateRecord. Modify makes every non-key field of the
// source row equal the client's; insert stores every field with a value (a NULL key is given by
// the database and recorded in the delta, so it reaches the client's record); delete removes
// the row of the key. The row is found by its key alone; a record without a key value or a
// write that reaches no row raises with applied false, and no other row changes.
void ApplyUpdateRecord(TDataSetProvider& sender, TDataSet& sourceDS, TClientDataSet& deltaDS, bool& applied,
                       TUpdateKind updateKind);

// The body of every provider's OnUpdateData: narrows the source to the key of the record being
// applied (not while inserting). Errors are ignored; the resolver does not depend on it.
void FilterSourceOnKey(TDataSet& query, TClientDataSet& detail);

// Records value as the field's new value when the client did not change the field; otherwise
// value becomes the recorded new value.
void SetDeltaValue(TField& field, Variant& value);

} // namespace kv
