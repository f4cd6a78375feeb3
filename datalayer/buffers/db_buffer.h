// A table buffer bound to one numbered database table: loads on first use, writes the database first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datalayer/buffers/connection_variable.h"
#include "datalayer/buffers/kv_buffer.h"
#include "datalayer/catalogue/catalogue.h"
#include "datalayer/odbc/odbc_layer.h"

namespace kv {

class ODBCSTMT;
class TODBCTransaction;

// Records have the catalogue's layout of the table in the layer's schema generation. Every write
// changes the database first; only when the database changed the row does memory change, the
// buffer take a new change stamp, the record's modified mark go on and the subscribers hear of
// it. A write that the database refuses, or a keyed update or delete that changed no row,
// answers false and leaves memory, marks, stamp and subscribers as they were.
//
// RecCount, Data, FindRec, SQLInsertAt and the modified scan load the rows on first use;
// First, Next, GetRecPtr, GetRec, PutRec and the other writes do not.
class TDBBuffer : public TKvBuffer {
public:
    // A table that the layer's generation does not carry has no record size: ERangeError.
    TDBBuffer(TConnVar connVar, ODBCTableNo tableNo, std::string_view name, uint16_t blockSize,
              TODBCLayer& layer, TRAMTableReg* registry = nullptr);

    void Resize(int32_t bytes) override;
    void Allocate(int32_t bytes) override;
    void Clear() override;
    void InitWithRec(const void* rec, int32_t capacity) override;
    int32_t RecCount() override;
    void* Data() override;
    bool AutoNotify() override;
    void ClearModified() override;

    int32_t TableRecSize(ODBCTableNo table) const { return catalogue_.RecordSize(table); }
    // Appends the rows of "select * from <table> " + where, allocating delta records first, and
    // marks the buffer loaded.
    void ReadODBC(const std::string& where, int32_t delta);
    void ReadBinFile(TBinFile& file);
    // The first use: an empty table here; descendants read their rows after calling it.
    virtual void Load();
    // The where text that selects the buffer's rows at a norm level; empty here.
    virtual std::string GetWhere(char level);
    // The records inserted or updated since the last notification, for subscribers: Index is
    // the record number, or MissingInt (rec untouched) when there is no further one.
    void FirstModified(void* rec, int32_t& index);
    void NextModified(void* rec, int32_t& index);
    // Called after SQLInsertAt and SQLDelete, whatever their outcome: record positions moved.
    virtual void IndexChanged();

    // ERangeError for an index outside 1..RecCount.
    void FindRec(void* rec, int32_t index);
    std::string GetTableName() const;

    bool SQLInsert(const void* rec);
    // index 1..Count+1.
    bool SQLInsertAt(const void* rec, int32_t index);
    // SQLDelete, SQLUpdate and SQLUpdateUnik change the one row of a record: on a table without
    // key, where their statement would change every row, they are refused before any SQL: shown
    // as an ODBC error, then raised as EKvFatalErr or answered false as the layer's switches say.
    // Each runs in a transaction (within the caller's, when one is open on the connection): one
    // that changed more than one row (rows sharing the key) is rolled back and fails the same way.
    bool SQLDelete(int32_t index);
    // Updates the row with rec's key.
    bool SQLUpdate(const void* rec, int32_t index);
    // Updates the row with the key of the stored record index, so the key itself may change.
    bool SQLUpdateUnik(const void* newRec, int32_t index);
    // Memory only; the caller has checked that index lies in 1..Count.
    void StoreRec(const void* rec, int32_t index);
    // Memory only, for an owner that moved a row in the database itself: the record leaves with
    // its modified mark (the structure counts as changed), or arrives at the end marked modified.
    // No stamp and no subscribers: the owner announces the move. An index outside 1..Count
    // changes nothing.
    void TakeOutRec(int32_t index);
    // The records marked leave memory together, each with its modified mark (the structure counts
    // as changed when any went), as TakeOutRec lets one go.
    int32_t DeleteRecs(const std::vector<bool>& marked) override;
    void AppendModifiedRec(const void* rec);
    // Marks the buffer loaded without reading (an owner that fills it itself).
    void ReleaseStatement() { loaded_ = true; }

    bool IsLoaded() const { return loaded_; }
    bool IsStructureChanged() const { return structureChanged_; }
    ODBCTableNo GetTableNo() const { return tableNo_; }
    TConnVar GetConnVar() const { return connVar_; }
    // The layer its statements go through, which counts the writes of its table.
    TODBCLayer& Layer() const { return layer_; }
    int32_t GetScanPos() const { return scanPos_; }
    // One mark per record the capacity holds; mark n-1 belongs to record n.
    const std::vector<bool>& ModifiedBits() const { return modified_; }

protected:
    const TCatalogueGeneration& Catalogue() const { return catalogue_; }
    const TTableLayout& Layout() const { return *layout_; }
    void EnsureLoaded() {
        if (!loaded_)
            Load();
    }

private:
    // The open connection of the connection variable, or EKvFatalErr with the operation's text.
    ODBCdbCl& Connection(const char* operation) const;
    // Raises the operation's "Could not access" text unless the statement was allocated.
    void CheckStatement(const ODBCSTMT& stmt, const char* operation) const;
    // Whether the keyed write changed exactly its one row, committed then. More than one (rows
    // sharing the key) is reported, raised or answered false, and rolled back with the guard.
    bool ChangedOneRow(const ODBCSTMT& stmt, TODBCTransaction& transaction, const char* operation) const;
    // True, after the report (or EKvFatalErr), when the table has no key to find one row by.
    bool RefuseKeyless(const char* operation) const;
    [[noreturn]] void RaiseFor(const char* operation, const char* what) const;
    std::vector<uint8_t> WorkCopy(const void* rec) const;
    // A new stamp and the clear hooks, then the subscribers unless updating or locked.
    void StampAndNotify();
    void ClearMarksFromCount();
    // Runs change and then IndexChanged, also when change raises.
    template <class Change> bool ChangingPositions(Change change) {
        bool done;
        try {
            done = change();
        } catch (...) {
            IndexChanged();
            throw;
        }
        IndexChanged();
        return done;
    }

    int32_t scanPos_ = 0;
    bool loaded_ = false;
    ODBCTableNo tableNo_;
    TConnVar connVar_;
    bool structureChanged_ = false;
    std::vector<bool> modified_;
    TODBCLayer& layer_;
    TCatalogueGeneration catalogue_;
    const TTableLayout* layout_;
};

} // namespace kv
