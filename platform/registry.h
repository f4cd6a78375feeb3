// The registry substitute: values under a key of HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE.
//
// A key "\Software\<vendor>\<product>" is the ini file <vendor>/<product>.ini, its values the
// entries of section [<product>]. HKEY_CURRENT_USER lies in $XDG_CONFIG_HOME (default ~/.config),
// HKEY_LOCAL_MACHINE in /etc/xdg. KORVANE_REGISTRY_DIR, when set, moves both under that folder
// (HKEY_CURRENT_USER/ and HKEY_LOCAL_MACHINE/ below it), which the tests use.
#pragma once

#include <optional>
#include <string>

namespace kv {

enum class RegistryRoot { CurrentUser, LocalMachine };

class TRegistry {
public:
    TRegistry(RegistryRoot root, const std::string& key);

    // Empty when the key or the value does not exist or cannot be read.
    std::optional<std::string> ReadString(const std::string& name) const;
    std::optional<bool> ReadBool(const std::string& name) const;
    bool ValueExists(const std::string& name) const;

    // Creates the key when missing; false when it cannot be written.
    bool WriteString(const std::string& name, const std::string& value);
    bool WriteBool(const std::string& name, bool value);

private:
    RegistryRoot root_;
    std::string key_;
};

} // namespace kv
