// The test handheld: its folders, registry values and control files.
#include "tools/handheld_device/testing/handheld_fixture.h"

#include "platform/file_bytes.h"
#include "platform/registry.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/sqlite_statement.h"

#include <sstream>
#include <stdexcept>

namespace kvtest {

namespace fs = std::filesystem;

// A throwaway handheld is built from plain files: folders below a temporary directory, a registry
// found through an environment variable, and dot-files in the device root that steer its behaviour
// or record events. The constructor sets the variable before it writes the Root value, or the
// write would miss the test's registry. root_ and desktop_ are derived from temp_, which must
// therefore stay declared before them. The free functions at the end make SQLite files and turn
// them into text that tests can compare.
HandheldDevice::HandheldDevice() : root_(temp_ / "device"), desktop_(temp_ / "desktop") {
    fs::create_directories(root_ / "My Documents");
    fs::create_directories(desktop_);
    environment_.Set("KORVANE_REGISTRY_DIR", Registry().string());
    if (!kv::TRegistry(kv::RegistryRoot::CurrentUser, "\\Software\\QV\\Handheld")
             .WriteString("Root", root_.string()))
        throw std::runtime_error("cannot write the test registry");
}

fs::path HandheldDevice::LibraryFolder() {
    return KV_HANDHELD_LIBRARY_DIR;
}

void HandheldDevice::Put(const std::string& relative, std::string_view bytes) const {
    const fs::path file = root_ / relative;
    fs::create_directories(file.parent_path());
    kv::ReplaceFileContents(file, bytes);
}

std::string HandheldDevice::Get(const std::string& relative) const {
    std::string bytes;
    // Throws instead of answering an empty text, so a missing file cannot pass for an empty one in
    // a comparison.
    if (kv::ReadWholeFile(root_ / relative, bytes) != 0)
        throw std::runtime_error("cannot read " + relative + " of the handheld");
    return bytes;
}

bool HandheldDevice::Has(const std::string& relative) const {
    return fs::exists(root_ / relative);
}

// The state lies in whether the marker file exists, which is why Dock simply removes it.
void HandheldDevice::Undock() const {
    kv::ReplaceFileContents(root_ / ".undocked", "");
}

void HandheldDevice::Dock() const {
    // Removing a file that is not there is no error, so docking a docked handheld does nothing.
    fs::remove(root_ / ".undocked");
}

// Writes one line per call in upper-case hex without a prefix: code 0x80040E19 with calls = 2
// gives "80040E19" twice. Codes still waiting from an earlier call are replaced, not added to.
void HandheldDevice::FailNext(std::uint32_t code, int calls) const {
    std::ostringstream text;
    for (int i = 0; i < calls; ++i)
        text << std::hex << std::uppercase << code << "\n";
    kv::ReplaceFileContents(root_ / ".fail_next", text.str());
}

namespace {

// The read's result is not checked, so a file that was never written counts as having no lines. A
// final newline adds no empty line: "a\nb\n" gives two.
std::vector<std::string> FileLines(const fs::path& file) {
    std::string bytes;
    kv::ReadWholeFile(file, bytes);
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

std::vector<std::string> HandheldDevice::Journal() const {
    return FileLines(root_ / ".journal");
}

std::vector<std::string> HandheldDevice::LinkEvents() const {
    return FileLines(root_ / ".links");
}

void HandheldDevice::SetTableFilterValue(const std::string& defaultIcon) const {
    kv::TRegistry key(kv::RegistryRoot::LocalMachine,
                      "\\Software\\Microsoft\\Windows CE Services\\Services\\Synchronization\\All\\"
                      "MS.WinCE.Table\\MicrosoftTable");
    if (!key.WriteString("DefaultIcon", defaultIcon))
        throw std::runtime_error("cannot write the test registry");
}

void MakeDatabase(const fs::path& file, const std::string& sql) {
    kv::SqliteDatabase db(file, kv::SqliteOpenMode::Create, 1000);
    db.Exec(sql);
}

std::vector<std::string> DatabaseContent(const fs::path& file) {
    kv::SqliteDatabase db(file, kv::SqliteOpenMode::ReadOnly, 1000);
    std::vector<std::string> names;
    {
        // The inner block closes this statement before the tables themselves are queried.
        kv::SqliteStatement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (tables.Step())
            names.emplace_back(tables.ColumnText(0));
    }
    std::vector<std::string> content;
    for (const std::string& name : names) {
        // Sorting by the first column makes the text independent of insertion order, provided that
        // column has no duplicates.
        kv::SqliteStatement rows(db, "SELECT * FROM \"" + name + "\" ORDER BY 1");
        std::string text = name + ":";
        bool first = true;
        while (rows.Step()) {
            // The first row follows a space and later ones a bar, so a table without rows stays
            // "NAME:" with nothing behind it.
            text += first ? " " : "|";
            first = false;
            for (int c = 0; c < rows.ColumnCount(); ++c)
                text += (c > 0 ? "," : "") +
                        (rows.ColumnIsNull(c) ? std::string("NULL") : std::string(rows.ColumnText(c)));
        }
        content.push_back(text);
    }
    return content;
}

} // namespace kvtest
