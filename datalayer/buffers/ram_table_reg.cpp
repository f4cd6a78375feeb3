// The list of live in-memory tables; a table and the registry always agree on membership.
#include "datalayer/buffers/ram_table_reg.h"

#include <algorithm>

#include "datalayer/buffers/ram_table.h"

namespace kv {

TRAMTableReg::~TRAMTableReg() {
    for (TRAMTable* table : tables_)
        table->registry_ = nullptr;
}

void TRAMTableReg::Add(TRAMTable* table) {
    if (table == nullptr || table->registry_ == this)
        return;
    if (table->registry_ != nullptr)
        table->registry_->Remove(table);
    tables_.push_back(table);
    table->registry_ = this;
}

void TRAMTableReg::Remove(TRAMTable* table) {
    const auto it = std::find(tables_.begin(), tables_.end(), table);
    if (it == tables_.end())
        return;
    tables_.erase(it);
    table->registry_ = nullptr;
}

bool TRAMTableReg::Contains(const TRAMTable* table) const {
    return std::find(tables_.begin(), tables_.end(), table) != tables_.end();
}

} // namespace kv
