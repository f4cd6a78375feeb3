// Libraries opened by name at run time and their functions bound by symbol name.
//
// "X.DLL" opens X.so beside the program (or in the folder given), found by its exact name first
// and then case-insensitively; a name without an extension gets ".so", as LoadLibrary added
// ".DLL". Only a system library's name ("lib" and ".so" in it, such as "libodbc.so.2") that is
// not in the folder goes to the system's search; the suite's own libraries load from their
// folder or not at all. Libraries are opened with RTLD_NOW | RTLD_LOCAL so that each keeps its
// own copy of the framework and data layer. Nothing here throws or crashes on a missing library
// or symbol: the call answers empty and the error text ("Kan ikke indlæse <name>: <reason>") or
// ErrorText() says why.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kv {

class TDynamicLibrary {
public:
    // name: a file name as the suite writes it ("UPG15.DLL", "libodbc.so.2") or a path.
    // folder: where to look for a bare name; empty means the program's own folder (a system
    // library's name then goes to the system's search).
    static std::unique_ptr<TDynamicLibrary> Open(std::string_view name, std::string& errorText,
                                                 const std::filesystem::path& folder = {});
    ~TDynamicLibrary();
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

    // nullptr when the library has no such symbol; ErrorText() then says which.
    void* Symbol(const std::string& name) const;
    template <class F> F Bind(const std::string& name) const { return reinterpret_cast<F>(Symbol(name)); }

    const std::filesystem::path& Path() const { return path_; }
    // Why the last Symbol or Bind answered nullptr; empty after one that succeeded.
    const std::string& ErrorText() const { return errorText_; }

private:
    TDynamicLibrary(void* handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
    void* handle_;
    std::filesystem::path path_;
    mutable std::string errorText_;
};

// The folder of the running program.
std::filesystem::path ProgramFolder();
// The file name of the running program (without folder).
std::string ProgramFileName();

} // namespace kv
