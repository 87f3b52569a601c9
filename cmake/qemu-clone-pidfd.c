/* Preloaded into the 32-bit programs when they run under qemu's user-mode
 * emulator, which refuses clone(CLONE_PIDFD) although the kernel beneath
 * has pidfds: Qt's QProcess asks for one, so every process start would
 * fail. The child is started without the flag and its pidfd opened after.
 * (Qt's other way, a SIGCHLD handler, breaks under qemu: returning from a
 * signal handler there can load another thread's TLS, and Qt then takes
 * the main thread for a foreign one.) */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#ifndef CLONE_PIDFD
#define CLONE_PIDFD 0x1000
#endif

typedef int CloneFunction(int (*)(void*), void*, int, void*, ...);

int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...) {
    static CloneFunction* next;
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    if (!next)
        next = (CloneFunction*)dlsym(RTLD_NEXT, "clone");
    if (!(flags & CLONE_PIDFD))
        return next(fn, stack, flags, arg, parentTid, tls, childTid);
    const int pid = next(fn, stack, flags & ~CLONE_PIDFD, arg, parentTid, tls, childTid);
    // The child is not reaped before its pidfd exists: only the pidfd's
    // owner waits for it.
    if (pid > 0)
        *parentTid = (pid_t)syscall(SYS_pidfd_open, pid, 0);
    return pid;
}

/* The 64-bit programs the tests start (python3, openssl) must not try to
 * load this 32-bit library. */
__attribute__((constructor)) static void forgetPreload(void) {
    unsetenv("LD_PRELOAD");
}
