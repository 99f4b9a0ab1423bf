#pragma once

// Makes the disk look full to this process for the life of a scope: every write past a few bytes
// into a file fails with "File too large", as a full disk would make it fail, for root too. The
// signal that such a write raises is ignored meanwhile, so the write returns its error instead.

#include <csignal>
#include <sys/resource.h>

namespace orvanta::testing {

class FullDisk {
public:
    FullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &old_limit_);
        rlimit limit = old_limit_;
        limit.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &limit);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit old_limit_ {};
    void (*old_handler_)(int) = nullptr;
};

} // namespace orvanta::testing
