// The module key of the running program and what the general library asks of the main form.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kv {

// The module identifiers by module number, -2 to 11; the number is also the lock register's.
class TModuleKeys {
public:
    static constexpr int Low = -2;
    static constexpr int High = 11;
    // Raises ERangeError for a number outside Low..High.
    std::string_view operator[](int moduleNumber) const;
};
inline constexpr TModuleKeys ModuleKeys{};

// What the general library asks of the application's main form. A query left empty means the
// program has no main form (yet).
struct MainFormHooks {
    // The main form's module number (KV_MODULENUMBER).
    std::function<int()> moduleNumber;
    // The start-file option numbered code, section OPTIONER (KV_GETSTARTOPTION).
    std::function<std::string(int code)> startOption;
};

// The hooks in force; empty until the framework's main form sets them.
MainFormHooks& MainFormQueries();
void ResetMainFormQueries();

// The main form's entry of ModuleKeys; "????????" without a main form. Raises ERangeError when
// the main form answers a number outside -2..11.
std::string CurrentModuleKey();
// The main form's start-file option numbered code; empty without a main form.
std::string GetMainFormText(int code);

// "False" or "True".
std::string BoolText(bool value);

} // namespace kv
