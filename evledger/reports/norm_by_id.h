// One norm row read by its id, whatever period it is valid in: the sections name what the
// registration chose even when the norm has since expired.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dataset/variant.h"

namespace kv {

class TDAODatabase;

// The first row of sql (one parameter :id, bound) as its column values; none for a NULL id or
// when no row has it.
std::optional<std::vector<Variant>> NormRowById(TDAODatabase& db, const std::string& sql, const Variant& id);

// NormRowById of one text, each id read once for the life of the object: a section's lines ask
// for the same few norms again and again while it lays them out.
class TNormRowsById {
public:
    TNormRowsById(TDAODatabase& db, std::string sql) : db_(db), sql_(std::move(sql)) {}
    const std::optional<std::vector<Variant>>& Row(const Variant& id);

private:
    TDAODatabase& db_;
    std::string sql_;
    std::map<std::pair<int, std::string>, std::optional<std::vector<Variant>>> rows_;
};

} // namespace kv
