// The steps at which a test's run dies.
#include "platform/kill_point.h"

#include <csignal>
#include <cstdlib>

namespace kv {

void KillPoint(std::string_view step) {
    const char* steps = std::getenv("KORVANE_KILL_AT");
    if (steps == nullptr)
        return;
    for (std::string_view rest = steps; !rest.empty();) {
        // Items are compared whole, blanks included: with "a,b", step "b" differs from "a", drops
        // "a," and then matches. An empty setting never enters the loop.
        const std::size_t comma = rest.find(',');
        if (rest.substr(0, comma) == step)
            std::raise(SIGKILL);
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
}

} // namespace kv
