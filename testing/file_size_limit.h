// A limit on the size of the files the process writes, so that a write past it fails as on a full
// disk, for root as well; the old limit comes back with the object.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace kvtest {

class FileSizeLimit {
public:
    // SIGXFSZ is ignored meanwhile: the write fails with EFBIG instead of ending the process.
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    struct sigaction oldAction_ {};
};

} // namespace kvtest
