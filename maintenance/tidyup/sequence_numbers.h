// Renumbering the sequence numbers of rows within their parent row: 1, 2, 3 … without gaps or twins.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "datalayer/general/missing_values.h"
#include "maintenance/tidyup/tidy_pace.h"
#include "maintenance/tidyup/tidy_table.h"

namespace kv {

// The rows are grouped by their parent column; within a group they are ordered by sequence
// number and then by id (a missing number last), and a row's new number is its place in that
// order. Each row whose number changes gets it in its column sequenceColumn in the database.
// Answers how many changed.
template <class Rec>
int32_t RenumberSequence(TTidyTable& rows, TTidyPace& pace, int32_t Rec::*parent, int32_t Rec::*id,
                         int32_t Rec::*sequence, const char* sequenceColumn) {
    struct Entry {
        int32_t sequence;
        int32_t id;
    };
    const auto before = [](const Entry& a, const Entry& b) {
        const int bySequence = CompareInt(a.sequence, b.sequence);
        return bySequence != 0 ? bySequence < 0 : CompareInt(a.id, b.id) < 0;
    };
    const auto parentBefore = [](int32_t a, int32_t b) { return CompareInt(a, b) < 0; };
    std::map<int32_t, std::vector<Entry>, decltype(parentBefore)> groups(parentBefore);
    for (int32_t i = 1; i <= rows.Count(); ++i) {
        pace.Tick();
        const Rec& rec = rows.Row<Rec>(i);
        groups[rec.*parent].push_back({rec.*sequence, rec.*id});
    }
    for (auto& [key, entries] : groups)
        std::sort(entries.begin(), entries.end(), before);

    int32_t count = 0;
    for (int32_t i = 1; i <= rows.Count(); ++i) {
        pace.Tick();
        const Rec& rec = rows.Row<Rec>(i);
        const std::vector<Entry>& entries = groups.at(rec.*parent);
        const auto place = std::lower_bound(entries.begin(), entries.end(), Entry{rec.*sequence, rec.*id}, before);
        const auto number = static_cast<int32_t>(place - entries.begin()) + 1;
        if (number == rec.*sequence)
            continue;
        rows.SetInteger(i, sequenceColumn, number);
        ++count;
    }
    return count;
}

} // namespace kv
