// Reading the ODBC password from its owner-only file.
#include "datalayer/odbc/odbc_login.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/code_page.h"

namespace kv {

namespace {

// Finds the per-user password file and reads a login from it. ReadODBCLogin starts from the
// default login and returns it unchanged at the first check that fails, leaving the reason in
// problem through Tell, which accepts a null pointer. The password is set only after type, owner,
// mode and opening have passed.
void Tell(std::string* problem, std::string text) {
    if (problem)
        *problem = std::move(text);
}

} // namespace

std::filesystem::path DefaultODBCPasswordFile() {
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        config = std::filesystem::path(home) / ".config";
    return config / "QV" / "odbc_password";
}

TODBCLogin ReadODBCLogin(const std::filesystem::path& passwordFile, std::string* problem) {
    TODBCLogin login;
    Tell(problem, "");
    struct stat info {};
    // lstat describes a symbolic link itself, not its target, so a link fails the regular-file
    // check below.
    if (::lstat(passwordFile.c_str(), &info) != 0)
        return login;
    if (!S_ISREG(info.st_mode)) {
        Tell(problem, passwordFile.string() + " is not a regular file");
        return login;
    }
    if (info.st_uid != ::geteuid()) {
        Tell(problem, passwordFile.string() + " belongs to another user");
        return login;
    }
    // Mode 0640 leaves 0040 under this mask and is refused; 0600 leaves 0.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        Tell(problem, passwordFile.string() + " may be read or written by others (chmod 600)");
        return login;
    }
    std::ifstream in(passwordFile, std::ios::binary);
    std::string line;
    if (!in) {
        Tell(problem, passwordFile.string() + " cannot be read");
        return login;
    }
    std::getline(in, line);
    // getline drops the LF but keeps the CR of a CR LF ending.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    login.password = Cp1252ToUtf8(line);
    return login;
}

} // namespace kv
