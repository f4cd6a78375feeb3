// Property data: at level E the rows of the current property, at L and V nothing.
#pragma once

#include <memory>

#include "datalayer/normbuffers/dbb_all.h"

namespace kv {

class TDBBEjdData : public TDBBAll {
public:
    using TDBBAll::TDBBAll;
    void Load() override;
    // <A>_EJENDOM_ID = '<property source>'.
    virtual std::string EjdWhere();
};

// A property-data table whose Find compares the named columns (the catalogue's key without any).
class TDBBEjdDataTable : public TDBBEjdData {
public:
    TDBBEjdDataTable(ODBCTableNo table, std::initializer_list<const char*> findKey = {});
    bool Find(void* rec, int32_t& index) override;

private:
    std::unique_ptr<TColumnKey> key_;
};

} // namespace kv
