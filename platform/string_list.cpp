// The platform's string list.
#include "platform/string_list.h"

#include <algorithm>

#include "platform/code_page.h"
#include "platform/platform_errors.h"

namespace kv {

namespace {

constexpr const char* SortedListError = "Operation not allowed on sorted list";
constexpr const char* DuplicateStringError = "String list does not allow duplicates";

[[noreturn]] void IndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

} // namespace

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        IndexError(index);
}

const std::string& TStringList::Strings(int index) const {
    CheckIndex(index);
    return items_[index].text;
}

// Refused on a sorted list because Find halves the list by its order; one text out of place could
// hide entries from it.
void TStringList::Put(int index, const std::string& s) {
    if (sorted_)
        throw EListError(SortedListError);
    CheckIndex(index);
    items_[index].text = s;
}

intptr_t TStringList::Objects(int index) const {
    CheckIndex(index);
    return items_[index].object;
}

void TStringList::PutObject(int index, intptr_t object) {
    CheckIndex(index);
    items_[index].object = object;
}

int TStringList::AddObject(const std::string& s, intptr_t object) {
    // Count is the place at the end, kept by an unsorted list since the test of sorted_ then skips
    // Find. On a sorted list Find overwrites it, also when nothing equal is there, with the place
    // that keeps the order.
    int index = Count();
    if (sorted_ && Find(s, index)) {
        if (duplicates_ == TDuplicates::dupIgnore)
            return index;
        if (duplicates_ == TDuplicates::dupError)
            throw EListError(DuplicateStringError);
    }
    // Reached with an equal entry only under dupAccept; the new one then goes before its equals,
    // as Find gave the first of them.
    items_.insert(items_.begin() + index, Item{s, object});
    return index;
}

void TStringList::InsertObject(int index, const std::string& s, intptr_t object) {
    if (sorted_)
        throw EListError(SortedListError);
    if (index < 0 || index > Count())
        IndexError(index);
    items_.insert(items_.begin() + index, Item{s, object});
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
}

void TStringList::Clear() {
    items_.clear();
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    // Upper-cased forms agree with AnsiSameText, so Find and IndexOf see the same entries as equal.
    const int c = caseSensitive_ ? a.compare(b) : AnsiUpperCase(a).compare(AnsiUpperCase(b));
    return c < 0 ? -1 : (c == 0 ? 0 : 1);
}

int TStringList::IndexOf(std::string_view s) const {
    if (sorted_) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i) {
        if (CompareStrings(items_[i].text, s) == 0)
            return i;
    }
    return -1;
}

// Needs the entries in CompareStrings order. What lies before low is less than s, so low ends at
// the first entry that is not. For "d" in b, d, d, d, f under dupAccept: mid 2 is equal, high
// becomes 1; mid 0 is less, low becomes 1; mid 1 is equal, high becomes 0; the loop ends with
// index 1.
bool TStringList::Find(std::string_view s, int& index) const {
    bool found = false;
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int c = CompareStrings(items_[mid].text, s);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                // Without duplicates the first hit is the only one; with them go on to the first.
                if (duplicates_ != TDuplicates::dupAccept)
                    low = mid;
            }
        }
    }
    index = low;
    return found;
}

void TStringList::SortItems() {
    // Stable, so entries that compare equal keep their order among themselves; whole items move,
    // each object with its text.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
}

void TStringList::Sort() {
    if (!sorted_)
        SortItems();
}

void TStringList::SetSorted(bool value) {
    // Sorting drops no duplicates already in the list; the rule for them is applied as entries are
    // added. Turning Sorted off leaves the order as it is.
    if (value && !sorted_)
        SortItems();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
    if (value == caseSensitive_)
        return;
    caseSensitive_ = value;
    if (sorted_)
        SortItems();
}

std::string TStringList::Names(int index) const {
    const std::string& s = Strings(index);
    const size_t eq = s.find('=');
    return eq == std::string::npos ? std::string() : s.substr(0, eq);
}

int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[i].text;
        const size_t eq = s.find('=');
        // A line without "=" matches no name, not even an empty one, while "=x" has the empty
        // name.
        if (eq != std::string::npos && CompareStrings(std::string_view(s).substr(0, eq), name) == 0)
            return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    const int index = IndexOfName(name);
    if (index < 0)
        return {};
    const std::string& s = items_[index].text;
    // IndexOfName matches only lines with a "=", so find succeeds here; the cut is at the first
    // one, and "Formel=a=b" gives "a=b".
    return s.substr(s.find('=') + 1);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    const int index = IndexOfName(name);
    if (value.empty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    // Built before the old line is deleted, so name and value may be views into that line.
    std::string line(name);
    line += '=';
    line += value;
    if (index >= 0 && !sorted_) {
        // Put changes the text alone, so the line keeps its place and its object.
        Put(index, line);
        return;
    }
    // A sorted list keeps its order: the line goes to its sorted place.
    if (index >= 0)
        Delete(index);
    Add(line);
}

std::string TStringList::Text() const {
    std::string text;
    for (const Item& item : items_) {
        text += item.text;
        text += "\r\n";
    }
    return text;
}

void TStringList::SetText(std::string_view text) {
    Clear();
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            Add(std::string(text.substr(pos)));
            break;
        }
        Add(std::string(text.substr(pos, end - pos)));
        pos = end;
        // CR and then LF are skipped as one break, but LF and then CR are two: "a\n\rb" gives "a",
        // "" and "b".
        if (text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
}

} // namespace kv
