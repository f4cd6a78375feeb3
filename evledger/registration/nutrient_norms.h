// The nutrient percentages of the norm rows a sales area offers (milk kinds, egg types), read
// for the period when the lines open, so that a shared norm dataset changing under the lines
// never changes their figures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/dataset/variant.h"

namespace kv {

class TNormTable;
struct TEvSession;

class TNutrientNorms {
public:
    // idField the norm's key ("f_mlk_id"), levelField its level, pctFields its percentages.
    TNutrientNorms(std::string idField, std::string levelField, std::vector<std::string> pctFields);

    // (Re)opens the norm table for the session's period and reads its rows.
    void Load(TNormTable& norm, const TEvSession& session);
    struct TRow {
        std::vector<Variant> pcts;
        Variant level;
    };
    // The row of a norm id valid in the period; null for none (a line then adds nothing).
    const TRow* Find(const Variant& id) const;

private:
    std::string idField_, levelField_;
    std::vector<std::string> pctFields_;
    std::map<int64_t, TRow> rows_;
};

} // namespace kv
