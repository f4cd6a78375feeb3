// Environment variables a test sets for itself and the programs it starts, put back as they were
// (set or unset) when the object goes.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

class EnvironmentOverrides {
public:
    EnvironmentOverrides() = default;
    ~EnvironmentOverrides();
    EnvironmentOverrides(const EnvironmentOverrides&) = delete;
    EnvironmentOverrides& operator=(const EnvironmentOverrides&) = delete;

    void Set(const std::string& name, const std::string& value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace kvtest
