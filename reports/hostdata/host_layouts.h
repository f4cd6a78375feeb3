// The host's own table of the record layouts it writes for a report library, kept apart from
// the library's headers so that a test compares two independent readings of the layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::kvhost {

enum class FieldType { Int32, Real, Date, Text, Bool };

struct HostField {
    const char* name;
    int offset;
    FieldType type;
};

struct HostLayout {
    const char* dataSet;
    int size;
    std::vector<HostField> fields;
};

// Every data set the host can lay out.
const std::vector<HostLayout>& HostLayouts();
// nullptr when the host has no layout for the data set (the name before the first blank).
const HostLayout* FindLayout(const std::string& dataSet);
const HostField* FindField(const HostLayout& layout, const std::string& name);
int FieldWidth(FieldType type);

} // namespace kv::kvhost
