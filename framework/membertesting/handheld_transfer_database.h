// The handheld's database of the member's property (the pocksync kind), as the handheld sends it
// back: the property's own administration rows and norm sets, so that every check of an import
// passes until a test changes one side.
#pragma once

#include <filesystem>
#include <string>

namespace kvtest {

class MemberBaseFolder;

// Makes file; the demo property, which has no second administration row, gets one first. The
// reason on failure, else empty.
std::string MakeHandheldTransferDatabase(const MemberBaseFolder& folder, const std::filesystem::path& file);

} // namespace kvtest
