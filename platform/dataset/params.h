// Named parameters of queries and client datasets (":par_per_id"), matched without regard to case.
#pragma once

#include <string>
#include <vector>

#include "platform/dataset/field.h"
#include "platform/dataset/variant.h"

namespace kv {

struct TParam {
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    Variant Value;

    bool IsNull() const { return Value.IsNull(); }
    void Clear() { Value = Variant(); }
    void SetAsInteger(int64_t v) { Value = Variant::Int(v); }
    void SetAsFloat(double v) { Value = Variant::Float(v); }
    void SetAsString(const std::string& v) { Value = Variant::Text(v); }
    void SetAsDateTime(TDateTime v) { Value = Variant::Date(v); }
    void SetAsBoolean(bool v) { Value = Variant::Bool(v); }
    std::string AsString() const { return Value.AsString(); }
};

class TParams {
public:
    TParam& CreateParam(TFieldType type, const std::string& name);
    TParam* FindParam(const std::string& name);
    const TParam* FindParam(const std::string& name) const;
    // Raises EDatabaseError "Parameter '<name>' not found".
    TParam& ParamByName(const std::string& name);
    int Count() const { return static_cast<int>(items_.size()); }
    TParam& Items(int index) { return items_.at(static_cast<std::size_t>(index)); }
    const TParam& Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    void Clear() { items_.clear(); }
    // Takes the values of the parameters of the same name.
    void AssignValues(const TParams& from);

private:
    std::vector<TParam> items_;
};

} // namespace kv
