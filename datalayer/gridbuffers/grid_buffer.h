// The block of row records a table grid shows and edits: clearing rows column by column, empty
// tests, which rows are stored, and refilling for the current harvest year.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "datalayer/buffers/kv_buffer.h"
#include "datalayer/gridbuffers/grid_binding.h"

namespace kv {

// The program's log, for the grid buffers' trace lines; nothing by default.
std::function<void(const std::string& line)>& GridTrace();

class TKvGridBuffer : public TKvBuffer {
public:
    // The RAM table gets the first 9 characters of name.
    TKvGridBuffer(int32_t recSize, const std::string& name, uint16_t headerWord);

    // Row n (1-based), nullptr outside 1..count.
    void* RowRec(int32_t n);

    virtual void SetReloadPending(bool value);
    virtual bool ListsSortedAlphabetically();
    virtual bool ShowNormSymbols();
    // Every column to its cleared value; unknown letters are reported with KvError.
    virtual void ClearRec(void* rec);
    // A cleared row at atIndex (row 1 in an empty buffer); without a column list KvError.
    virtual void AddEmptyRec(int32_t atIndex);
    virtual bool IsEmpty(const void* rec);
    virtual bool IsEmpty(const void* rec, int fieldNo);
    // Row i is below the row count, or the last row and LastRowSaved.
    virtual bool IsSaved(int32_t i);
    virtual void Reload();
    virtual void Fill(int32_t year);
    virtual bool StoreRow(const void* row);
    virtual void RowStored(int32_t rowNo);
    virtual void DeleteRow(int32_t rowNo);
    virtual void FieldEditAllowed(int32_t rowNo, int colNo, const void* row, bool& allowed);
    virtual void DataList(int reason);
    // The grid finished editing row rowNo: an empty new last row is dropped, another is stored.
    virtual void EntityValue(const void* newData, const void* orgData, int32_t rowNo, bool& accept);
    virtual void GetDropDownData(void* data, int32_t rowNo, int idxNo, void* list);
    virtual void NewValue(const void* newData, const void* orgData, int32_t rowNo, int idxNo, bool& accept);

    std::string FullName;
    bool ReloadPending = false;
    bool Deleting = false;
    int32_t ReloadMark = 0; // set to -1 by Reload
    const IKvGridColumns* CurCGA = nullptr;
    IKvBoundGrid* BoundGrid = nullptr;
    IKvGridOwner* Owner = nullptr;
    bool LastRowSaved = false;

private:
    void Trace(const std::string& line) const;
};

// The variant the key figures make (268-byte rows named "ErstatListe"); it changes nothing.
class TKvErstat : public TKvGridBuffer {
public:
    TKvErstat() : TKvGridBuffer(268, "ErstatListe", 1) {}
};

} // namespace kv
