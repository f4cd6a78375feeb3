// Parameter lists.
#include "platform/dataset/params.h"

#include "platform/dataset/database_error.h"

namespace kv {

// Names are not checked for duplicates; FindParam returns the first match. The reference points
// into the vector, so a later CreateParam may invalidate it.
TParam& TParams::CreateParam(TFieldType type, const std::string& name) {
    items_.push_back(TParam{name, type, Variant()});
    return items_.back();
}

TParam* TParams::FindParam(const std::string& name) {
    for (TParam& p : items_) {
        if (SameName(p.Name, name)) {
            return &p;
        }
    }
    return nullptr;
}

const TParam* TParams::FindParam(const std::string& name) const {
    return const_cast<TParams*>(this)->FindParam(name);
}

TParam& TParams::ParamByName(const std::string& name) {
    TParam* p = FindParam(name);
    if (!p) {
        throw EDatabaseError("Parameter '" + name + "' not found");
    }
    return *p;
}

// Parameters that from does not have keep their values, and DataType is left alone even when the
// value is of another kind.
void TParams::AssignValues(const TParams& from) {
    for (TParam& p : items_) {
        if (const TParam* q = from.FindParam(p.Name)) {
            p.Value = q->Value;
        }
    }
}

} // namespace kv
