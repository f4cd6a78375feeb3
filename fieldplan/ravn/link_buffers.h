// The link tables that hand out RAVN ids: each maps a field-program key to an id or sequence
// number of its group (catchment, year, property and for some a field), creating the row on first
// use.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "datalayer/normbuffers/column_key.h"
#include "datalayer/normbuffers/dbb_gen_tables.h"

namespace kv {

// What a created row's id is formed from: catchment and year with the property's, the field's
// and its own sequence numbers.
enum class TLinkIdKind : uint8_t { Property, Sub, FieldBound, Sample };

struct TLinkShape {
    std::initializer_list<const char*> Group;
    const char* Item;
    const char* Running;
    const char* Result; // the column GetId answers
    TLinkIdKind Kind;
    const char* IdColumn;   // the column the id goes into
    int32_t Limit;          // the highest sequence number of a group; 0: none
    const char* ZeroColumn; // set to 0 in a created row, or nullptr
};

class TDBBLinkTable : public TDBBKONVTables {
public:
    TDBBLinkTable(ODBCTableNo table, const TLinkShape& shape);

    // rec carries the group and item columns. The result column of the row with rec's group and
    // item; else, with create, a new row with the group's next sequence number and its id. 0
    // when there is none and create is false; -2 when the group is full; -3 when the id would
    // not fit the id columns (neither writes a row). propertyNo and fieldNo are the property's
    // and the field's sequence numbers (ids mod 100).
    int32_t GetId(void* rec, int32_t propertyNo, bool create, int32_t fieldNo = 0);

private:
    int32_t Int(const void* rec, uint32_t offset) const;
    void SetInt(void* rec, uint32_t offset, int32_t value) const;

    TColumnKey group_;
    TColumnKey item_;
    uint32_t oplandNr_, hostAar_, running_, result_, id_, zero_;
    bool hasZero_;
    TLinkIdKind kind_;
    int32_t limit_;
    // The group of the last call (the NULL record at first) and the highest sequence number in it.
    std::vector<uint8_t> cachedGroup_;
    int32_t counter_ = 0;
};

class TDBBKonvTabEjendom : public TDBBLinkTable {
public:
    TDBBKonvTabEjendom();
};
class TDBBKonvTabMark : public TDBBLinkTable {
public:
    TDBBKonvTabMark();
};
class TDBBKonvTabUdbytte : public TDBBLinkTable {
public:
    TDBBKonvTabUdbytte();
};
class TDBBKonvTabGdnLager : public TDBBLinkTable {
public:
    TDBBKonvTabGdnLager();
};
class TDBBKonvTabHusDyrHold : public TDBBLinkTable {
public:
    TDBBKonvTabHusDyrHold();
};
class TDBBKonvTabGdnAftale : public TDBBLinkTable {
public:
    TDBBKonvTabGdnAftale();
};
class TDBBKonvTabGdnUdbringning : public TDBBLinkTable {
public:
    TDBBKonvTabGdnUdbringning();
};
class TDBBKonvTabJBProeve : public TDBBLinkTable {
public:
    TDBBKonvTabJBProeve();
};
class TDBBKonvTabBehandling : public TDBBLinkTable {
public:
    TDBBKonvTabBehandling();
};

} // namespace kv
