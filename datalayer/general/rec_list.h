// A list of memory blocks that owns them: blocks come from std::malloc and go back with std::free.
#pragma once

#include <vector>

namespace kv {

// Positions count from 0; a bad position raises EListError "List index out of bounds (<index>)".
class TRecList {
public:
    TRecList() = default;
    // Frees the blocks through TRecList::Clear.
    virtual ~TRecList();
    TRecList(const TRecList&) = delete;
    TRecList& operator=(const TRecList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    void* Items(int index) const;
    int IndexOf(const void* block) const;

    // The list takes the block over, also when Add or Insert fails (the block is then freed).
    int Add(void* block);
    void Insert(int index, void* block);
    // Removes and frees the block at index.
    void Delete(int index);
    // Removes the block at index; the caller frees it.
    void* Extract(int index);
    // Frees every block from index 0 upwards, then empties the list.
    virtual void Clear();

private:
    void CheckIndex(int index) const;

    std::vector<void*> items_;
};

} // namespace kv
