// A list of objects that owns them.
#include "datalayer/general/obj_list.h"

#include <string>

#include "platform/platform_errors.h"

namespace kv {

namespace {

// The list keeps each object in a unique_ptr, so an object is freed when its slot is reset or
// erased, unless Extract has moved it out first. Access and removal pass through CheckIndex, which
// raises before anything changes.
[[noreturn]] void IndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

TObjList::~TObjList() {
    TObjList::Clear();
}

void TObjList::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        IndexError(index);
}

TObject* TObjList::Items(int index) const {
    CheckIndex(index);
    // The pointer is only lent: it dangles once the object is deleted or the list cleared.
    return items_[index].get();
}

int TObjList::IndexOf(const TObject* object) const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[i].get() == object)
            return i;
    }
    return -1;
}

int TObjList::Add(std::unique_ptr<TObject> object) {
    items_.push_back(std::move(object));
    return Count() - 1;
}

void TObjList::Insert(int index, std::unique_ptr<TObject> object) {
    // An index equal to Count() is allowed and appends.
    if (index < 0 || index > Count())
        IndexError(index);
    items_.insert(items_.begin() + index, std::move(object));
}

void TObjList::Delete(int index) {
    // The object has already left the list when its destructor runs.
    Extract(index).reset();
}

std::unique_ptr<TObject> TObjList::Extract(int index) {
    CheckIndex(index);
    // Moved out before the erase, which would otherwise free the object.
    std::unique_ptr<TObject> object = std::move(items_[index]);
    items_.erase(items_.begin() + index);
    return object;
}

void TObjList::Clear() {
    // In list order; the count is taken before the first object goes.
    const size_t count = items_.size();
    for (size_t i = 0; i < count; ++i)
        items_[i].reset();
    items_.clear();
}

} // namespace kv
