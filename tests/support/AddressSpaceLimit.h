#pragma once

// Caps the process's address space at what it holds now plus some headroom,
// for tests of running out of memory, and lifts the cap again when it goes.
// Linux only.

#include <QFile>
#include <cstddef>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(std::size_t headroom) {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly) || getrlimit(RLIMIT_AS, &saved_) != 0)
            return;
        const rlim_t used = rlim_t(statm.readAll().split(' ').first().toULongLong()) *
                            rlim_t(sysconf(_SC_PAGESIZE));
        rlimit limited = saved_;
        limited.rlim_cur = used + rlim_t(headroom);
        if (setrlimit(RLIMIT_AS, &limited) != 0)
            return;
        set_ = true;
        // qemu's user mode, which runs the 32-bit tests where the kernel
        // cannot, accepts the cap without enforcing it: a mapping past it tells.
        void* past = mmap(nullptr, 2 * headroom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        enforced_ = past == MAP_FAILED;
        if (!enforced_)
            munmap(past, 2 * headroom);
    }
    ~AddressSpaceLimit() { lift(); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool isEnforced() const { return set_ && enforced_; }

    void lift() {
        if (set_)
            setrlimit(RLIMIT_AS, &saved_);
        set_ = false;
    }

private:
    rlimit saved_{};
    bool set_ = false;
    bool enforced_ = false;
};
