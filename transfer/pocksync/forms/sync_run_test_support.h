// Test support for Pocksync's run: the handheld's UTF-16 texts, the answered boxes, and a tray
// run taken to its end with the waits shortened.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kvtest {
class HandheldDevice;
}

namespace kv::pocksync {
class TfrmMain;
}

namespace kv::pocksync::test {

// The UTF-16LE bytes (no byte-order mark) of a UTF-8 text, as the handshake files hold it.
std::string Utf16Le(const std::string& utf8);
// The text of the handheld's "\My Documents\<name>", read as UTF-16LE.
std::string HandheldText(const kvtest::HandheldDevice& device, const std::string& name);
// The whole of a file; empty when it is missing.
std::string FileText(const std::filesystem::path& file);
// A tray run with the program folder given, on the test's handheld, until it has ended; prepare
// sees the form before the run starts.
void RunTrayRun(const std::filesystem::path& programFolder,
                const std::function<void(TfrmMain&)>& prepare = {});
// A manual run ("/M") in the window, "Send data" checked, from the click on "Gør det!" until the
// window is ready for the next click or the run has ended the program; prepare sees the form
// before the click.
void RunManualRun(const std::filesystem::path& programFolder,
                  const std::function<void(TfrmMain&)>& prepare = {});
// Calls act once, when the run's log first shows a line holding text.
void OnLogLine(TfrmMain& form, const std::string& text, std::function<void()> act);

} // namespace kv::pocksync::test
