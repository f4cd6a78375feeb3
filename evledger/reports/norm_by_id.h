// One norm row read by its id, whatever period it is valid in: the sections name what the
// registration chose even when the norm has since expired.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dataset/variant.h"

namespace kv {

class TDAODatabase;

// The first row of sql (one parameter :id, bound) as its column values; none for a NULL id or
// when no row has it.
std::optional<std::vector<Variant>> NormRowById(TDAODatabase& db, const std::string& sql, const Variant& id);

} // namespace kv
