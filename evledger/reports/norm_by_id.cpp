// Norm rows by id.
#include "evledger/reports/norm_by_id.h"

#include "platform/dao/dao_query.h"

namespace kv {

std::optional<std::vector<Variant>> NormRowById(TDAODatabase& db, const std::string& sql, const Variant& id) {
    if (id.IsNull()) {
        return std::nullopt;
    }
    TDAOQuery q;
    q.SetDatabase(&db);
    q.SetSQL(sql);
    q.ParamByName("id").Value = id;
    q.Open();
    if (q.IsEmpty()) {
        return std::nullopt;
    }
    std::vector<Variant> row;
    // The values are gathered in a vector of their own, as q is gone on return.
    for (int i = 0; i < q.FieldCount(); ++i) {
        row.push_back(q.Fields(i).Value());
    }
    return row;
}

const std::optional<std::vector<Variant>>& TNormRowsById::Row(const Variant& id) {
    // The kind is part of the key, so a number 5 and a text "5" are kept apart. A NULL id is never
    // asked for its text.
    std::pair<int, std::string> key{static_cast<int>(id.Kind()), id.IsNull() ? std::string() : id.AsString()};
    if (const auto known = rows_.find(key); known != rows_.end()) {
        return known->second;
    }
    // A miss is stored too, so an id without a row is not queried again. Map nodes stay put, so
    // references handed out earlier survive later inserts.
    return rows_.emplace(std::move(key), NormRowById(db_, sql_, id)).first->second;
}

} // namespace kv
