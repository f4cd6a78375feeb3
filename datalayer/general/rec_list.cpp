// A list of memory blocks that owns them.
#include "datalayer/general/rec_list.h"

#include <cstdlib>
#include <string>

#include "platform/platform_errors.h"

namespace kv {

namespace {

// The list holds raw malloc blocks and frees them itself, so each path that drops a block must
// either free it or hand it to the caller. Add and Insert own the block from the moment of the
// call, whatever the outcome. Delete is built on Extract, which checks the index before it changes
// anything.
[[noreturn]] void IndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

TRecList::~TRecList() {
    TRecList::Clear();
}

void TRecList::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        IndexError(index);
}

void* TRecList::Items(int index) const {
    CheckIndex(index);
    return items_[index];
}

int TRecList::IndexOf(const void* block) const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[i] == block)
            return i;
    }
    return -1;
}

int TRecList::Add(void* block) {
    try {
        // Growing the vector can throw, and the caller has already given the block up.
        items_.push_back(block);
    } catch (...) {
        std::free(block);
        throw;
    }
    return Count() - 1;
}

void TRecList::Insert(int index, void* block) {
    try {
        // Checked inside the try, so a bad index frees the block too.
        if (index < 0 || index > Count())
            IndexError(index);
        items_.insert(items_.begin() + index, block);
    } catch (...) {
        std::free(block);
        throw;
    }
}

void TRecList::Delete(int index) {
    std::free(Extract(index));
}

void* TRecList::Extract(int index) {
    CheckIndex(index);
    void* block = items_[index];
    items_.erase(items_.begin() + index);
    return block;
}

void TRecList::Clear() {
    for (void*& block : items_) {
        std::free(block);
        // No slot keeps the address of a freed block.
        block = nullptr;
    }
    items_.clear();
}

} // namespace kv
