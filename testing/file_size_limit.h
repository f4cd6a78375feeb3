// A file size limit for the process while the object lives: writes past it fail as on a full
// disk (SIGXFSZ ignored), for root as well.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace kvtest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    struct sigaction oldAction_ {};
};

} // namespace kvtest
