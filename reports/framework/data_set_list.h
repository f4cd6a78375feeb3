// The host's data-set list as a report reads it: a list looked up by its exact request string,
// records by position or by harvest year, texts by handle. Reading past a list raises the
// list's index error, which ends the print run.
#pragma once

#include "reports/framework/report_library_abi.h"

#include "platform/platform_errors.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace kv::reports {

// "List index out of bounds (<index>)".
[[noreturn]] void ListIndexError(int32_t index);
// A host list holding no record at a position: "Datasættet har ingen post på plads <index>".
[[noreturn]] void EmptyItemError(int32_t index);

class DataSetList {
public:
    DataSetList() = default;
    explicit DataSetList(kv_strings* host) : host_(host) {}
    bool Assigned() const { return host_ != nullptr; }

    // The host list of the request string (UTF-8, compared exactly after conversion to 1252).
    kv_list& List(const std::string& request) const;
    // The text of a record's text field, as UTF-8.
    std::string Text(kv_text_handle handle) const;

private:
    kv_strings* host_ = nullptr;
};

template <class Record> const Record& RecordAt(const kv_list& list, int32_t index) {
    if (index < 0 || index >= list.count || list.items == nullptr)
        ListIndexError(index);
    if (list.items[index] == nullptr)
        EmptyItemError(index);
    return *static_cast<const Record*>(list.items[index]);
}

// The harvest year (the int32 at offset 0) of the record at index.
inline int32_t YearAt(const kv_list& list, int32_t index) {
    const char& record = RecordAt<char>(list, index);
    int32_t aar;
    std::memcpy(&aar, &record, sizeof aar);
    return aar;
}

// The first record in list order whose harvest year (the int32 at offset 0) is year.
template <class Record> const Record& RecordForYear(const kv_list& list, int32_t year) {
    int32_t index = 0;
    for (; index < list.count && list.items != nullptr; ++index) {
        if (list.items[index] == nullptr)
            EmptyItemError(index);
        int32_t aar;
        std::memcpy(&aar, list.items[index], sizeof aar);
        if (aar == year)
            break;
    }
    return RecordAt<Record>(list, index);
}

} // namespace kv::reports
