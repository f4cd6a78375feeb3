// Environment variables set for a test and put back.
#include "testing/environment_overrides.h"

#include <cstdlib>

namespace kvtest {

EnvironmentOverrides::~EnvironmentOverrides() {
    // Newest first, so a name set twice ends at its oldest value: "a" set to "b", then "c", goes
    // back to "b", then "a".
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
}

void EnvironmentOverrides::Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // Copied now, since setenv may invalidate the pointer from getenv.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
}

} // namespace kvtest
