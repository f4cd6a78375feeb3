#include "platform/spawn_descriptors.h"

#include <algorithm>

namespace kv {

TSpawnDescriptors::TSpawnDescriptors(std::vector<int> passed) {
    posix_spawn_file_actions_init(&actions_);
    std::sort(passed.begin(), passed.end());
    int next = 3;
    for (const int fd : passed) {
        if (fd < next)
            continue;
        // A descriptor in a gap that is not open is passed over by the spawn.
        for (int gap = next; gap < fd; ++gap)
            posix_spawn_file_actions_addclose(&actions_, gap);
        // Onto itself: kept open across the exec whatever its close-on-exec flag.
        posix_spawn_file_actions_adddup2(&actions_, fd, fd);
        next = fd + 1;
    }
    posix_spawn_file_actions_addclosefrom_np(&actions_, next);
}

TSpawnDescriptors::~TSpawnDescriptors() {
    posix_spawn_file_actions_destroy(&actions_);
}

} // namespace kv
