// Module keys and the main form's module number and start options.
#include "datalayer/general/module_keys.h"

#include <array>

#include "platform/platform_errors.h"

namespace kv {

namespace {

// The position carries the meaning: entry 0 belongs to module number -2 and entry 13 to 11, so a
// key must keep its place.
constexpr std::array<std::string_view, 14> Keys = {
    "menu",    "gammel menu", "part3",    "zuvuroza", "kvaeg", "mark",     "svin",
    "bygning", "anden",       "kommunik", "faelles",  "avl",   "evledger", "bidragsb",
};
static_assert(Keys.size() == TModuleKeys::High - TModuleKeys::Low + 1);

} // namespace

std::string_view TModuleKeys::operator[](int moduleNumber) const {
    // The check must precede the subtraction and cast below, as a number under Low would wrap to a
    // huge index.
    if (moduleNumber < Low || moduleNumber > High)
        throw ERangeError("Range check error");
    return Keys[static_cast<size_t>(moduleNumber - Low)];
}

MainFormHooks& MainFormQueries() {
    // Built on the first call and shared by all callers, who set the hooks through the returned
    // reference.
    static MainFormHooks hooks;
    return hooks;
}

void ResetMainFormQueries() {
    MainFormQueries() = MainFormHooks{};
}

std::string CurrentModuleKey() {
    // Calling an empty std::function would throw std::bad_function_call, so the hook is tested
    // first.
    if (!MainFormQueries().moduleNumber)
        return "????????";
    return std::string(ModuleKeys[MainFormQueries().moduleNumber()]);
}

std::string GetMainFormText(int code) {
    if (!MainFormQueries().startOption)
        return {};
    return MainFormQueries().startOption(code);
}

std::string BoolText(bool value) {
    return value ? "True" : "False";
}

} // namespace kv
