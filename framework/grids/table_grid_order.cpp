#include "framework/grids/table_grid_order.h"

#include <cstddef>
#include <set>

namespace kv {
namespace {

void SortPart(std::vector<int>& rows, const TKvRecordCompare& compare, bool ascending) {
    if (rows.size() < 2)
        return;
    const size_t middle = rows.size() / 2;
    const int pivot = rows[middle];
    std::vector<int> front, equal, back;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i == middle) {
            equal.push_back(pivot);
            continue;
        }
        const int s = compare(rows[i], pivot);
        if (s == 0)
            equal.push_back(rows[i]);
        else if ((s < 0) == ascending)
            front.push_back(rows[i]);
        else
            back.push_back(rows[i]);
    }
    SortPart(front, compare, ascending);
    SortPart(back, compare, ascending);
    rows = std::move(front);
    rows.insert(rows.end(), equal.begin(), equal.end());
    rows.insert(rows.end(), back.begin(), back.end());
}

} // namespace

void StableSortRows(std::vector<int>& rows, const TKvRecordCompare& compare, bool ascending) {
    SortPart(rows, compare, ascending);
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
        for (int r = 0; r < recordCount; ++r)
            if (key(r) == wanted)
                expanded.push_back(r);
    }
    return expanded;
}

void TKvDisplayMaps::Rebuild(const std::vector<int>& rows, int recordCount) {
    rowToData_ = rows;
    dataToRow_.assign(static_cast<size_t>(recordCount), -1);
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
