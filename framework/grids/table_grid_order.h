// The table grid's display list (one record number per display row): the stable sort, the
// groups of equal adjacent keys, and the two maps between display rows and records.
#pragma once

#include <functional>
#include <vector>

namespace kv {

// Sign of (a - b) for two record numbers.
using TKvRecordCompare = std::function<int(int a, int b)>;
using TKvGroupKey = std::function<int(int record)>;

// A stable sort (n log n comparisons); equal records keep their order.
void StableSortRows(std::vector<int>& rows, const TKvRecordCompare& compare, bool ascending);

// With groups the heads of the runs of equal keys are sorted and every group follows its head
// with its rows in their previous order.
void SortGroupedRows(std::vector<int>& rows, const TKvGroupKey& key, const TKvRecordCompare& compare,
                     bool ascending);

// The first row of every run of equal adjacent keys.
std::vector<int> CollapseGroups(const std::vector<int>& rows, const TKvGroupKey& key);
// Every run replaced by all records of the block (0 to recordCount - 1) with its key, in block
// order.
std::vector<int> ExpandGroups(const std::vector<int>& rows, int recordCount, const TKvGroupKey& key);

// Display row to record and back, rebuilt whenever the display list changes.
class TKvDisplayMaps {
public:
    void Rebuild(const std::vector<int>& rows, int recordCount);
    // -1 beyond the last row; a negative row is returned as it is.
    int RowToData(int row) const;
    // -1 for a record not shown.
    int DataToRow(int data) const;

private:
    std::vector<int> rowToData_;
    std::vector<int> dataToRow_;
};

} // namespace kv
