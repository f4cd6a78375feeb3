// A test's own temporary folder.
#include "testing/temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace kvtest {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
    // mkdtemp makes the folder only where none was: two tests (or two runs) never share one.
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = buffer.data();
}

TempFolder::~TempFolder() {
    // A folder without write or search rights keeps its entries from remove_all.
    std::error_code error;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    for (auto it = fs::recursive_directory_iterator(path_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    error.clear();
    fs::remove_all(path_, error);
}

} // namespace kvtest
