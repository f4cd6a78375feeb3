// Visitors over the table list: save a level's norm tables to a binary norm file, load them back,
// peek at one table's first record in such a file, empty buffers, delete a level's rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "datalayer/buffers/bin_file.h"
#include "datalayer/catalogue/odbc_table_no.h"
#include "datalayer/general/kv_object.h"
#include "datalayer/normbuffers/norm_file_index.h"
#include "datalayer/normbuffers/table_set.h"

namespace kv {

class DBTreat : public TObject {
public:
    // True stops the walk.
    virtual bool TreatTable(ODBCTableNo tableNo) = 0;
    // Every table number of the table list in ascending order, up to the first that answers
    // true; allDone only when none did.
    void TreatAll(bool& allDone);
};

// The tables reach their buffers through the registry (TableToDBBNiv); property tables are refused.
class TTableBinWriter : public DBTreat {
public:
    ~TTableBinWriter() override;
    // Creates (truncates) the file and writes each table of the set as the level's buffer loads
    // it by SQL.
    void Write(const TTableSet& tables, char level, const std::string& fileName);
    bool TreatTable(ODBCTableNo tableNo) override;

private:
    std::unique_ptr<TBinFile> file_;
    TTableSet tables_;
    char level_ = 'L';
};

class TTableBinReader : public DBTreat {
public:
    ~TTableBinReader() override;
    // Appends each table's block, found by its name, to its buffer; with an empty file name the
    // level's rows are read by SQL instead. Buffers are not cleared first. A file that lacks a
    // table of the set, holds it in another record size or is damaged is refused before anything
    // is read: EKvIOErr "¤0 Normfilen %0:s kan ikke læses: %1:s" with the reason.
    void Read(const TTableSet& tables, char level, const std::string& fileName);
    bool TreatTable(ODBCTableNo tableNo) override;
    bool HasFile() const { return hasFile_; }

private:
    std::unique_ptr<TBinFile> file_;
    TNormFileIndex index_;
    TTableSet tables_;
    char level_ = 'L';
    bool hasFile_ = false;
};

// Finds a table's block in a binary norm file by the block's name (the table's buffer name), not
// by its place: a file of another schema generation holds other tables before it.
class TTableBinCheck {
public:
    TTableBinCheck() = default;
    ~TTableBinCheck();
    TTableBinCheck(const TTableBinCheck&) = delete;
    TTableBinCheck& operator=(const TTableBinCheck&) = delete;

    // Whether the file could be opened; when so, walks its blocks for the first one named as
    // WantedTable (a table of the set) and, when that block holds records of at least bufSize
    // bytes, copies bufSize bytes of its first record into buffer (Found). A file that ends inside
    // the walk is its end, with Found false. The file stays open until the next Check or
    // destruction.
    bool Check(const TTableSet& tables, const std::string& fileName, void* buffer, int32_t bufSize);

    uint16_t WantedTable = 0;
    bool Found = false;
    // The position after the copied bytes; -1 when no copy was made or it came short.
    int64_t EndPos = -1;

private:
    void CloseFile();
    // The wanted block's record copied when it is the next block; false at the end of the walk.
    bool NextBlock(const std::string& wantedName, void* buffer, int32_t bufSize);

    int fd_ = -1;
};

class TDBBufClearer : public DBTreat {
public:
    void ClearTables(const TTableSet& tables);
    bool TreatTable(ODBCTableNo tableNo) override;

private:
    TTableSet tables_;
};

class TTableRecDeletor : public DBTreat {
public:
    // Only level V; deletes the level's rows of each table from the database, memory untouched.
    void Delete(const TTableSet& tables, char level);
    bool TreatTable(ODBCTableNo tableNo) override;

private:
    TTableSet tables_;
    char level_ = 'V';
};

} // namespace kv
