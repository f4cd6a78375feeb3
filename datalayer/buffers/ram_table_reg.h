// The list of live in-memory tables, owned by whoever starts the data layer and passed to the tables.
#pragma once

#include <vector>

#include "datalayer/general/kv_object.h"

namespace kv {

class TRAMTable;

class TRAMTableReg : public TObject {
public:
    TRAMTableReg() = default;
    // Tables that outlive the registry are let go of, so that their own destruction stays safe.
    ~TRAMTableReg() override;
    TRAMTableReg(const TRAMTableReg&) = delete;
    TRAMTableReg& operator=(const TRAMTableReg&) = delete;

    void Add(TRAMTable* table);
    void Remove(TRAMTable* table);
    int Count() const { return static_cast<int>(tables_.size()); }
    bool Contains(const TRAMTable* table) const;

private:
    std::vector<TRAMTable*> tables_;
};

} // namespace kv
