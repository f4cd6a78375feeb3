/*
 * Holds data sets in memory and offers them to a report through a table of C functions.
 * LoadFixture reads a text file into a list, creating raw records by the layout's offsets and
 * filling them field by field; texts are kept apart, and records hold handles to them. Request
 * names and texts are stored in code page 1252, while the C++ side passes UTF-8. The object owns
 * the lists, records and texts, so pointers handed out die with it.
 */
#include "reports/hostdata/host_data_sets.h"

#include "platform/code_page.h"
#include "platform/date_time.h"
#include "platform/file_bytes.h"
#include "platform/number_text.h"
#include "platform/win_path.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kv::kvhost {

namespace {

// These two values mark a field as not given, which keeps a real 0 apart from a missing figure.
constexpr int32_t MissingInt = -2147483647;
constexpr double MissingReal = -1e125;

std::string Trim(std::string text) {
    // Dropping the carriage return makes files with Windows line ends read like others.
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    return text.substr(start);
}

} // namespace

HostDataSets::HostDataSets() {
    // Static because strings_ keeps only a pointer to it. The functions are matched by position.
    static const kv_strings_ops ops = {IndexOf, ObjectAt, Add, Text};
    strings_.ops = &ops;
    // Ties the table to this very object, so a copied or moved object would still point at the old
    // one.
    strings_.owner = this;
}

std::vector<std::string> HostDataSets::Requests() const {
    std::vector<std::string> requests;
    for (const Entry& entry : entries_)
        requests.push_back(Cp1252ToUtf8(entry.request));
    return requests;
}

kv_list& HostDataSets::AddList(const std::string& request) {
    // Each list has its own heap block, so its address holds while lists_ grows.
    lists_.push_back(std::make_unique<ListStorage>());
    entries_.push_back({Utf8ToCp1252(request), &lists_.back()->list});
    return lists_.back()->list;
}

uint8_t* HostDataSets::AddRecord(kv_list& list, const HostLayout& layout) {
    records_.push_back(std::make_unique<uint8_t[]>(static_cast<size_t>(layout.size)));
    uint8_t* record = records_.back().get();
    // Zero already means no text for a handle and false for a flag; only the other types need a
    // missing value written.
    std::memset(record, 0, static_cast<size_t>(layout.size));
    for (const HostField& field : layout.fields) {
        if (field.type == FieldType::Int32)
            std::memcpy(record + field.offset, &MissingInt, 4);
        else if (field.type == FieldType::Real)
            std::memcpy(record + field.offset, &MissingReal, 8);
        else if (field.type == FieldType::Date) {
            const double missingDate = EncodeDate(1901, 1, 1);
            std::memcpy(record + field.offset, &missingDate, 8);
        }
    }
    for (auto& storage : lists_)
        if (&storage->list == &list) {
            // Growing the vector may move its array, so items and count are renewed after each
            // record.
            storage->items.push_back(record);
            list.items = storage->items.data();
            list.count = static_cast<int32_t>(storage->items.size());
        }
    return record;
}

kv_text_handle HostDataSets::AddText(const std::string& utf8) {
    if (utf8.empty())
        return 0;
    texts_.push_back(Utf8ToCp1252(utf8));
    // Handles are the position plus one, the first text being 1, which leaves 0 for no text.
    return static_cast<kv_text_handle>(texts_.size());
}

// The word missing gives numbers and dates their missing value. A text field stores it as an
// ordinary word, and a flag rejects it.
void HostDataSets::SetField(uint8_t* record, const HostField& field, const std::string& value) {
    const bool missing = value == "missing";
    switch (field.type) {
    case FieldType::Int32: {
        int32_t number = MissingInt;
        if (!missing && !TryStrToInt(value, number))
            throw std::runtime_error(std::string("feltet ") + field.name + " skal være et heltal: '" + value +
                                     "'");
        std::memcpy(record + field.offset, &number, 4);
        break;
    }
    case FieldType::Real: {
        FormatSettings dot;
        dot.decimalSeparator = '.';
        double number = MissingReal;
        if (!missing && !TryStrToFloat(value, number, dot))
            throw std::runtime_error(std::string("feltet ") + field.name + " skal være et tal: '" + value +
                                     "'");
        std::memcpy(record + field.offset, &number, 8);
        break;
    }
    case FieldType::Date: {
        double date = EncodeDate(1901, 1, 1);
        int y = 0, m = 0, d = 0;
        char rest = 0;
        if (!missing) {
            // The extra character catches trailing matter: 2004-08-01 reads three items,
            // 2004-08-01x reads four and is refused.
            if (std::sscanf(value.c_str(), "%d-%d-%d%c", &y, &m, &d, &rest) != 3 ||
                !TryEncodeDate(y, m, d, date))
                throw std::runtime_error(std::string("feltet ") + field.name +
                                         " skal være en dato åååå-mm-dd: '" + value + "'");
        }
        std::memcpy(record + field.offset, &date, 8);
        break;
    }
    case FieldType::Text: {
        const kv_text_handle handle = AddText(value);
        std::memcpy(record + field.offset, &handle, 4);
        break;
    }
    case FieldType::Bool: {
        if (value != "0" && value != "1")
            throw std::runtime_error(std::string("feltet ") + field.name + " skal være 0 eller 1: '" + value +
                                     "'");
        record[field.offset] = value == "1" ? 1 : 0;
        break;
    }
    }
}

// Returns false if the file can't be read and throws on faulty content. An empty file still
// registers a list with no records.
bool HostDataSets::LoadFixture(const std::filesystem::path& folder, const std::string& request) {
    const std::string fileName = request + ".rec";
    const auto path = PathInside(folder, fileName);
    if (!path)
        throw std::runtime_error("datasættet '" + request + "' giver intet filnavn i " + folder.string());
    std::string bytes;
    if (ReadWholeFile(*path, bytes) != 0)
        return false;
    const HostLayout* layout = FindLayout(request);
    if (layout == nullptr)
        throw std::runtime_error(fileName + ": kvhost kender ikke datasættet '" + request + "'");
    kv_list& list = AddList(request);
    uint8_t* record = nullptr;
    size_t start = 0;
    int lineNumber = 0;
    // The test includes the end so that a last line without a line break is read; a final break
    // just adds an empty line, which is skipped.
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = Trim(bytes.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "---") {
            // The next record is made only when a field follows, so leading, doubled or closing
            // separators add no empty records.
            record = nullptr;
            continue;
        }
        // Only the first equals sign divides the line; later ones belong to the value.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            throw std::runtime_error(fileName + " linje " + std::to_string(lineNumber) +
                                     ": mangler '=': " + line);
        const std::string name = Trim(line.substr(0, equals));
        const HostField* field = FindField(*layout, name);
        if (field == nullptr)
            throw std::runtime_error(fileName + " linje " + std::to_string(lineNumber) + ": ukendt felt '" +
                                     name + "' i " + layout->dataSet);
        if (record == nullptr)
            record = AddRecord(list, *layout);
        try {
            SetField(record, *field, Trim(line.substr(equals + 1)));
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(fileName + " linje " + std::to_string(lineNumber) + ": " + e.what());
        }
    }
    return true;
}

// Compares bytes in code page 1252 and gives the first match, so of two entries with one name the
// later is never found.
int32_t HostDataSets::IndexOf(kv_strings* s, const char* text) {
    if (text == nullptr)
        return -1;
    const auto& entries = Of(s).entries_;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].request == text)
            return static_cast<int32_t>(i);
    return -1;
}

kv_list* HostDataSets::ObjectAt(kv_strings* s, int32_t index) {
    const auto& entries = Of(s).entries_;
    if (index < 0 || index >= static_cast<int32_t>(entries.size()))
        return nullptr;
    return entries[static_cast<size_t>(index)].list;
}

// An entry added this way has no list, so ObjectAt gives null for it.
int32_t HostDataSets::Add(kv_strings* s, const char* text) {
    auto& entries = Of(s).entries_;
    entries.push_back({text == nullptr ? std::string() : std::string(text), nullptr});
    return static_cast<int32_t>(entries.size() - 1);
}

const char* HostDataSets::Text(kv_strings* s, kv_text_handle handle) {
    const auto& texts = Of(s).texts_;
    if (handle == 0 || handle > texts.size())
        return nullptr;
    return texts[handle - 1].c_str();
}

} // namespace kv::kvhost
