// The platform's string list: UTF-8 strings with an integer slot each, optionally sorted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// Positions count from 0. A bad position raises EListError "List index out of bounds (<index>)".
// Comparisons follow CaseSensitive: by default the case rules of AnsiSameText, else byte for byte.
class TStringList {
public:
    TStringList() = default;
    virtual ~TStringList() = default;
    TStringList(const TStringList&) = default;
    TStringList& operator=(const TStringList&) = default;
    TStringList(TStringList&&) = default;
    TStringList& operator=(TStringList&&) = default;

    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& Strings(int index) const;
    // A subclass that overrides the setter sees every write, including those of SetText and Clear
    // in TKvStringList. Not allowed on a sorted list.
    virtual void Put(int index, const std::string& s);
    intptr_t Objects(int index) const;
    virtual void PutObject(int index, intptr_t object);

    // The index of the new entry; on a sorted list its sorted place, or with dupIgnore the index
    // of the equal entry already present. dupError raises EListError.
    int Add(const std::string& s) { return AddObject(s, 0); }
    int AddObject(const std::string& s, intptr_t object);
    // Not allowed on a sorted list; 0 <= index <= Count.
    void Insert(int index, const std::string& s) { InsertObject(index, s, 0); }
    void InsertObject(int index, const std::string& s, intptr_t object);
    void Delete(int index);
    virtual void Clear();

    int IndexOf(std::string_view s) const;
    // Binary search of a sorted list: true when found; index is then the first equal entry, else
    // the place where s would go.
    bool Find(std::string_view s, int& index) const;
    // Sorts an unsorted list once (Sorted stays false); a sorted list is sorted already.
    void Sort();

    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    bool CaseSensitive() const { return caseSensitive_; }
    // A sorted list is sorted again under the new rule.
    void SetCaseSensitive(bool value);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }

    // "key=value" lines: the part before the first "=" (empty when there is none), the part after
    // it for the first line whose name equals name.
    std::string Names(int index) const;
    std::string Values(std::string_view name) const;
    // An empty value deletes the line; otherwise the line is replaced or added.
    void SetValue(std::string_view name, std::string_view value);
    int IndexOfName(std::string_view name) const;

    // Every line followed by CR LF.
    std::string Text() const;
    // Clears the list and adds one line per CR LF, LF or CR; a final line break adds no empty line.
    void SetText(std::string_view text);

protected:
    int CompareStrings(std::string_view a, std::string_view b) const;

private:
    struct Item {
        std::string text;
        intptr_t object = 0;
    };

    void CheckIndex(int index) const;
    void SortItems();

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = TDuplicates::dupIgnore;
};

} // namespace kv
