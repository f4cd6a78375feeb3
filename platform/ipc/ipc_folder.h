// Where the suite's programs meet: the runtime folder of the message layer, and the caption files
// that let a program find another's window by its caption and tell whether it still lives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kv::ipc {

// A window's id: a positive 32-bit number, the process id of the program that owns it (a window
// handle in the messages that carry one).
using WindowId = int32_t;

// $XDG_RUNTIME_DIR/korvane/ (or korvane-<uid>/korvane/ in the temporary folder when the variable
// is unset), created with mode 0700. Raises kv::EInOutError when it cannot be made, or when it
// exists but belongs to another user or is open to others.
std::filesystem::path RuntimeFolder();

// The start time of a process in clock ticks since boot (field 22 of /proc/<pid>/stat); empty when
// the process does not exist. Together with the pid it names one process, also after pid reuse.
std::optional<uint64_t> ProcessStartTime(int pid);

// What a caption file holds.
struct CaptionRecord {
    std::string caption; // UTF-8
    int pid = 0;
    uint64_t startTime = 0;
};

std::filesystem::path SocketPath(WindowId id);
std::filesystem::path CaptionPath(WindowId id);

// Writes the caption file of the window (through a temporary file and a rename).
void WriteCaptionFile(WindowId id, const CaptionRecord& record);
std::optional<CaptionRecord> ReadCaptionFile(WindowId id);

// A window exists while its caption file names a process that still runs with the same start time.
bool WindowExists(WindowId id);

// Removes the caption and socket files of windows whose process has gone.
void RemoveDeadWindowFiles();

// The live window with exactly this caption (the lowest id when several have it); 0 when none. A
// caption counts only while the process that wrote it listens on the window's socket. Files of
// windows whose process has gone are removed first.
WindowId FindWindowByCaption(const std::string& caption);

} // namespace kv::ipc
