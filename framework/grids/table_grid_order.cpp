/*
 * Works on lists of record numbers, one per display row, and asks the caller's callbacks for order
 * and keys. Grouping compares neighbouring rows only, so ExpandGroups first reduces its input with
 * CollapseGroups and then scans the block. The maps hold copies, so they answer for the list last
 * given to Rebuild.
 */
#include "framework/grids/table_grid_order.h"

#include <algorithm>
#include <cstddef>
#include <set>

namespace kv {
void StableSortRows(std::vector<int>& rows, const TKvRecordCompare& compare, bool ascending) {
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int s = compare(a, b);
        // Descending order reverses the test instead of the finished list, so equal rows keep
        // their order; both tests are strict, as std::stable_sort requires.
        return ascending ? s < 0 : s > 0;
    });
}

void SortGroupedRows(std::vector<int>& rows, const TKvGroupKey& key, const TKvRecordCompare& compare,
                     bool ascending) {
    std::vector<std::vector<int>> groups;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i == 0 || key(rows[i]) != key(rows[i - 1]))
            groups.emplace_back();
        groups.back().push_back(rows[i]);
    }
    std::vector<int> heads(groups.size());
    for (size_t g = 0; g < groups.size(); ++g)
        heads[g] = static_cast<int>(g);
    // Sorts indexes into groups, so whole runs move by their front rows: heads with values 9 and 4
    // give the order 1, 0 when ascending.
    StableSortRows(
        heads, [&](int a, int b) { return compare(groups[a].front(), groups[b].front()); }, ascending);
    rows.clear();
    for (int g : heads)
        rows.insert(rows.end(), groups[g].begin(), groups[g].end());
}

std::vector<int> CollapseGroups(const std::vector<int>& rows, const TKvGroupKey& key) {
    std::vector<int> heads;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || key(rows[i]) != key(rows[i - 1]))
            heads.push_back(rows[i]);
    return heads;
}

std::vector<int> ExpandGroups(const std::vector<int>& rows, int recordCount, const TKvGroupKey& key) {
    std::vector<int> expanded;
    std::set<int> done; // a key in two runs is still shown once per record
    for (int head : CollapseGroups(rows, key)) {
        const int wanted = key(head);
        if (!done.insert(wanted).second)
            continue;
        // The whole block is scanned, so records absent from rows appear too when their key
        // matches.
        for (int r = 0; r < recordCount; ++r)
            if (key(r) == wanted)
                expanded.push_back(r);
    }
    return expanded;
}

void TKvDisplayMaps::Rebuild(const std::vector<int>& rows, int recordCount) {
    rowToData_ = rows;
    dataToRow_.assign(static_cast<size_t>(recordCount), -1);
    // A record listed twice maps to its last row; numbers outside the block stay in rowToData_
    // only.
    for (size_t row = 0; row < rows.size(); ++row)
        if (rows[row] >= 0 && rows[row] < recordCount)
            dataToRow_[static_cast<size_t>(rows[row])] = static_cast<int>(row);
}

int TKvDisplayMaps::RowToData(int row) const {
    if (row < 0)
        return row;
    return row < static_cast<int>(rowToData_.size()) ? rowToData_[static_cast<size_t>(row)] : -1;
}

int TKvDisplayMaps::DataToRow(int data) const {
    if (data < 0 || data >= static_cast<int>(dataToRow_.size()))
        return -1;
    return dataToRow_[static_cast<size_t>(data)];
}

} // namespace kv
