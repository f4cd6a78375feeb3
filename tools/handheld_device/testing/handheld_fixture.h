// A docked handheld of a test's own: a device root and a registry in a temporary folder, with
// KORVANE_REGISTRY_DIR pointing at that registry while the object lives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "testing/environment_overrides.h"
#include "testing/temp_folder.h"

namespace kvtest {

class HandheldDevice {
public:
    HandheldDevice();

    // Where RAPI.so and adofiltr.so are built.
    static std::filesystem::path LibraryFolder();

    const std::filesystem::path& Root() const { return root_; }
    // A folder for the desktop's files, beside the device root.
    const std::filesystem::path& Desktop() const { return desktop_; }
    // The registry folder of KORVANE_REGISTRY_DIR.
    std::filesystem::path Registry() const { return temp_ / "registry"; }

    // A file of the handheld by its path below the root (folders made as needed).
    void Put(const std::string& relative, std::string_view bytes) const;
    std::string Get(const std::string& relative) const;
    bool Has(const std::string& relative) const;

    void Undock() const;
    void Dock() const;
    // The next conversions of the table filter, as many as calls, answer code.
    void FailNext(std::uint32_t code, int calls = 1) const;
    // The journal's lines, oldest first.
    std::vector<std::string> Journal() const;
    // The remote API's link opened ("init") and closed ("uninit"), oldest first.
    std::vector<std::string> LinkEvents() const;
    // The local machine's value naming the table filter.
    void SetTableFilterValue(const std::string& defaultIcon) const;

private:
    TempFolder temp_{"kv_handheld_"};
    EnvironmentOverrides environment_;
    std::filesystem::path root_;
    std::filesystem::path desktop_;
};

// A SQLite file made by the statements given.
void MakeDatabase(const std::filesystem::path& file, const std::string& sql);
// Each table of the file in name order: "NAME: row|row|…" with a row's values joined by ",".
std::vector<std::string> DatabaseContent(const std::filesystem::path& file);

} // namespace kvtest
