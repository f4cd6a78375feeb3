// The upgrade scripts and their index lists, built into the program as resources (UTF-8 text):
// looked up by name without regard to case and read as lines.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct TEmbeddedResource {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

// Every resource of the structure upgrade (generated from evledger/shell/upgrade/).
std::span<const TEmbeddedResource> UpgradeResources();

// The resource's text split into lines (CR LF or LF; a last line without an end counts), or
// nothing when no resource has the name.
std::optional<std::vector<std::string>> LoadUpgradeResource(std::string_view name);

// Splits text into lines as the resources are read.
std::vector<std::string> SplitResourceLines(std::string_view text);

} // namespace kv
