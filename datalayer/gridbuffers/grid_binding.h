// What a grid-bound record buffer needs of its table grid, the grid's column list and the grid
// form that owns both: the small interface the framework's table grid and grid forms implement.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

// A column's value offsets and type letters in a row: the edit value (the cell editor's) and the
// base value (the one shown). Letters: ' ' (read-only), B, C, P, L, I, N, U, R, D, T, S.
struct TGridColumnDef {
    std::string Name;
    char EditType = ' ';
    int32_t EditOffset = 0;
    char BaseType = ' ';
    int32_t BaseOffset = 0;
};

// The grid's column list (1-based).
class IKvGridColumns {
public:
    virtual ~IKvGridColumns() = default;
    virtual int Count() const = 0;
    virtual const TGridColumnDef& Column(int no) const = 0;
};

// The bound table grid.
class IKvBoundGrid {
public:
    virtual ~IKvBoundGrid() = default;
    virtual int32_t CurrentRow() const = 0;
    virtual int32_t CurrentColumnId() const = 0;
    virtual int32_t RowCount() const = 0;
    virtual void SetCurrentRow(int32_t row) = 0;
    virtual void SetCurrentColumn(int32_t columnId) = 0;
    virtual bool Started() const = 0;
    virtual void Start() = 0;
    // The record at row was removed from the data.
    virtual void RecordDeleted(int32_t row) = 0;
    virtual bool ShowNormSymbols() const = 0;
};

// The grid form that owns the buffer.
class IKvGridOwner {
public:
    virtual ~IKvGridOwner() = default;
    virtual bool ListsSortedAlphabetically() const = 0;
    // A work-block form recalculates its key figures after a fill and a stored row.
    virtual bool IsWorkBlockForm() const = 0;
    virtual void RecalculateKeyFigures() = 0;
    // The main form's current harvest year.
    virtual int32_t CurrentHarvestYear() const = 0;
};

} // namespace kv
