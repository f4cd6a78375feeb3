// The family of the tidy-up's orphan steps: rows whose parent row is gone are reported and deleted.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "maintenance/tidyup/tidy_pace.h"
#include "maintenance/tidyup/tidy_table.h"

namespace kv {

// What a child row is matched with its parent by: an id and a harvest year, or an id alone.
using TMatchKey = uint64_t;
constexpr TMatchKey MatchKey(int32_t id, int32_t year = 0) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32) | static_cast<uint32_t>(year);
}
using TMatchKeys = std::unordered_set<TMatchKey>;

// The keys of the rows of parents that are not deleted: a parent is looked up once per child,
// however many parents there are.
template <class Parent, class ParentKey>
TMatchKeys KeysOf(TTidyTable& parents, ParentKey parentKey, TTidyPace& pace) {
    TMatchKeys keys;
    keys.reserve(static_cast<size_t>(parents.Count()));
    for (int32_t i = 1; i <= parents.Count(); ++i) {
        pace.Tick();
        if (!parents.Deleted(i))
            keys.insert(parentKey(parents.Row<Parent>(i)));
    }
    return keys;
}

// Walks children from the last row to the first: a row that passes filter and whose key no row of
// parents has is reported (before it goes), deleted and counted. Answers the count.
template <class Child, class Parent, class Filter, class ChildKey, class ParentKey, class ReportRow>
int32_t DeleteOrphans(TTidyTable& children, TTidyTable& parents, TTidyPace& pace, Filter filter,
                      ChildKey childKey, ParentKey parentKey, ReportRow reportRow) {
    const TMatchKeys keys = KeysOf<Parent>(parents, parentKey, pace);
    int32_t count = 0;
    for (int32_t i = children.Count(); i >= 1; --i) {
        pace.Tick();
        if (children.Deleted(i))
            continue;
        const Child& child = children.Row<Child>(i);
        if (!filter(child) || keys.contains(childKey(child)))
            continue;
        reportRow(child);
        children.Delete(i);
        ++count;
    }
    return count;
}

} // namespace kv
