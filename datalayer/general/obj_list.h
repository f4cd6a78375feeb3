// A list of objects that owns them: clearing or destroying the list frees every object.
#pragma once

#include <memory>
#include <vector>

#include "datalayer/general/kv_object.h"

namespace kv {

// Positions count from 0; a bad position raises EListError "List index out of bounds (<index>)".
class TObjList {
public:
    TObjList() = default;
    // Frees the objects through TObjList::Clear; a subclass that overrides Clear calls its own
    // Clear in its destructor.
    virtual ~TObjList();
    TObjList(const TObjList&) = delete;
    TObjList& operator=(const TObjList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    TObject* Items(int index) const;
    int IndexOf(const TObject* object) const;

    int Add(std::unique_ptr<TObject> object);
    void Insert(int index, std::unique_ptr<TObject> object);
    // Removes and frees the object at index.
    void Delete(int index);
    // Removes the object at index and hands it to the caller.
    std::unique_ptr<TObject> Extract(int index);
    // Frees every object from index 0 upwards, then empties the list.
    virtual void Clear();

private:
    void CheckIndex(int index) const;

    std::vector<std::unique_ptr<TObject>> items_;
};

} // namespace kv
