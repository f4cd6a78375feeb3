// A fresh folder of a test's own under the temporary folder (TMPDIR), removed with the object:
// also when the test fails, and also when the test left read-only files or folders in it.
#pragma once

#include <filesystem>
#include <string>

namespace kvtest {

class TempFolder {
public:
    // The folder's name starts with prefix and ends in a random part that no other folder has.
    explicit TempFolder(const std::string& prefix = "kv_test_");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace kvtest
