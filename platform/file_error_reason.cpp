// Danish reasons of failed file operations.
#include "platform/file_error_reason.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace kv {

std::string FileErrorReason(int code) {
    switch (code) {
    case EACCES:
    case EPERM:
        return "adgang nægtet";
    case EROFS:
        return "disken er skrivebeskyttet";
    case ENOENT:
    case ENOTDIR:
        return "filen eller mappen findes ikke";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "der er ikke plads på disken";
    case EISDIR:
        return "navnet er en mappe";
    default:
        return "fejl " + std::to_string(code) + " (" + std::generic_category().message(code) + ")";
    }
}

std::string TemporaryFolderName() {
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
        if (const char* value = std::getenv(name))
            // An empty one is taken too, and named by the variable that holds it.
            return *value != '\0' ? std::string(value) : std::string("\"\" (") + name + ")";
    return "/tmp";
}

} // namespace kv
