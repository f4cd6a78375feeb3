// Libraries opened with dlopen by the names the suite gives them, and their functions by dlsym.
#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace kv {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && Lower(text.substr(text.size() - suffix.size())) == suffix;
}

// "X.DLL" is X.so; a bare "X" is X.so as LoadLibrary made it X.DLL.
std::string LinuxFileName(std::string_view fileName) {
    if (EndsWithNoCase(fileName, ".dll"))
        return std::string(fileName.substr(0, fileName.size() - 4)) + ".so";
    if (fileName.find('.') == std::string_view::npos)
        return std::string(fileName) + ".so";
    return std::string(fileName);
}

// The file by its exact name, else the first case-insensitive match in the folder; empty if none.
fs::path FindInFolder(const fs::path& folder, const std::string& fileName) {
    std::error_code ec;
    const fs::path exact = folder / fileName;
    if (fs::is_regular_file(exact, ec))
        return exact;
    const std::string wanted = Lower(fileName);
    std::vector<fs::path> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (Lower(it->path().filename().string()) == wanted && it->is_regular_file(ec))
            matches.push_back(it->path());
    }
    if (matches.empty())
        return {};
    return *std::min_element(matches.begin(), matches.end());
}

// A system library is named as one ("libodbc.so.2"); the suite's own libraries ("UPG15.DLL",
// "upg15", "upg15.so") come only from their folder, never from LD_LIBRARY_PATH or the cache.
bool IsSystemLibraryName(std::string_view given) {
    return given.size() > 3 && Lower(given.substr(0, 3)) == "lib" &&
           given.find(".so") != std::string_view::npos && !EndsWithNoCase(given, ".dll");
}

std::string LastDlError() {
    const char* text = dlerror();
    return text ? text : "ukendt fejl";
}

} // namespace

std::unique_ptr<TDynamicLibrary> TDynamicLibrary::Open(std::string_view name, std::string& errorText,
                                                       const fs::path& folder) {
    errorText.clear();
    std::string spelled(name);
    std::replace(spelled.begin(), spelled.end(), '\\', '/');
    const size_t slash = spelled.rfind('/');
    const bool isPath = slash != std::string::npos;
    const std::string fileName =
        LinuxFileName(isPath ? std::string_view(spelled).substr(slash + 1) : spelled);
    fs::path searchFolder;
    if (isPath)
        searchFolder = slash == 0 ? fs::path("/") : fs::path(spelled.substr(0, slash));
    else
        searchFolder = folder.empty() ? ProgramFolder() : folder;

    fs::path target = FindInFolder(searchFolder, fileName);
    std::string toOpen;
    if (!target.empty())
        toOpen = target.string();
    else if (!isPath && IsSystemLibraryName(spelled))
        toOpen = fileName; // such as libodbc.so.2, through the system's search
    else
        toOpen = (searchFolder / fileName).string(); // fails, and dlerror says why

    dlerror();
    void* handle = dlopen(toOpen.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        errorText = "Kan ikke indlæse " + std::string(name) + ": " + LastDlError();
        return nullptr;
    }
    return std::unique_ptr<TDynamicLibrary>(
        new TDynamicLibrary(handle, target.empty() ? fs::path(toOpen) : target));
}

TDynamicLibrary::~TDynamicLibrary() {
    dlclose(handle_);
}

void* TDynamicLibrary::Symbol(const std::string& name) const {
    dlerror();
    void* address = dlsym(handle_, name.c_str());
    if (!address) {
        const char* reason = dlerror();
        errorText_ = "Kan ikke finde " + name + " i " + path_.filename().string() +
                     (reason ? ": " + std::string(reason) : "");
        return nullptr;
    }
    errorText_.clear();
    return address;
}

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

std::string ProgramFileName() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.filename().string();
}

} // namespace kv
