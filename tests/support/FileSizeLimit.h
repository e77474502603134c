#pragma once
// A full disk for the tests: the size of the files this process writes is limited while the object
// lives (RLIMIT_FSIZE, with SIGXFSZ ignored so a write past it fails with EFBIG).
#include <signal.h>
#include <sys/resource.h>

namespace corvane::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~FileSizeLimit() {
        if (oldHandler_ == SIG_ERR) return;
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return set_; }

private:
    rlimit old_{};
    sighandler_t oldHandler_ = SIG_ERR;
    bool set_ = false;
};

} // namespace corvane::test
