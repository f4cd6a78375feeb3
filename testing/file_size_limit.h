// A file-size limit for the life of the object: writes past it fail as on a full disk, for root
// as well, and SIGXFSZ is ignored meanwhile so the failing write returns its error.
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
