// The common base of the norm and property table buffers: record access by number, the search
// state, and the loading rule that decides where a table's rows come from.
#pragma once

#include <cstdint>
#include <string>

#include "datalayer/buffers/ex_db_buffer.h"
#include "datalayer/normbuffers/column_key.h"

namespace kv {

class TDBBAll : public TExDbBuffer {
public:
    enum class TConnection { ByLevel, None };

    // The connection is the one the registry's rule gives the table at the norm level current
    // now (or none); the name is the table's column prefix. Tables the program's schema
    // generation does not carry raise ERangeError.
    explicit TDBBAll(ODBCTableNo table, TConnection connection = TConnection::ByLevel);

    // Record n (1-based); EKvMissingData "¤0 %0:s har ingen post med nummer %1:d" outside 1..count.
    void* RecPtr(int32_t n);
    // WHERE <A>_NIVEAU = '<level>' AND <A>_KILDE = '<source of level>'.
    std::string NiveauWhere(char level) const;
    // WHERE <field> LIKE '_________<level><source>', and the source padded to 8 as a second
    // pattern when it is shorter.
    std::string NormRefWhere(const std::string& field, char level) const;

    void Load() override;
    void IndexChanged() override;
    int CompareRecs(const void* recA, const void* recB) override;
    bool InsertAt(const void* rec, int32_t index) override;
    bool Delete(int32_t index) override;
    virtual int32_t GetLastFound();
    // How the loading rule and the norm-file tools read rows by SQL; a table that adds to what it
    // read overrides it.
    virtual void ReadODBCRows(const std::string& where, int32_t delta) { ReadODBC(where, delta); }

    int32_t LastKey;
    int32_t LastIndex;
    int32_t LastFound;

protected:
    // The layout's column offset of prefix + "_" + suffix, -1 when absent.
    int32_t Col(const char* suffix) const;
    // The loading rule itself; Load empties the buffer again when it fails.
    void LoadRows();
    void ResetSearchState();
    // The first record in stored order whose key columns equal rec's: copied whole into rec,
    // index its number, false. None: true, index 0, rec unchanged.
    bool FindMatching(const TColumnKey& key, void* rec, int32_t& index);
};

// Closed norms: nothing of their own.
class TDBBFastNorm : public TDBBAll {
public:
    using TDBBAll::TDBBAll;
};

} // namespace kv
