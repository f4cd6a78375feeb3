// The column model of the suite's grids.
#include "framework/grids/grid_column.h"

#include "datalayer/general/kv_exceptions.h"

namespace kv {

TKvGridColumn& TKvGridColumnArray::GetItem(int index) {
    if (index < 1)
        throw EKvFatalErr("TKvGridColumnArray.GetItem, index<1");
    // The columns sit behind unique_ptr, so when the vector grows only the pointers move and a
    // reference handed out earlier stays valid until Clear.
    while (Count() < index)
        columns_.push_back(std::make_unique<TKvGridColumn>());
    return *columns_[static_cast<std::size_t>(index - 1)];
}

std::unique_ptr<TKvGridColumnArray> TKvGridColumnArray::Copy() const {
    auto copy = std::make_unique<TKvGridColumnArray>();
    // Asking for Count() + 1 appends exactly one column per round.
    for (const auto& column : columns_)
        copy->GetItem(copy->Count() + 1).Assign(*column);
    // Only the pointer is copied, so both lists share what it points to.
    copy->Data = Data;
    return copy;
}

} // namespace kv
