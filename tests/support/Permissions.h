#pragma once
// Permission bits bind this thread even when it runs as root (as CI does): the capabilities that
// pass over them are taken from the effective set while the object lives, and given back after.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace corvane::test {

class ScopedPermissionChecks {
public:
    ScopedPermissionChecks() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, old_) != 0) return;
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, old_, sizeof reduced);
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        changed_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~ScopedPermissionChecks() {
        if (changed_) syscall(SYS_capset, &header_, old_);
    }
    ScopedPermissionChecks(const ScopedPermissionChecks&) = delete;
    ScopedPermissionChecks& operator=(const ScopedPermissionChecks&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct old_[2]{};
    bool changed_ = false;
};

} // namespace corvane::test
