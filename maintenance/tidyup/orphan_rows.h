// The family of the tidy-up's orphan steps: rows whose parent row is gone are reported and deleted.
#pragma once

#include <cstdint>

#include "datalayer/buffers/db_buffer.h"
#include "maintenance/tidyup/tidy_buffers.h"

namespace kv {

// Deletes the buffer's row in the database and then in memory, also when another program stored
// its key text with trailing blanks. A delete the database refuses or that changed no row raises
// EKvFatalErr, so that the run rolls back.
void DeleteTidyRow(TDBBuffer& buffer, int32_t index);
// Updates the row with rec's key likewise.
void UpdateTidyRow(TDBBuffer& buffer, const void* rec, int32_t index);

// Whether a row of parents matches.
template <class Parent, class Matches> bool AnyRow(TDBBuffer& parents, Matches matches) {
    for (int32_t i = 1; i <= parents.RecCount(); ++i)
        if (matches(RowOf<Parent>(parents, i)))
            return true;
    return false;
}

// Walks children from the last row to the first: a row that passes filter and that no row of
// parents matches is reported (before it goes), deleted and counted. Answers the count.
template <class Child, class Parent, class Filter, class Matches, class ReportRow>
int32_t DeleteOrphans(TDBBuffer& children, TDBBuffer& parents, Filter filter, Matches matches, ReportRow reportRow) {
    int32_t count = 0;
    for (int32_t i = children.RecCount(); i >= 1; --i) {
        const Child& child = RowOf<Child>(children, i);
        if (!filter(child) || AnyRow<Parent>(parents, [&](const Parent& parent) { return matches(child, parent); }))
            continue;
        reportRow(child);
        DeleteTidyRow(children, i);
        ++count;
    }
    return count;
}

} // namespace kv
