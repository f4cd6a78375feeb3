// The host's data-set list: request strings with their record lists, records laid out by the
// host's table, texts behind 32-bit handles; read from text fixtures (DIR/<request string>.rec,
// "field=value" lines, "---" between records).
#pragma once

#include "reports/framework/report_library_abi.h"
#include "reports/hostdata/host_layouts.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv::kvhost {

class HostDataSets {
public:
    HostDataSets();
    HostDataSets(const HostDataSets&) = delete;
    HostDataSets& operator=(const HostDataSets&) = delete;

    kv_strings* Strings() { return &strings_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    // The request strings as UTF-8 (a library adds them in Windows-1252).
    std::vector<std::string> Requests() const;

    // A new empty list under the request string.
    kv_list& AddList(const std::string& request);
    // A record with every field at its missing value (texts empty, Booleans false), appended.
    uint8_t* AddRecord(kv_list& list, const HostLayout& layout);
    // Sets one field from its fixture text; raises std::runtime_error saying what is wrong.
    void SetField(uint8_t* record, const HostField& field, const std::string& value);
    kv_text_handle AddText(const std::string& utf8);

    // Reads DIR/<request>.rec for the request; false when there is no such file. Raises
    // std::runtime_error naming the file, line and field of bad input.
    bool LoadFixture(const std::filesystem::path& folder, const std::string& request);

private:
    struct Entry {
        std::string request; // Windows-1252
        kv_list* list = nullptr;
    };
    struct Shared : kv_strings {
        HostDataSets* owner;
    };
    struct ListStorage {
        kv_list list{0, nullptr};
        std::vector<void*> items;
    };
    static HostDataSets& Of(kv_strings* s) { return *static_cast<Shared*>(s)->owner; }
    static int32_t IndexOf(kv_strings* s, const char* text);
    static kv_list* ObjectAt(kv_strings* s, int32_t index);
    static int32_t Add(kv_strings* s, const char* text);
    static const char* Text(kv_strings* s, kv_text_handle handle);

    Shared strings_;
    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<ListStorage>> lists_;
    std::vector<std::unique_ptr<uint8_t[]>> records_;
    std::vector<std::string> texts_; // Windows-1252; handle = index + 1
};

} // namespace kv::kvhost
