// What a started program inherits of its starter's open descriptors: standard input, output and
// error, and the ones handed to it on purpose; never a file the starter happens to hold open (a
// log, a database, a lock), whether or not that was opened close-on-exec.
#pragma once

#include <spawn.h>

#include <vector>

namespace kv {

class TSpawnDescriptors {
public:
    // passed: descriptors above 2 the program is meant to have, open under the same numbers.
    explicit TSpawnDescriptors(std::vector<int> passed = {});
    ~TSpawnDescriptors();
    TSpawnDescriptors(const TSpawnDescriptors&) = delete;
    TSpawnDescriptors& operator=(const TSpawnDescriptors&) = delete;

    // For posix_spawn.
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

} // namespace kv
