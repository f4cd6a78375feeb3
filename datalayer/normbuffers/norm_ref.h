// A parsed norm reference: norm number, part number, level letter and source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

class TNormRef {
public:
    TNormRef() = default;
    // Windows-1252 text as stored: an empty one gives MissingInt numbers, level L and no source;
    // otherwise characters 1-6 and 7-9 must be integers (EConvertError), character 10 is the
    // level (blank when the text is shorter) and 11-18 the source, blanks kept.
    explicit TNormRef(std::string_view ref);

    // Of a stored row against the wanted reference: 0 another norm; 2 the same part and level
    // with the same source ignoring case; 1 another part or level when this row's level is at
    // least as general as the wanted one and both sources are their levels' current ones.
    int Match(const TNormRef& wanted) const;
    // 2 when number, part and level are equal and the sources equal ignoring case; else 0.
    int ExactMatch(const TNormRef& wanted) const;

    int32_t NormNr = 0;
    int32_t PartNr = 0;
    char Niveau = 'L';
    std::string Kilde; // UTF-8
};

// A zero-terminated field of at most size bytes, as UTF-8.
std::string FieldText(const char* field, size_t size);
template <size_t N> std::string FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}
// UTF-8 text into a field of size bytes as Windows-1252, cut to size - 1 and zero-terminated.
void PutFieldText(char* field, size_t size, const std::string& utf8);
template <size_t N> void PutFieldText(char (&field)[N], const std::string& utf8) {
    PutFieldText(field, N, utf8);
}

} // namespace kv
