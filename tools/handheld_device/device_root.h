// The handheld on Linux: a folder (the device root) named by the registry, the names of its
// files, whether it is docked, and the control files a test leaves in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace kv::handheld {

// The current user's "\Software\QV\Handheld" value "Root"; empty when it is not set.
std::filesystem::path DeviceRoot();

// Docked while the root exists and holds no ".undocked".
bool Docked(const std::filesystem::path& root);

// The file under root of a handheld name ("\My Documents\X", UTF-8; either separator), each
// existing component found by its exact name first, then without regard to case. Empty for a
// name that is empty, holds a "." or ".." component or a character that Windows names refuse,
// names one of the root's control files, or leads outside root (also through a link).
std::optional<std::filesystem::path> DeviceFilePath(const std::filesystem::path& root, std::string_view name);

// Appends the line "<verb> <name>" to the root's ".journal"; a journal that cannot be written
// is left as it is.
void AppendJournal(const std::filesystem::path& root, std::string_view verb, std::string_view name);

// Appends event ("init", "uninit") to the root's ".links": the remote API's link opened or
// closed, for a test to count.
void AppendLinkEvent(const std::filesystem::path& root, std::string_view event);

// The first code a test left in ".fail_next" (hexadecimal, "0x" optional, one a line), taken
// from the file as it is read, so that each line answers one call.
std::optional<std::int32_t> TakeFailNext(const std::filesystem::path& root);

} // namespace kv::handheld
